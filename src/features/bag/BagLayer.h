#pragma once
// The bag: the items held in four tabs (all, resources, buffs, other), sorted by their bag order, with
// count, description and a use button. Multi-use items go through the count popup, the base relocation
// asks first and is refused while troops march, the legion rename opens its own popup, and equipment
// boxes are refused when their contents would overflow the equipment storage. Rows are reused; after the
// first four the rest are drawn one per frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane::bag {

class BagLayer : public ViewClass<>, public PagedScreen {
public:
    static constexpr int kAtOnce = 4;
    static constexpr TextId kRelocation = txt::buildings::Kind, kLegionRename = txt::shop::Buy2;  // item ids

    explicit BagLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    // Lights tab n (0 to 3) and rebuilds its list.
    void switchToPage(int n) override;
    // The count popup for an entry, unless one is open.
    void showPopItemUse(const engine::Value& entry);

    // The listed entries of a tab (copies of their item rows with `num`), larger bag order first.
    static std::vector<engine::Value> entriesOf(int tab);
    int tab() const { return itemtype_; }
    const std::vector<engine::Value>& entries() const { return itemdatas_; }
    std::shared_ptr<engine::ui::ListView> list() const { return child<engine::ui::ListView>("lvItems"); }
    std::size_t nextStartIndex() const { return nextStartIndex_; }
    bool filling() const { return nextStartIndex_ < itemdatas_.size(); }

protected:
private:
    void fill();
    void fillStep();
    void drawRow(std::size_t position);
    void tapUse(std::size_t position);
    void tapRow(std::size_t position);
    void refreshEmptyMark();
    void equipmentFullNotice(const engine::NodePtr& on);
    void onItemNum(int id, int count);
    void onConsumed(EventDispatcher&, const EventDispatcher::Args&);
    void close();

    int itemtype_ = 0;
    std::vector<engine::Value> itemdatas_;
    std::size_t nextStartIndex_ = 0;
    std::string itemName_;
    engine::ui::WidgetPtr template_;
    Subscriptions events_;
};

// The count popup: how many of one item to use, 0 to the smaller of 100 and the count held.
class PopItemUse : public ViewClass<> {
public:
    static constexpr int kMost = 100;
    explicit PopItemUse(const engine::Value& entry);
    static std::shared_ptr<PopItemUse> create(const engine::Value& entry) {
        return std::make_shared<PopItemUse>(entry);
    }
    void onEnter() override;
    void onExit() override;

    // The count at slider percent p: p times f rounded up, in exact integers (f = num / 100 below 100, else 1).
    static int countAt(int percent, std::int64_t num);
    // The slider's percent for a count: count / f rounded up.
    static int percentOf(int count, std::int64_t num);
    int itemcount() const { return itemcount_; }

protected:
    // One less (by < 0) or one more, within 0 and the most one use takes.
    void changeCount(int by);
    void use();

private:
    void showCount();
    void onItemNum(int item, int count, std::int64_t change);

    engine::Value entry_;
    std::int64_t num_ = 0;
    int itemcount_ = 0;
    Subscriptions events_;
};

}  // namespace korvane::bag
