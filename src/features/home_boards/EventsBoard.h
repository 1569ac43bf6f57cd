#pragma once
// A column of foldable event entries for the game-world views: each a title bar that unfolds into a small
// body. The one specialised entry reports the super castle war (its name with a link to the castle, the
// unread legion war reports with a link to them, and the occupier). The board fills itself from the super
// castle's state messages. No screen places it yet.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/scene/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class EventEntry : public engine::ui::Layout {
public:
    enum class State { ToOpen = 1, Opened = 2, ToFold = 3, Folded = 4 };
    static constexpr float kMinWidth = 230;
    static constexpr float kTitleHeight = 40;
    static constexpr float kOpenHeight = 200;
    static constexpr float kSpeed = 300;  // height units per second
    static constexpr float kContentInset = 4;

    EventEntry();
    static std::shared_ptr<EventEntry> create();

    virtual void setTitle(const std::string& text);
    // The body's text, made on first use (wrapping at the minimum width).
    virtual void setContent(const std::string& text);
    // Only from folded, and only from opened.
    void open();
    void fold();
    State state() const { return state_; }
    bool animating() const { return state_ == State::ToOpen || state_ == State::ToFold; }
    virtual float wantedWidth() const;
    // Resizes the entry (and its bar and body) to `width`, keeping its height.
    void setEntryWidth(float width);
    // One step of an unfolding or folding; true when it reached its end height in this step.
    bool animate(float dt);

    // Raised when an animation starts (the board counts them).
    std::function<void()> onAnimationStart;

    engine::ui::Layout& titleBar() const { return *titleBar_; }
    engine::ui::Layout& body() const { return *body_; }
    const std::string& title() const { return title_->getString(); }
    const std::string& arrowImage() const { return arrow_->getNormalImage(); }
    engine::Label* content() const { return content_.get(); }

protected:
    // The four moments of an animation: its start (height still 40 or 200) and its end.
    virtual void onOpenStarted() {}
    virtual void onFoldStarted() {}
    virtual void onOpenEnded() {}
    virtual void onFoldEnded() {}
    void relayout();

    std::shared_ptr<engine::ui::Layout> titleBar_, body_;
    engine::NodePtr bodyTop_;  // hangs at the body's top edge: what the body shows is placed below it
    std::shared_ptr<engine::Label> title_, content_;
    std::shared_ptr<engine::ui::Button> arrow_;

private:
    void startAnimation(State to, const char* arrow);
    State state_ = State::Folded;
};

// The super castle war's entry (tag 100001).
class SuperCastleEventEntry : public EventEntry {
public:
    static constexpr int kTag = 100001;
    static constexpr int kCastleX = 300, kCastleY = 300;
    static constexpr int kReportsPage = 2;  // the legion instance screen's war report mails

    SuperCastleEventEntry();
    static std::shared_ptr<SuperCastleEventEntry> create();

    // Refuses: the entry shows the castle's own rows.
    void setContent(const std::string& text) override;
    // From the player's record of the castle; refused (an error) while the castle is protected.
    void refresh();
    float wantedWidth() const override;

    // The value labels of the three rows.
    engine::ui::Text& eventValue() const { return *values_[0]; }
    engine::ui::Text& reportsValue() const { return *values_[1]; }
    engine::ui::Text& occupierValue() const { return *values_[2]; }

    void onEnter() override;
    void onExit() override;

protected:
    void onOpenStarted() override;
    void onFoldEnded() override;

private:
    void showReports();
    void showBadge();
    void onBriefInfo(EventDispatcher&, const EventDispatcher::Args& args);
    void onMailList(EventDispatcher&, const EventDispatcher::Args& args);
    void placeRows();
    std::vector<std::shared_ptr<engine::ui::Text>> labels_, values_;
    Subscriptions events_;
};

class EventsBoard : public engine::ui::Layout {
public:
    static constexpr float kStartWidth = 230, kStartHeight = 50;

    // What the board reaches outside itself; until the world map view exists, the tile jump only logs.
    struct Hooks {
        std::function<void(int x, int y)> gotoTile;
    };
    static Hooks& hooks();

    EventsBoard();
    static std::shared_ptr<EventsBoard> create();

    // {tag, title, content}: the entry with that tag, made (folded) when absent. Throws without a tag.
    void pushEvent(const engine::Value& info);
    // `position` counts from 1.
    void removeEvent(std::size_t position);
    std::shared_ptr<EventEntry> getEvent(int tag) const;
    const std::vector<std::shared_ptr<EventEntry>>& entries() const { return entries_; }
    int dirty() const { return dirty_; }
    int waitingGuildId() const { return waitingGuild_; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

private:
    void fitWidth();
    void placeEntries();
    // The super castle's state, from its message or the player record.
    void onCastleState(const proto::EmpireMainBldgNodeProto* info);
    void onCastleMessage(EventDispatcher&, const EventDispatcher::Args& args);
    void onBriefInfo(EventDispatcher&, const EventDispatcher::Args& args);

    std::vector<std::shared_ptr<EventEntry>> entries_;
    int dirty_ = 0;
    int waitingGuild_ = 0;
    Subscriptions events_;
};

}  // namespace korvane
