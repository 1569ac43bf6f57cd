#pragma once
// The page of a player without a legion: the server's legions ranked by power, fetched ten at a time, whose
// rows open a legion's card; and the form that founds a legion.
// Ten a page from its show-more button; a PagedScreen, so the page's guide turns it to the form. Another legion's
// card, OtherLegionScan (registry "OtherGuildScan"), takes a legion id looked up in the ranking the model holds, or
// a record with `guildInfo` and `rank`. Checks and texts are legion:: functions (LegionListRules.h). Rows exist
// for the legions in sight, above the show-more button.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class Button;
class CheckBox;
class ListView;
class TextField;
class Widget;
}  // namespace engine::ui

namespace korvane {

class RowWindow;

class LegionListLayer : public FullScreenPageBase, public PagedScreen {
public:
    explicit LegionListLayer(const engine::Value& args = {});
    ~LegionListLayer() override;
    void onEnter() override;
    void onExit() override;

    // 1: the list, 2: the founding form.
    void switchToPage(int page) override;
    int page() const { return page_; }
    // Only the list: no founding tab; the caller may chain hideHelpButton.
    LegionListLayer& onlyShowOneLab();

    // The founding button: the checks, then the request.
    void create();
    void requestMore();
    // What the player chose in the form.
    const std::string& name() const { return name_; }
    bool nameMarked() const { return marked_; }
    std::optional<int> joinType() const { return joinType_; }
    std::optional<int> createType() const { return createType_; }
    // What a tap on a type box does (selected: the box is now on).
    void chooseJoinType(int type, bool selected);
    void chooseCreateType(int type, bool selected);

    std::size_t entryCount() const { return entries_.size(); }
    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    // The list's row of an entry, or null while it is out of sight; rows filled since opening.
    engine::ui::Widget* rowOf(std::size_t entry) const;
    std::size_t rowFills() const;
    // Opens the card of the row's legion over this page.
    void openRow(std::size_t row);
    void colourPrices();

private:
    void setCaptions();
    void makeList();
    void makeForm();
    void rebuildRows();
    void fillRow(engine::ui::Widget& row, std::size_t i);
    void onNameEvent(engine::ui::TextField* field, int type);
    void onRanking(EventDispatcher&, const EventDispatcher::Args& a);
    void onCreated(EventDispatcher&, const EventDispatcher::Args& a);
    void onCreateFailed(EventDispatcher&, const EventDispatcher::Args& a);
    void onMoney(EventDispatcher&, const EventDispatcher::Args& a);
    void onJoined(EventDispatcher&, const EventDispatcher::Args& a);
    void close();

    int page_ = 1;
    std::vector<proto::GuildRankEntryProto> entries_;
    std::string name_;
    bool marked_ = false;
    std::optional<int> joinType_ = 0, createType_ = 0;
    std::shared_ptr<engine::ui::ListView> list_;
    std::shared_ptr<engine::ui::Widget> rowModel_;
    std::unique_ptr<RowWindow> rows_;
    std::shared_ptr<engine::ui::Widget> more_;  // the show-more button, the list's last item once a reply came
    std::vector<engine::ui::Button*> tabs_;
    std::shared_ptr<engine::ui::TextField> nameField_;
    Subscriptions events_;
};

// Another legion's public card, with the request to join it.
class OtherLegionScan : public ViewBase {
public:
    // `args`: a legion id (looked up in the legion ranking the client holds), or a record with `guildInfo`
    // (a GuildBriefInfoProto) and an optional `rank`.
    explicit OtherLegionScan(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    void apply();
    bool hasData() const { return has_; }
    const proto::GuildBriefInfoProto& legion() const { return legion_; }
    std::string shownText(const std::string& label) const;
    bool applyEnabled() const;

private:
    void fill(std::optional<int> rank);
    void onJoined(EventDispatcher&, const EventDispatcher::Args& a);

    proto::GuildBriefInfoProto legion_;
    bool has_ = false;
    Subscriptions events_;
};

}  // namespace korvane
