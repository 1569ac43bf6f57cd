#pragma once
// The VIP screen: level and progress within the level, a page of privileges for every level 0 to 12 with an
// index strip, and for the level shown its discount box (bought with gold) and free box, each taken once per
// level. The server grants the boxes; the screen checks level, gold and equipment room before it asks.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "src/ui/ViewBase.h"
#include "src/core/app/TextTable.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

struct VipGiftRow;

class VipLayer : public ViewClass<> {
public:
    static constexpr int kTopLevel = 12;
    struct Header {
        std::string level, current, next, score;
        float fill = 0;   // of the experience bar, 0 to 1
        float strip = 0;  // of the index strip's bar, level / 12
    };
    static Header header(int level, std::int64_t exp);
    struct Reward {
        std::string kind;  // "item", "equip", "tank"
        int id = 0;
        std::int64_t count = 0;
    };
    // "kind:id:count" entries joined by ","; broken entries are logged and left out.
    static std::vector<Reward> rewardsOf(const std::string& text);
    // 0 when the box may be requested; else the refusal's text id (10123, 10124, 8063, 8064).
    static int refusal(int boxLevel, std::int64_t buyPrice, const std::vector<Reward>& rewards);

    // The index strip's arrows at scroll position p (0 to 100, from its left end).
    struct Arrows {
        bool left = false, right = true;
        int leftOpacity = 255, rightOpacity = 255;
    };
    static Arrows arrowsAt(int p);
    // The strip's scroll position as a whole percentage (halves up); 0 for a strip that cannot scroll.
    static int scrollPercent(float innerX, float innerWidth, float viewWidth);

    // A privilege line in fixed-pitch wrapping ("cn", "tw"): segments in order, each estimated at its
    // character count times `unit`; one that does not fit is cut after the characters that do, the rest
    // going on; a new line starts with a four-space indent whenever less than one unit is left. A whole
    // segment keeps its size, a cut one takes the default size; both keep its colour.
    static constexpr float kLineFontSize = 30;
    struct Piece {
        std::string text;
        int line = 0;
        float x = 0;  // from the line's start
        std::optional<Rgb> color;
        float size = kLineFontSize;
    };
    static std::vector<Piece> fixedPitch(const std::vector<PagePiece>& segments, float unit, float indentWidth,
                                         float width = 600);
    // The privilege lines of a VIP level as pieces: a line given as one text is one piece. The first line's
    // second piece carries the level's free speed-up minutes, filled once per process.
    static const std::vector<std::vector<PagePiece>>& privilegePieces(int level);

    explicit VipLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    int shownLevel() const { return shown_; }
    const std::set<int>& builtPages() const { return built_; }
    // Turns to a level as its index button does.
    void showLevel(int level);
    // The box popup of the shown level (discount or free); at most one.
    void openBox(bool discount);
    // The take button of the open popup.
    void take();

protected:
private:
    std::shared_ptr<engine::ui::ListView> rewardCells(const VipGiftRow& gift) const;
    std::shared_ptr<engine::ui::Layout> boxPrices(const VipGiftRow& gift, bool discount);
    void showHeader();
    void showArrows(int p);
    void buildPage(int level);
    void showBoxes();
    void showBox(const std::string& panel, bool discount);
    void onVip(EventDispatcher&, const EventDispatcher::Args&);
    void onBoxBought(EventDispatcher&, const EventDispatcher::Args&);
    void close();

    int shown_ = 0;
    std::set<int> built_;
    engine::NodePtr popup_;
    bool popupDiscount_ = false;
    Subscriptions events_;
};

}  // namespace korvane
