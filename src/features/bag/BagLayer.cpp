/*
 * Shows the player's items in four tabs and sends the requests to use them. switchToPage() builds
 * itemdatas_ from the player's items joined with their ItemConfig rows, and fill() draws the first
 * rows at once and leaves the rest to fillStep(), one per call. List row k always belongs to
 * itemdatas_[k], so both must be changed together; nextStartIndex_ is the next position to draw.
 * While the layer is entered, item-count messages update single rows in place. Items that can be
 * used in bulk go through PopItemUse, which picks a count and closes when a count drops.
 */
#include "src/features/bag/BagLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/Taps.h"
#include "src/features/shop/ItemCells.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/ItemRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/PackageLayer.h"
#include "src/ui/layout_nodes/PopItemUse.h"

namespace korvane::bag {
namespace {

namespace ui = engine::ui;
using engine::Value;

// The place in this array is the tab number. kTabTexts and the tabs array in the constructor keep
// the same order, and for tabs 1 to 3 the number is also the filterType that entriesOf() looks
// for.
constexpr const char* kTabs[] = {"btnLabAll", "btnLabRes", "btnLabBuffer", "btnLabOther"};
constexpr TextId kTabTexts[] = {txt::shop::All, txt::shop::Resources, txt::homelayer::Items, txt::shop::Other};
constexpr TextId kTitle = txt::shop::Bag, kUse = txt::dialogs::Use, kUsedHead = txt::shop::Use,
                 kUsedTail = txt::shop::Done;
constexpr TextId kCount = txt::dialogs::Owned;
constexpr TextId kMoveAsk = txt::shop::MoveBase, kMoveRefused = txt::shop::TroopsOnMoveBase;
constexpr TextId kStorageFull = txt::equipment::EquipmentStorageFull,
                 kStorageFullSmall = txt::equipment::EquipmentStorageFullExpand;
constexpr TextId kPopTitle = txt::shop::UseItems, kPopNone = txt::shop::ChooseHowManyUse;
constexpr TextId kPopCount = txt::shop::Count2;
// The storage size at which storageFull() switches to its other text; the comparison is for
// exactly this value.
constexpr int kLargestStorage = 500;

using viewnodes::under;

// Shards and materials are never listed.
bool listedKind(std::int64_t filterType) { return filterType != 0 && filterType != 4 && filterType != 5; }

// When isBoxOpenEquipsFull gives no answer, this counts as enough room and the use goes ahead.
bool boxOverflows(int id, int count) {
    return PlayerRules::isBoxOpenEquipsFull(Player::instance(), id, count).value_or(false);
}

void storageFull(const engine::NodePtr& on) {
    const auto& c = Player::instance().charInfo;
    const bool largest = c && c->maxequipcount() == kLargestStorage;
    LayerManager::createNotice({TT(largest ? kStorageFull : kStorageFullSmall), "word", on});
}

}  // namespace

// Tab 0 takes each listed kind, tabs 1 to 3 only the items whose filterType equals the tab number.
// Items without a config row or with a display other than 1 are left out, and without charInfo the
// result is empty.
std::vector<Value> BagLayer::entriesOf(int tab) {
    std::vector<Value> out;
    const auto& c = Player::instance().charInfo;
    if (!c) return out;
    const auto& table = GCfg("ItemConfig");
    for (const auto& it : c->items().items()) {
        const auto* row = table.byKey(it.id());
        if (!row) continue;
        const std::int64_t filter = shop::number(*row, "filterType");
        if (!listedKind(filter) || (tab != 0 && filter != tab) || shop::number(*row, "display") != 1) continue;
        // Each entry is a copy of the config row with the owned count added as "num", so the
        // drawing code and the popup need only this one value.
        Value entry = Value::fromJson(*row);
        entry["num"] = Value(static_cast<std::int64_t>(it.num()));
        out.push_back(std::move(entry));
    }
    // Highest bagArrange first; the stable sort leaves items with equal values in the order the
    // player data gives them.
    std::stable_sort(out.begin(), out.end(),
                     [](const Value& a, const Value& b) { return a["bagArrange"].asInt() > b["bagArrange"].asInt(); });
    return out;
}

BagLayer::BagLayer(const Value&) : ViewClass("PackageLayer") {
    if (auto t = child<ui::Text>(nodes::PackageLayer::labTitle)) t->setString(TT(kTitle).text());
    for (int k = 0; k < 4; ++k)
        if (auto b = child<ui::Button>(kTabs[k])) b->setTitleText(TT(kTabTexts[k]).text());
    onTap(nodes::PackageLayer::btnClose, &BagLayer::close);
    onTap(nodes::PackageLayer::btnTitle, [this] {
        auto title = child<ui::Button>(nodes::PackageLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    const NodeName tabs[] = {nodes::PackageLayer::btnLabAll, nodes::PackageLayer::btnLabRes,
                             nodes::PackageLayer::btnLabBuffer, nodes::PackageLayer::btnLabOther};
    for (int k = 0; k < 4; ++k) onTap(tabs[k], [this, k] { switchToPage(k); });
    // The row template is the list's first row, taken out of the list.
    if (auto l = list(); l && !l->getItems().empty()) {
        // Cloned before the list is emptied. Without a template drawRow() does nothing, so the bag
        // then stays without rows.
        template_ = l->getItems().front()->cloneWidget();
        l->removeAllItems();
    } else {
        engine::log().error("PackageLayer.csb: lvItems holds no row template");
    }
    // Must come after the template is taken, since it draws the first rows straight away.
    switchToPage(0);
}

void BagLayer::onEnter() {
    ViewClass::onEnter();
    events_.on<svr::S2C_ITEM_NUM_CHANGE>(&BagLayer::onItemNum, this);
    events_.on(svr::S2C_ITEM_CONSUMED, &BagLayer::onConsumed, this);
}

void BagLayer::onExit() {
    // Dropped on exit and registered again in onEnter(), so no message reaches the layer while it
    // is off the stage.
    events_.clear();
    ViewClass::onExit();
}

void BagLayer::switchToPage(int n) {
    // Checked before n is used as an index into kTabs.
    if (n < 0 || n > 3) {
        engine::log().warn("PackageLayer: no tab {}", n);
        return;
    }
    std::vector<ui::Button*> tabs;
    for (const char* name : kTabs)
        if (auto b = child<ui::Button>(name)) tabs.push_back(b.get());
    if (auto b = child<ui::Button>(kTabs[n]))
        ViewsHelper::labelBtnSwitch(*b, tabs, {}, {kTabs[0], kTabs[1], kTabs[2], kTabs[3]});
    itemtype_ = n;
    itemdatas_ = entriesOf(n);
    fill();
}

// Reuses the rows already in the list: the surplus is cut from the end, the first kAtOnce are
// redrawn now and the others follow through fillStep(). Going from 30 entries to 20 removes 10
// rows and creates none.
void BagLayer::fill() {
    auto l = list();
    if (!l) return;
    // An earlier fill may still be running for the previous tab; its position no longer fits the
    // new itemdatas_.
    unschedule("bagFill");
    while (l->getItems().size() > itemdatas_.size()) l->removeItem(l->getItems().size() - 1);
    const std::size_t first = std::min<std::size_t>(kAtOnce, itemdatas_.size());
    for (std::size_t i = 0; i < first; ++i) drawRow(i);
    nextStartIndex_ = first;
    if (filling()) schedule([this](float) { fillStep(); }, "bagFill", 0);
    refreshEmptyMark();
}

void BagLayer::fillStep() {
    // onItemNum() can remove the last waiting entry between two calls, so there may be nothing
    // left to draw here.
    if (!filling()) {
        unschedule("bagFill");
        return;
    }
    drawRow(nextStartIndex_++);
    refreshEmptyMark();
    if (!filling()) unschedule("bagFill");
}

// Redraws an existing row or appends one new row. The position may therefore be at most the
// current row count: a larger one would still add a single row and then read past the end of the
// list.
void BagLayer::drawRow(std::size_t position) {
    auto l = list();
    if (!l || !template_ || position >= itemdatas_.size()) return;
    if (position >= l->getItems().size()) {
        auto row = template_->cloneWidget();
        if (auto use = under<ui::Button>(*row, "btnUse")) {
            // The row owns this callback, so a strong pointer to the row would keep it alive
            // forever. The position is looked up at the tap because removing a row moves up those
            // below it.
            std::weak_ptr<ui::Widget> weakRow = row;
            korvane::onTap(*use, [this, weakRow] {
                auto r = weakRow.lock();
                if (!r || !list()) return;
                const auto& items = list()->getItems();
                const auto it = std::find(items.begin(), items.end(), r);
                if (it != items.end()) tapUse(static_cast<std::size_t>(it - items.begin()));
            });
        }
        // A release on the row opens the item card, which plays the click itself.
        std::weak_ptr<ui::Widget> weakRow = row;
        korvane::onTap(*row,
                       [this, weakRow] {
                           auto r = weakRow.lock();
                           if (!r || !list()) return;
                           const auto& items = list()->getItems();
                           const auto it = std::find(items.begin(), items.end(), r);
                           if (it != items.end()) tapRow(static_cast<std::size_t>(it - items.begin()));
                       },
                       {.pressedRow = true, .scrollThrough = true, .clickSound = false});
        l->pushBackCustomItem(row);
    }
    const auto& row = l->getItems()[position];
    const Value& e = itemdatas_[position];
    const std::int64_t q = e["iconbg"].asInt();
    shop::showItem(under<ui::ImageView>(*row, "imgBg").get(), under<ui::ImageView>(*row, "imgIcon").get(), q,
                   e["icon"].asText(), e["isEffect"].asInt() == 1);
    if (auto name = under<ui::Text>(*row, "labName")) {
        name->setString(e["name"].asText());
        shop::setColour(*name, q);
    }
    if (auto count = under<ui::Text>(*row, "labCount"))
        count->setString(TT(kCount).text() + ":" + UtilTools::resFormat(static_cast<double>(e["num"].asInt())));
    const std::int64_t type = e["Type"].asInt();
    // Shards and speed-up items get no use button, which leaves their description 470 wide instead
    // of 320.
    const bool usable = type != mdl::ItemUsageType::partShards && type != mdl::ItemUsageType::speedupItem;
    if (auto use = under<ui::Button>(*row, "btnUse")) {
        use->setVisible(usable);
        // tapUse() disables the button when it sends a request; the redraw after the new count
        // arrives turns it on again.
        use->setEnabled(true);
        use->setTitleText(TT(kUse).text());
    }
    if (auto desc = under<ui::Text>(*row, "labDesc"))
        shop::showFitted(*desc, e["desc"].asText(), usable ? 320 : 470, 90);
}

// Goes by the rows in the list, not by itemdatas_, so the mark is right only when this runs after
// rows were added or removed. A missing list counts as empty.
void BagLayer::refreshEmptyMark() {
    auto l = list();
    if (auto mark = child<ui::Widget>(nodes::PackageLayer::imgEmpty))
        mark->setOpacity(l && !l->getItems().empty() ? 0 : 255);
}

// The order of the cases matters: bulk items get the count popup first, then come the two special
// ids, and whatever is left is sent as a single use if its equipment fits.
void BagLayer::tapUse(std::size_t position) {
    if (position >= itemdatas_.size()) return;
    const Value entry = itemdatas_[position];
    // Kept for the notice in onConsumed(), which takes no name from the message. It is set before
    // the popup opens, so bulk uses are covered as well.
    itemName_ = entry["name"].asText();
    const int id = static_cast<int>(entry["Id"].asInt());
    auto button = under<ui::Button>(*list()->getItems()[position], "btnUse");
    // Holds the button itself, not the row's position, because the relocation case runs this only
    // after the player confirms, when rows may have moved.
    auto sendOne = [button, id] {
        if (button) button->setEnabled(false);
        ProtoBuilder::sendC2SUseItem(id, 1);
    };
    if (entry["canUseMore"].asInt() == 1) {
        // If not even one box fits there is no count to choose, so the popup is not opened; the
        // chosen count is tested again in PopItemUse::use().
        if (boxOverflows(id, 1)) return storageFull(shared_from_this());
        showPopItemUse(entry);
    } else if (id == kRelocation) {
        const auto& c = Player::instance().charInfo;
        // Relocation is refused while any troop is on the move; otherwise the request waits for
        // the confirm button of the message box.
        if (c && c->movingtroopsqueue().movingtroops_size() > 0) {
            LayerManager::createNotice({TT(kMoveRefused), "word", shared_from_this()});
            return;
        }
        MessageBox::Params p;
        p.str = Value(formatText(TT(kMoveAsk).text(), {Value(entry["name"].asText())}));
        p.btnVisible = true;
        p.sureCall = sendOne;
        addChild(MessageBox::create(std::move(p)), 10);
    } else if (id == kLegionRename) {
        LayerManager::createModal("PopGuildReName");
    } else if (boxOverflows(id, 1)) {
        storageFull(shared_from_this());
    } else {
        sendOne();
    }
}

// Works on a copy of the entry, so the extra keys for the item card never get into itemdatas_.
void BagLayer::tapRow(std::size_t position) {
    if (position >= itemdatas_.size()) return;
    Value card = itemdatas_[position];
    const std::int64_t q = card["iconbg"].asInt();
    const Rgb c = UtilTools::TankQuality(q).value_or(UtilTools::ColorConfig::WHITE);
    // The keys differ only in case: "iconbg" is the quality number from the config, "iconBg" the
    // background picture found for it.
    card["iconBg"] = Value(std::string(UtilTools::ItemBg(q).value_or("")));
    card["color"] = Value(engine::ValueList{Value(c.r), Value(c.g), Value(c.b)});
    card["itemName"] = card["name"];
    card["count"] = card["num"];
    card["etype"] = Value(q);
    // Played here because the row's tap handler was registered with clickSound off.
    UtilTools::playSoundByName("click");
    LayerManager::createModal("NoticeLayer", Value::record({{"Info", card}}));
}

void BagLayer::showPopItemUse(const Value& entry) {
    // The name set below marks the open popup, so a second tap on the button does not stack
    // another one.
    if (getChildByName("PopItemUse")) return;
    auto pop = PopItemUse::create(entry);
    pop->setName("PopItemUse");
    addChild(pop, 10);
}

// Brings one entry up to date without rebuilding the tab. Items of other tabs are ignored, since
// switchToPage() reads the player's items afresh. A new item goes to the end of the list and takes
// its bagArrange place only when the tab is next built.
void BagLayer::onItemNum(int id, int count) {
    const auto* row = GCfg("ItemConfig").byKey(id);
    if (!row) return;
    const std::int64_t filter = shop::number(*row, "filterType");
    if (!listedKind(filter) || (itemtype_ != 0 && filter != itemtype_)) return;
    auto l = list();
    const auto it = std::find_if(itemdatas_.begin(), itemdatas_.end(),
                                 [id](const Value& e) { return e["Id"].asInt() == id; });
    if (it != itemdatas_.end()) {
        const auto position = static_cast<std::size_t>(it - itemdatas_.begin());
        const bool drawn = l && position < l->getItems().size();
        if (count == 0) {
            itemdatas_.erase(it);
            if (drawn) l->removeItem(position);
            // The entries behind the removed one move up by one. With 8 next to draw and position
            // 3 removed, the old entry 8 is now at 7; keeping 8 would skip it.
            if (position < nextStartIndex_) --nextStartIndex_;
        } else {
            (*it)["num"] = Value(count);
            // An entry whose row does not exist yet only needs its number changed; fillStep()
            // draws it with the new one.
            if (drawn) drawRow(position);
        }
    } else if (shop::number(*row, "display") == 1 && count > 0) {
        Value entry = Value::fromJson(*row);
        entry["num"] = Value(count);
        // Read before the push, so that it tells only whether older entries were still waiting. If
        // they were, fillStep() reaches the new entry in its turn; drawing it now would break the
        // row order.
        const bool pending = filling();
        itemdatas_.push_back(std::move(entry));
        if (!pending) {
            drawRow(itemdatas_.size() - 1);
            nextStartIndex_ = itemdatas_.size();
        }
    }
    refreshEmptyMark();
}

void BagLayer::onConsumed(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::createNotice({TT(kUsedHead).text() + itemName_ + TT(kUsedTail).text(), "word", shared_from_this()});
}

void BagLayer::close() { LayerManager::removeLayer("PackageLayer"); }

// ---- count popup ----

int PopItemUse::countAt(int percent, std::int64_t num) {
    // Rounds up, so any percent above 0 gives at least 1 while something is owned. With 7 owned
    // (below kMost), 15 percent gives (105 + 99) / 100 = 2, and 0 percent gives 0.
    percent = std::clamp(percent, 0, 100);
    // From kMost upwards the percent is itself the count, so a full slider means 100 however many
    // are owned.
    if (num >= kMost) return percent;
    return static_cast<int>((percent * num + 99) / 100);
}

// The slider position for a count, rounded up: 2 of 7 gives (200 + 6) / 7 = 29. With nothing owned
// it returns 0 before the division.
int PopItemUse::percentOf(int count, std::int64_t num) {
    if (num >= kMost) return count;
    if (num <= 0) return 0;
    return static_cast<int>((count * 100 + num - 1) / num);
}

// num_ is taken from the entry once and not updated later, which is enough because the popup
// closes at the first drop in a count.
PopItemUse::PopItemUse(const Value& entry) : ViewClass("PopItemUse"), entry_(entry), num_(entry["num"].asInt()) {
    if (auto t = child<ui::Text>(nodes::PopItemUse::labTitle)) t->setString(TT(kPopTitle).text());
    if (auto t = child<ui::Text>(nodes::PopItemUse::labCountT)) t->setString(TT(kPopCount).text());
    if (auto b = child<ui::Button>(nodes::PopItemUse::btnUse)) b->setTitleText(TT(kUse).text());
    onTap(nodes::PopItemUse::btnClose, [this] {
        // Keeps the popup alive until the handler ends, as removeFromParent() may release the last
        // other reference.
        auto self = shared_from_this();
        removeFromParent();
    });
    onTap(nodes::PopItemUse::btnSub, [this] { changeCount(-1); });
    onTap(nodes::PopItemUse::btnAdd, [this] { changeCount(+1); });
    onTap(nodes::PopItemUse::btnUse, &PopItemUse::use);
    const std::int64_t q = entry_["iconbg"].asInt();
    shop::showItem(child<ui::ImageView>(nodes::PopItemUse::imgBg).get(),
                   child<ui::ImageView>(nodes::PopItemUse::imgIcon).get(), q, entry_["icon"].asText(), false);
    if (auto name = child<ui::Text>(nodes::PopItemUse::labName)) {
        name->setString(entry_["name"].asText());
        shop::setColour(*name, q);
    }
    if (auto desc = child<ui::Text>(nodes::PopItemUse::labDesc))
        shop::showFitted(*desc, entry_["desc"].asText(), 350, 95);
    // Starts at one item, or at 0 when none is owned, which use() answers with a notice.
    itemcount_ = num_ > 0 ? 1 : 0;
    if (auto slider = child<ui::Slider>(nodes::PopItemUse::slider)) {
        // Set before the listener is added, so the starting position cannot overwrite itemcount_
        // through countAt().
        slider->setPercent(percentOf(itemcount_, num_));
        slider->addEventListener([this](ui::Slider* s, ui::Slider::EventType t) {
            if (t != ui::Slider::EventType::PercentChanged) return;
            itemcount_ = countAt(s->getPercent(), num_);
            showCount();
        });
    }
    showCount();
}

void PopItemUse::onEnter() {
    ViewClass::onEnter();
    events_.on<svr::S2C_ITEM_NUM_CHANGE>(&PopItemUse::onItemNum, this);
}

void PopItemUse::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void PopItemUse::showCount() {
    if (auto t = child<ui::Text>(nodes::PopItemUse::labCount)) t->setString(std::to_string(itemcount_));
}

// Only the sign of by counts; each call moves one step between 0 and the smaller of kMost and
// num_. The slider follows the count here, while in the listener the count follows the slider.
void PopItemUse::changeCount(int by) {
    auto slider = child<ui::Slider>(nodes::PopItemUse::slider);
    const int most = static_cast<int>(std::min<std::int64_t>(kMost, num_));
    if (by < 0 && itemcount_ > 0) --itemcount_;
    if (by > 0 && itemcount_ < most) ++itemcount_;
    if (slider) slider->setPercent(percentOf(itemcount_, num_));
    showCount();
}

void PopItemUse::use() {
    const int id = static_cast<int>(entry_["Id"].asInt());
    if (itemcount_ == 0) {
        LayerManager::createNotice({TT(kPopNone)});
    } else if (boxOverflows(id, itemcount_)) {
        storageFull(shared_from_this());
    } else {
        // The loading display stays up after sending; onItemNum() takes it down when the drop
        // arrives.
        LayerManager::showLoading();
        ProtoBuilder::sendC2SUseItem(id, itemcount_);
    }
}

// Closes on the first drop in any item's count: the use it waits for shows as such a drop.
// Closes once the item was used (its count went down).
void PopItemUse::onItemNum(int, int, std::int64_t change) {
    // Gains and unchanged counts are ignored, so receiving an item does not close the popup.
    if (change >= 0) return;
    LayerManager::removeLoading();
    // The event is being handled by this object, and leaving the parent may free it; the local
    // reference holds it until the function returns.
    auto self = shared_from_this();
    removeFromParent();
}

}  // namespace korvane::bag
