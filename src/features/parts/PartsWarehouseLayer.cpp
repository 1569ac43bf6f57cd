/*
 * Fills three lists with free parts, shards and materials over many frames and opens the popups
 * that act on them. Opening a tab, or a server event that touches the lists, leads to rebuild,
 * which empties one list and resets its source: the parts walk for tab 1, a queue of ids for the
 * others. The scheduled fillStep then passes queued ids to place, which reads the current record
 * and builds the widget. Queues and tap handlers hold ids only, so the player record is read
 * afresh at each of these steps.
 */
#include "src/features/parts/PartsWarehouseLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/parts/PartsViews.h"
#include "src/features/parts/PopupPartResolvePreview.h"
#include "src/features/parts/PopupPartShardShow.h"
#include "src/features/parts/PopupPartsInfo.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/requests/ItemRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/PartsWarehouseLayer.h"

namespace korvane {
namespace {

using PartsView::under;
namespace IH = parts::InfoHelper;

constexpr TextId kPartsWarehouseTitleText = txt::parts::PartWarehouse, kCountText = txt::dialogs::X,
                 kWarehouseOwnedText = txt::shop::Count2, kUseAllText = txt::parts::UseThem,
                 kResolvedText = txt::parts::PartResolved, kWarehouseDressedText = txt::parts::PartFitted2;
constexpr TextId kPartsWarehouseTabTexts[] = {txt::army::Parts2, txt::equipstore::Shards, txt::parts::Materials2};
constexpr float kCellStep = 116, kPartsWarehouseRowHeight = 110, kPartsWarehouseDescWidth = 280;

engine::Value colourValue(Rgb c) {
    return engine::Value::list({engine::Value(c.r), engine::Value(c.g), engine::Value(c.b)});
}

// Lower bagArrange comes first; the sort is stable, so equal values keep the order getPlayerShard
// gave.
std::vector<parts::ItemDetail> shardsInOrder(const Player& p) {
    auto shards = IH::getPlayerShard(p);
    std::stable_sort(shards.begin(), shards.end(),
                     [](const auto& a, const auto& b) { return a.bagArrange < b.bagArrange; });
    return shards;
}

}  // namespace

PartsWarehouseLayer::PartsWarehouseLayer(const engine::Value&) : ViewClass("PartsWarehouseLayer") {
    PartsView::setText(*this, "labTitle", TT(kPartsWarehouseTitleText).text());
    for (int k = 0; k < 3; ++k) {
        if (auto b = child<engine::ui::Button>("btnTab" + std::to_string(k + 1)))
            b->setTitleText(TT(kPartsWarehouseTabTexts[k]).text());
        lists_[static_cast<std::size_t>(k)] = child<engine::ui::ListView>("lv" + std::to_string(k + 1));
    }
    // The templates leave the layout, and the members keep them alive as the source of the clones
    // in place. If the layout has none, the member stays null and place draws nothing of that
    // kind.
    for (auto* slot : {&cellTemplate_, &materialTemplate_}) {
        if (auto t = child(slot == &cellTemplate_ ? "cellTemplate" : "materialTemplate")) {
            *slot = t;
            t->removeFromParent(true);
        }
    }
    onTap(nodes::PartsWarehouseLayer::btnClose, [this] { close(); });
    onTap(nodes::PartsWarehouseLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::PartsWarehouseLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::PartsWarehouseLayer::btnTab1, [this] { showTab(1); });
    onTap(nodes::PartsWarehouseLayer::btnTab2, [this] { showTab(2); });
    onTap(nodes::PartsWarehouseLayer::btnTab3, [this] { showTab(3); });
}

// The walk starts out not done, so this is true even before the first fill step, whichever tab is
// shown.
bool PartsWarehouseLayer::filling() const {
    return !walk_.done() || std::any_of(queued_.begin(), queued_.end(), [](const auto& q) { return !q.empty(); });
}

// Choosing a tab always rebuilds its list, which is how a list that events left alone while hidden
// catches up.
void PartsWarehouseLayer::showTab(int tab) {
    if (tab < 1 || tab > 3) return;
    tab_ = tab;
    for (int k = 1; k <= 3; ++k) {
        const bool lit = k == tab;
        if (auto b = child<engine::ui::Button>("btnTab" + std::to_string(k))) {
            b->setBright(!lit);
            b->setTouchEnabled(!lit);
        }
        if (auto& list = lists_[static_cast<std::size_t>(k - 1)]) list->setVisible(lit);
    }
    rebuild(tab);
}

// Sets up the source of one tab; fillStep makes the widgets later. Queue, placed ids, open row and
// items have to go together: an old queue would add entries twice, and an old open row would take
// new cells though it has left the list.
void PartsWarehouseLayer::rebuild(int tab) {
    const std::size_t k = static_cast<std::size_t>(tab - 1);
    queued_[k].clear();
    placed_[k].clear();
    openRow_[k].reset();
    if (lists_[k]) lists_[k]->removeAllItems();
    const auto& p = Player::instance();
    if (tab == 1) {
        // The copies and the taken count restart with the walk; a walkedTaken_ left at 12 would
        // skip the first 12 parts of the new one.
        walk_.restart();
        walked_.clear();
        walkedTaken_ = 0;
    } else if (tab == 2) {
        for (const auto& s : shardsInOrder(p)) queued_[k].push_back(s.id);
    } else {
        // Queued from last to first, so the list shows getPartMaterial's order reversed.
        const auto materials = IH::getPartMaterial(p);
        for (auto it = materials.rbegin(); it != materials.rend(); ++it) queued_[k].push_back(it->id);
    }
}

// Serves all three queues, not just the visible one, so a half-filled tab goes on filling while
// hidden.
void PartsWarehouseLayer::fillStep() {
    if (!walk_.done()) {
        // One step looks at up to 10 records but appends only the free ones, so it may add none.
        // walkedTaken_ marks where the new ones begin: with 12 taken and 4 found now, indexes 12
        // to 15 are queued.
        walk_.step(Player::instance(), walked_, kPerFrame);
        for (; walkedTaken_ < walked_.size(); ++walkedTaken_) queued_[0].push_back(walked_[walkedTaken_].instId);
    }
    for (int tab = 1; tab <= 3; ++tab) {
        auto& queue = queued_[static_cast<std::size_t>(tab - 1)];
        // The limit holds for each list by itself: 23 queued shards take three calls, placing 10,
        // 10 and 3.
        for (int n = 0; n < kPerFrame && !queue.empty(); ++n) {
            const int id = queue.front();
            queue.pop_front();
            place(tab, id);
        }
    }
}

void PartsWarehouseLayer::place(int tab, int id) {
    const std::size_t k = static_cast<std::size_t>(tab - 1);
    const auto& p = Player::instance();
    // Noted before any node is looked up, so placed() follows the queue even when the entry cannot
    // be drawn.
    placed_[k].push_back(id);
    auto& list = lists_[k];
    if (!list) return;
    if (tab == 3) {
        // This lookup by item id serves materials as well as shards. The item may have left the
        // bag since it was queued; then no row is made.
        const auto item = IH::getPlayerShard(p, id);
        if (!materialTemplate_ || !item) return;
        auto row = std::dynamic_pointer_cast<engine::ui::Widget>(materialTemplate_->clone());
        if (!row) return;
        row->setVisible(true);
        const Rgb colour = PartsView::qualityColour(item->iconbg);
        PartsView::drawFrame(under(*row, nodes::PartsWarehouseLayer::imgFrame), "imgIcon", item->iconbg, item->icon,
                             item->isEffect == 1);
        PartsView::setText(*row, "labName", item->name, colour);
        PartsView::setText(*row, "labDesc", stringAutoWrap(item->desc, kPartsWarehouseDescWidth));
        PartsView::setText(*row, "textCount", TT(kWarehouseOwnedText).text());
        PartsView::setText(*row, "labCount", UtilTools::resFormat(static_cast<double>(item->num)));
        if (auto a = under(*row, nodes::PartsWarehouseLayer::textCount),
            b = under(*row, nodes::PartsWarehouseLayer::labCount);
            a && b)
            UtilTools::resetLabelPos(a, b);
        korvane::onTap(*row, [this, id] { tapMaterial(id); }, {.pressedRow = true});
        list->pushBackCustomItem(row);
        return;
    }
    if (!cellTemplate_) return;
    auto cell = std::dynamic_pointer_cast<engine::ui::Widget>(cellTemplate_->clone());
    if (!cell) return;
    cell->setVisible(true);
    if (tab == 1) {
        const auto part = IH::getPartsDetail(p, id);
        if (!part) return;
        PartsView::drawFrame(cell, "imgIcon", part->quality, part->icon, part->isEffect == 1);
        UtilTools::createSpecsNode(UtilTools::levelText(part->level), PartsView::qualityColour(part->quality), cell);
        UtilTools::AddRedTipsWithNormalizedPos(cell, part->star, {0.15f, 0.85f});
    } else {
        const auto shard = IH::getPlayerShard(p, id);
        if (!shard) return;
        PartsView::drawFrame(cell, "imgIcon", shard->iconbg, shard->icon, shard->isEffect == 1);
        UtilTools::createSpecsNode(TT(kCountText).text() + UtilTools::resFormat(static_cast<double>(shard->num)),
                                   PartsView::qualityColour(shard->iconbg), cell);
    }
    korvane::onTap(*cell, [this, tab, id] {
        if (tab == 1) {
            tapPart(id);
        } else {
            tapShard(id);
        }
    });
    // The sixth cell opens the second row. The child count alone tells how full a row is, so
    // nothing but cells may be added to it.
    auto& row = openRow_[k];
    if (!row || row->getChildrenCount() >= kPerRow) {
        row = engine::ui::Layout::create();
        row->setContentSize({list->getContentSize().width, kPartsWarehouseRowHeight});
        list->pushBackCustomItem(row);
    }
    // The count is read before the cell is added, which puts the five cells at x 60, 176, 292, 408
    // and 524.
    cell->setPosition({60 + kCellStep * static_cast<float>(row->getChildrenCount()), kPartsWarehouseRowHeight / 2});
    row->addChild(cell);
}

// A part that has gone since its cell was drawn yields no detail, and the tap does nothing.
void PartsWarehouseLayer::tapPart(int instId) {
    if (const auto part = IH::getPartsDetail(Player::instance(), instId)) showPopupPartsInfo(*part);
}

void PartsWarehouseLayer::confirmUseAll(int itemId) {
    MessageBox::Params params;
    params.str = engine::Value(kUseAllText);
    params.btnVisible = true;
    // The count is read when the player confirms, not when the box opens, so a change in between
    // is respected and nothing is sent once none are left.
    params.sureCall = [itemId] {
        const int n = PlayerRules::getItemNum(Player::instance(), itemId);
        if (n > 0) ProtoBuilder::sendC2SUseItem(itemId, n);
    };
    addChild(MessageBox::create(std::move(params)));
}

void PartsWarehouseLayer::tapShard(int itemId) {
    const auto shard = IH::getPlayerShard(Player::instance(), itemId);
    if (!shard) return;
    if (shard->type == parts::kExchangeType) return confirmUseAll(itemId);
    showPopupPartShardShow(*shard);
}

void PartsWarehouseLayer::tapMaterial(int itemId) {
    const auto item = IH::getPlayerShard(Player::instance(), itemId);
    if (!item) return;
    if (item->type == parts::kExchangeType) return confirmUseAll(itemId);
    // The ItemConfig row is the base and the fields below are written over it; an item without a
    // row has only these fields.
    engine::Value info = item->row ? engine::Value::fromJson(*item->row) : engine::Value::record({});
    info["id"] = engine::Value(item->id);
    info["num"] = engine::Value(item->num);
    info["iconBg"] = engine::Value(std::string(UtilTools::ItemBg(item->iconbg).value_or("gWhite.png")));
    info["color"] = colourValue(PartsView::qualityColour(item->iconbg));
    info["itemName"] = engine::Value(item->name);
    info["count"] = engine::Value(item->num);
    info["etype"] = engine::Value(item->iconbg);
    LayerManager::createModal("NoticeLayer", engine::Value::record({{"Info", info}}));
}

// The child's name guards against a second card, and shutPopupPartsInfo finds the card by the same
// name.
void PartsWarehouseLayer::showPopupPartsInfo(const parts::PartDetail& part) {
    if (getChildByName("PopupPartsInfo")) return;
    auto card = std::make_shared<PopupPartsInfo>(part.staticId, part.instId, false);
    card->setCanResolve(true);
    card->setName("PopupPartsInfo");
    addChild(card);
}

void PartsWarehouseLayer::showPopupPartResolvePreview(const parts::PartDetail& part) {
    if (getChildByName("PopupPartResolvePreview")) return;
    auto preview = std::make_shared<PopupPartResolvePreview>(part);
    preview->setName("PopupPartResolvePreview");
    addChild(preview);
}

// Shares its node name with the part preview, so only one resolve preview of either kind opens
// here at a time, and one shut method serves both.
void PartsWarehouseLayer::showPopupShardResolvePreview(const parts::ItemDetail& shard) {
    if (getChildByName("PopupPartResolvePreview")) return;
    auto preview = std::make_shared<PopupPartResolvePreview>(shard);
    preview->setName("PopupPartResolvePreview");
    addChild(preview);
}

void PartsWarehouseLayer::showPopupPartShardShow(const parts::ItemDetail& shard) {
    if (getChildByName("PopupPartShardShow")) return;
    auto card = std::make_shared<PopupPartShardShow>(shard);
    card->setName("PopupPartShardShow");
    addChild(card);
}

void PartsWarehouseLayer::shut(const std::string& name) {
    if (auto popup = getChildByName(name)) popup->removeFromParent(true);
}

void PartsWarehouseLayer::shutPopupPartsInfo() { shut("PopupPartsInfo"); }
void PartsWarehouseLayer::shutPopupPartResolvePreview() { shut("PopupPartResolvePreview"); }
void PartsWarehouseLayer::shutPopupPartShardShow() { shut("PopupPartShardShow"); }

void PartsWarehouseLayer::close() { LayerManager::removeLayer("PartsWarehouseLayer"); }

// Each entry starts on the parts tab with a fresh list, whatever tab was open before.
void PartsWarehouseLayer::onEnter() {
    ViewClass::onEnter();
    for (const int id : {svr::S2C_SPAREPART_ADDED, svr::S2C_SPAREPART_UNDRESSED, svr::S2C_SPAREPART_STRENGTHENED,
                         svr::S2C_SPAREPART_INC_STAR_RESULT})
        events_.on(id, &PartsWarehouseLayer::onPartsEvent, this);
    events_.on(svr::S2C_SPAREPART_REMOVED, &PartsWarehouseLayer::onRemoved, this);
    events_.on(svr::S2C_SPAREPART_DRESSED, &PartsWarehouseLayer::onDressed, this);
    events_.on(svr::S2C_ITEM_NUM_CHANGE, &PartsWarehouseLayer::onItemNum, this);
    schedule([this](float) { fillStep(); }, "fill");
    showTab(1);
}

// The event handlers and the fill step both use this object, so neither may outlast its time on
// screen.
void PartsWarehouseLayer::onExit() {
    events_.clear();
    unschedule("fill");
    ViewClass::onExit();
}

// Rebuilds just the tab in view; showTab renews the others when they are opened.
void PartsWarehouseLayer::onPartsEvent(EventDispatcher&, const EventDispatcher::Args&) {
    rebuild(tab_);
    LayerManager::removeLoading();
}

void PartsWarehouseLayer::onRemoved(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    rebuild(tab_);
    PartsView::notice(kResolvedText);
}

void PartsWarehouseLayer::onDressed(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    rebuild(tab_);
    PartsView::notice(kWarehouseDressedText);
}

void PartsWarehouseLayer::onItemNum(EventDispatcher&, const EventDispatcher::Args& args) {
    LayerManager::removeLoading();
    // The loading screen is gone by now even if the event carries no item id.
    if (args.empty()) return;
    const int id = static_cast<int>(args[0].asInt());
    // A shard change rebuilds lists 2 and 3 whichever tab is shown, and closes the shard card,
    // which was built from the shard as it stood before. A material change rebuilds list 3 only;
    // other items rebuild nothing.
    if (IH::isShard(id)) {
        rebuild(2);
        shutPopupPartShardShow();
        rebuild(3);
    } else if (IH::isMaterial(id)) {
        rebuild(3);
    }
}

}  // namespace korvane
