/*
 * Shows stored equipment as a list on one page and equipment shards as a grid on another, and
 * handles selling items and enlarging the storage. The list path runs from rebuildList, which
 * loads the ids into window_, through appendRows, which builds a batch of rows, to showMode, which
 * fits rows and bars to normal or sell mode. Ticks live in selection_ with a running sum in
 * price_, not in the check boxes, so items without a row can be chosen too. Selling and expanding
 * only send requests; the events subscribed in onEnter bring the outcome back. Tap handlers keep
 * instance ids and look the item up again when they run.
 */
#include "src/features/equipment/EquipStorageLayer.h"

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/Taps.h"
#include "src/features/equipment/EquipItemView.h"
#include "src/features/equipment/EquipItemWindow.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/EquipStorageLayer.h"
#include "src/ui/layout_nodes/EquipUpgradeLayer.h"

namespace korvane {
namespace {

constexpr TextId kEquipStorageTitleText = txt::equipment::Storage, kEquipTab = txt::army::Equip,
                 kShardTab = txt::equipstore::Shards, kDrawText = txt::equipment::Draw,
                 kEmptyText = txt::equipstore::StorageEmptyDrawSome, kCountText = txt::equipstore::Storage,
                 kExpandText = txt::equipstore::Expand, kEquipText = txt::equipstore::Equip,
                 kSellText = txt::equipstore::Sell, kSelCountText = txt::equipstore::Chosen,
                 kConfirmText = txt::equipstore::SellChosen, kSelPriceText = txt::equipstore::Total,
                 kAllText = txt::equipstore::All, kBackText = txt::login::Quit, kUpText = txt::command::Upgrade;

constexpr TextId kShardCount = txt::equipstore::X;
constexpr TextId kEmptyEquip = txt::equipstore::NoEquipmentInStorage, kNoRows = txt::equipstore::NoEquipmentSell,
                 kNothingChosen = txt::equipstore::ChooseEquipmentSellFirst,
                 kExpandAsk = txt::equipstore::Spend50GoldAdd;
constexpr TextId kExpandCeiling = txt::equipstore::StorageCannotExpandedFurther;
// kShardType is the "Type" value of an ItemConfig row that onItemNum accepts as a shard.
constexpr int kShardType = 11, kCellsPerRow = 5;
// The wide description is for rows that show no upgrade button: exp cards in either mode, and
// everything while selling.
constexpr float kDescWide = 300, kDescNarrow = 240, kEquipStorageCellStep = 116;

using viewnodes::under;

void notice(int text) { LayerManager::createNotice(LayerManager::Notice(TT(text))); }

// Sums the two gold balances of the record; without a charInfo the result is 0.
std::int64_t gold(const Player& p) { return p.charInfo ? p.charInfo->gold1() + p.charInfo->gold2() : 0; }

// A missing or non-string field gives an empty string, so an incomplete row does not make the JSON
// getter throw.
std::string fieldEquipStorage(const nlohmann::json& row, const char* name) {
    const auto it = row.find(name);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Reads through double, so 11 and 11.0 both give 11 and a fraction is cut off; a missing or
// non-numeric field gives 0.
int intFieldEquipStorage(const nlohmann::json& row, const char* name) {
    const auto it = row.find(name);
    return it != row.end() && it->is_number() ? static_cast<int>(it->get<double>()) : 0;
}

}  // namespace

// Order matters here: the list view and both templates must be in their members before rebuildList
// runs, because it builds the first rows from them.
EquipStorageLayer::EquipStorageLayer(const engine::Value&) : ViewClass("EquipStorageLayer") {
    auto setText = [this](const char* name, int text) {
        if (auto t = child<engine::ui::Text>(name)) t->setString(TT(text).text());
    };
    auto setTitle = [this](const char* name, int text) {
        if (auto b = child<engine::ui::Button>(name)) b->setTitleText(TT(text).text());
    };
    setText("labTitle", kEquipStorageTitleText);
    setText("labEmpty", kEmptyText);
    setText("labAll", kAllText);
    setTitle("btnTabEquip", kEquipTab);
    setTitle("btnTabShard", kShardTab);
    setTitle("btnDraw", kDrawText);
    setTitle("btnEquip", kEquipText);
    setTitle("btnExpand", kExpandText);
    setTitle("btnSell", kSellText);
    setTitle("btnBack", kBackText);
    setTitle("btnConfirm", kConfirmText);
    listView_ = child<engine::ui::ListView>(nodes::EquipStorageLayer::lvRows);
    if (listView_) EquipView::pullOnBounce(*listView_, [this] { pullRows(); });
    // Each template is stored in its member before it leaves the tree, so it stays alive as a
    // source for clones without being drawn itself.
    for (auto* slot : {&template_, &cellTemplate_}) {
        if (auto t = child(slot == &template_ ? "rowTemplate" : "cellTemplate")) {
            *slot = t;
            t->removeFromParent(true);
        }
    }
    if (auto all = child<engine::ui::CheckBox>(nodes::EquipStorageLayer::chkAll))
        all->addEventListener([this](engine::ui::CheckBox*, engine::ui::CheckBox::EventType e) {
            UtilTools::playSoundByName("click");
            tickAll(e == engine::ui::CheckBox::EventType::Selected);
        });
    onTap(nodes::EquipStorageLayer::btnClose, &EquipStorageLayer::close);
    onTap(nodes::EquipStorageLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::EquipStorageLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::EquipStorageLayer::btnTabEquip, [this] { switchToPage(1); });
    onTap(nodes::EquipStorageLayer::btnTabShard, [this] { switchToPage(2); });
    // The new screen is attached to this screen's parent, not to this screen, so the close that
    // follows does not take it down as well.
    onTap(nodes::EquipStorageLayer::btnDraw, [this] {
        auto parent = getParent() ? getParent()->shared_from_this() : nullptr;
        LayerManager::createLayer("ExtractEquipLayer", parent, engine::Value::record({}));
        close();
    });
    onTap(nodes::EquipStorageLayer::btnEquip, [this] {
        if (window_.list.empty()) return notice(kEmptyEquip);
        auto parent = getParent() ? getParent()->shared_from_this() : nullptr;
        LayerManager::createLayer("EquipLayer", parent, engine::Value::record({}));
    });
    onTap(nodes::EquipStorageLayer::btnExpand, &EquipStorageLayer::askToExpand);
    // Tests the rows already built, while the equip button above tests the whole id list.
    onTap(nodes::EquipStorageLayer::btnSell, [this] {
        if (window_.rowIds.empty()) return notice(kNoRows);
        setSellMode(true);
    });
    onTap(nodes::EquipStorageLayer::btnBack, [this] { setSellMode(false); });
    onTap(nodes::EquipStorageLayer::btnConfirm, &EquipStorageLayer::confirmSale);
    rebuildList();
    if (auto bar = child(nodes::EquipStorageLayer::pnlSell)) bar->setVisible(false);
}

// Starts the list over from the player's current storage: the counter text, the ids, then the
// first batch of rows. With nothing stored, the list gives way to the empty label and the draw
// button, but only on page 1, so a refresh while the shards are open does not bring them up.
void EquipStorageLayer::rebuildList() {
    const auto& p = Player::instance();
    std::vector<int> ids;
    for (const auto& item : EquipStore::storageList(p)) ids.push_back(item.instId);
    if (auto t = child<engine::ui::Text>(nodes::EquipStorageLayer::labCount))
        t->setString(TT(kCountText).text() + EquipStore::counterText(p));
    // The ids are moved into window_, so the emptiness check below has to ask window_.list and not
    // the local vector.
    window_.reset(std::move(ids), listView_.get());
    appendRows();
    const bool none = window_.list.empty();
    if (listView_) listView_->setVisible(!none && page_ == 1);
    for (const char* name : {"labEmpty", "btnDraw"})
        if (auto n = child(name)) n->setVisible(none && page_ == 1);
}

// Serves the first batch and each later one. It ends in showMode because fresh rows know nothing
// of the current mode: a row pulled in while selling still needs its price and check box shown and
// its upgrade button hidden.
void EquipStorageLayer::appendRows() {
    const auto width = [](const EquipRules::Item& item) {
        return EquipStore::isExpCard(*item.row) ? kDescWide : kDescNarrow;
    };
    window_.build(
        template_, listView_.get(), width, [this](const engine::ui::WidgetPtr& row, const EquipRules::Item& item) {
            if (auto t = under<engine::ui::Text>(*row, nodes::EquipStorageLayer::labPrice))
                t->setString(std::to_string(EquipStore::sellPrice(*item.row)));
            // The handlers below outlive this call, so they capture the id by value and not the
            // item reference.
            const int id = item.instId;
            // posId 0 is the position value of an item in storage; the upgrade screen gets only
            // the instance id beside it.
            if (auto b = under<engine::ui::Button>(*row, nodes::EquipStorageLayer::btnUp)) {
                b->setTitleText(TT(kUpText).text());
                korvane::onTap(*b, [this, id] {
                    auto parent = getParent() ? getParent()->shared_from_this() : nullptr;
                    LayerManager::createLayer(
                        "EquipUpgradeLayer", parent,
                        engine::Value::record({{"posId", engine::Value(0)},
                                               {"data", engine::Value::record({{"instId", engine::Value(id)}})}}));
                });
            }
            if (auto box = under<engine::ui::CheckBox>(*row, nodes::EquipStorageLayer::chkSell)) {
                // A row may be built after its item was chosen, since tickAll also selects ids
                // that have no row yet; the box therefore takes its state from the selection.
                box->setSelected(selection_.has(id));
                box->addEventListener([this, id](engine::ui::CheckBox*, engine::ui::CheckBox::EventType e) {
                    UtilTools::playSoundByName("click");
                    tickRow(id, e == engine::ui::CheckBox::EventType::Selected);
                });
            }
            korvane::onTap(*row, [this, id] { openCard(id); }, {.pressedRow = true});
        });
    showMode();
}

// Appends only when window_.next() reports true, so a pull without a further batch changes
// nothing.
void EquipStorageLayer::pullRows() {
    if (window_.next()) appendRows();
}

bool EquipStorageLayer::rowTicked(std::size_t row) const { return window_.ticked(row, "chkSell", selection_); }

// Sell mode takes effect only while there are rows. Once the last item is sold the normal bar
// returns although sellMode_ stays set, and rows that appear later are shown for selling again.
void EquipStorageLayer::showMode() {
    const bool sell = sellMode_ && !window_.rowIds.empty();
    const auto& p = Player::instance();
    for (std::size_t i = 0; i < window_.rows.size(); ++i) {
        if (!window_.rows[i]) continue;
        const auto item = EquipRules::findItem(p, window_.rowIds[i]);
        const bool card = item && EquipStore::isExpCard(*item->row);
        if (auto b = viewnodes::under(window_.rows[i], nodes::EquipStorageLayer::btnUp)) b->setVisible(!sell && !card);
        for (const char* name : {"labPrice", "imgCoin", "chkSell"})
            if (auto n = window_.rows[i]->findChildByName(name)) n->setVisible(sell);
        // The wrap width depends on the mode, so the text is wrapped again from the row's "desc":
        // equipment goes from 240 to 300 when selling starts, an exp card stays at 300. If the
        // item is gone the old text remains.
        if (auto desc = under<engine::ui::Text>(*window_.rows[i], nodes::EquipStorageLayer::labDesc); desc && item)
            desc->setString(
                stringAutoWrap(fieldEquipStorage(*item->row, "desc"), sell || card ? kDescWide : kDescNarrow));
    }
    if (auto bar = child(nodes::EquipStorageLayer::pnlNormal)) bar->setVisible(!sell);
    if (auto bar = child(nodes::EquipStorageLayer::pnlSell)) bar->setVisible(sell);
    showTotals();
}

void EquipStorageLayer::showTotals() {
    if (auto t = child<engine::ui::Text>(nodes::EquipStorageLayer::labSelCount))
        t->setString(TT(kSelCountText).text() + std::to_string(selection_.ids().size()));
    if (auto t = child<engine::ui::Text>(nodes::EquipStorageLayer::labSelPrice))
        t->setString(TT(kSelPriceText).text() + std::to_string(price_));
}

// Changes the view only; selection_ and price_ are kept, so going back and entering sell mode
// again shows the same ticks and total.
void EquipStorageLayer::setSellMode(bool on) {
    sellMode_ = on;
    showMode();
}

// The sum changes only when the id really enters or leaves the selection, so a repeated event does
// not count twice. Ticking items priced 100 and 250 gives 350; unticking the first leaves 250.
void EquipStorageLayer::tickRow(int instId, bool on) {
    const auto item = EquipRules::findItem(Player::instance(), instId);
    const int price = item ? EquipStore::sellPrice(*item->row) : 0;
    if (on) {
        if (!selection_.has(instId)) {
            selection_.add(instId);
            price_ += price;
        }
    } else if (selection_.has(instId)) {
        selection_.remove(instId);
        price_ -= price;
        if (auto all = child<engine::ui::CheckBox>(nodes::EquipUpgradeLayer::chkAll)) all->setSelected(false);
    }
    // Finds the row by its id, as rows and rowIds share their index. An id without a built row
    // matches nothing here.
    for (std::size_t i = 0; i < window_.rows.size(); ++i)
        if (window_.rows[i] && window_.rowIds[i] == instId)
            if (auto box = under<engine::ui::CheckBox>(*window_.rows[i], nodes::EquipStorageLayer::chkSell))
                box->setSelected(on);
    showTotals();
}

// Starts from an empty selection and a sum of 0, so calling it twice does not double the price. It
// walks window_.list rather than the rows, which means items not yet scrolled into view are chosen
// and sold too.
void EquipStorageLayer::tickAll(bool on) {
    selection_.clear();
    price_ = 0;
    if (on) {
        const auto& p = Player::instance();
        for (int id : window_.list) {
            selection_.add(id);
            if (const auto item = EquipRules::findItem(p, id)) price_ += EquipStore::sellPrice(*item->row);
        }
    }
    if (auto all = child<engine::ui::CheckBox>(nodes::EquipUpgradeLayer::chkAll)) all->setSelected(on);
    for (const auto& row : window_.rows)
        if (row)
            if (auto box = under<engine::ui::CheckBox>(*row, nodes::EquipStorageLayer::chkSell)) box->setSelected(on);
    showTotals();
}

// Sends one batch, the first kBatch chosen ids, and keeps it in pending_ so that onRemoved can
// tell when the sale is complete. Chosen ids beyond the batch lose their tick in the refresh that
// follows.
void EquipStorageLayer::confirmSale() {
    if (window_.rowIds.empty()) return notice(kNoRows);
    if (selection_.ids().empty()) return notice(kNothingChosen);
    pending_ = selection_.first(EquipStore::kBatch);
    // The count of removals must start at 0 for each batch, or the refresh would come too early.
    removed_ = 0;
    LayerManager::showLoading();
    ProtoBuilder::sendC2SSellEquip(pending_);
}

// Sends the request only with enough gold and a capacity below the ceiling of 500: at 499 it is
// still sent, at 500 the notice appears. Lack of gold is checked before the ceiling, so a player
// short of gold at 500 gets the gold dialog. The loading cover is lifted by onMaxCount.
void EquipStorageLayer::expand() {
    const auto& p = Player::instance();
    const int most = p.charInfo ? p.charInfo->maxequipcount() : 0;
    if (gold(p) >= EquipStore::kExpandGold && most < EquipRules::kCapacityCeiling) {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SBuyEquipMaxCount();
    } else if (gold(p) < EquipStore::kExpandGold) {
        LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record({}));
    } else {
        notice(kExpandCeiling);
    }
}

// Returns the screen to an unticked state on current data. The selection and price_ must be reset
// before rebuildList, because new rows take their ticks from the one and showMode prints the
// other. With pending_ empty, further removal events are ignored until the next sale.
void EquipStorageLayer::refresh() {
    removed_ = 0;
    selection_.clear();
    LayerManager::removeLoading();
    price_ = 0;
    if (auto all = child<engine::ui::CheckBox>(nodes::EquipUpgradeLayer::chkAll)) all->setSelected(false);
    rebuildList();
    pending_.clear();
}

void EquipStorageLayer::onShowAgain() { refresh(); }

// Page 1 is the equipment list and page 2 the shards; other numbers are ignored. The tab of the
// open page is dimmed and takes no touches, so it cannot be tapped again.
void EquipStorageLayer::switchToPage(int n) {
    if (n != 1 && n != 2) return;
    page_ = n;
    for (const auto& [name, lit] : {std::pair{"btnTabEquip", n == 1}, std::pair{"btnTabShard", n == 2}}) {
        if (auto b = child<engine::ui::Button>(name)) {
            b->setBright(!lit);
            b->setTouchEnabled(!lit);
        }
    }
    // The shard cells are built on the first visit only; from then on onItemNum keeps them
    // current.
    if (n == 2 && !shardsBuilt_) buildShards();
    if (auto page = child(nodes::EquipStorageLayer::pnlShards)) page->setVisible(n == 2);
    const bool none = window_.list.empty();
    if (listView_) listView_->setVisible(!none);
    for (const char* name : {"labEmpty", "btnDraw"})
        if (auto node = child(name)) node->setVisible(none);
}

// Before this has run, onItemNum can skip changes, because the counts are read from the player
// here.
void EquipStorageLayer::buildShards() {
    shardsBuilt_ = true;
    for (const auto& shard : Player::instance().getAllEquipmentShardsData())
        if (shard) addCell(shard->id, shard->num);
}

// Appends one shard at the next free place of the grid and records its id and count in cells_ at
// the same index.
void EquipStorageLayer::addCell(int id, int num) {
    cells_.emplace_back(id, num);
    auto page = child(nodes::EquipStorageLayer::pnlShards);
    if (!page || !cellTemplate_) {
        // The null entry keeps this shard's index equal in both lists, and onItemNum checks for it
        // before touching the node.
        cellNodes_.push_back(nullptr);
        return;
    }
    auto cell = std::dynamic_pointer_cast<engine::ui::Widget>(cellTemplate_->clone());
    if (!cell) return;
    const std::size_t k = cells_.size() - 1;
    const auto size = page->getContentSize();
    cell->setVisible(true);
    cell->setPosition({60 + kEquipStorageCellStep * static_cast<float>(k % kCellsPerRow),
                       size.height - 60 - kEquipStorageCellStep * static_cast<float>(k / kCellsPerRow)});
    if (const auto* row = tableRows<ItemConfigRow>().byKey(id)) {
        const int q = static_cast<int>(row->iconbg);
        if (auto b = std::dynamic_pointer_cast<engine::ui::Button>(cell))
            b->loadTextureNormal(std::string(UtilTools::ItemBg(q).value_or("gWhite.png")));
        if (auto icon = under<engine::ui::ImageView>(*cell, nodes::EquipStorageLayer::imgIcon))
            icon->loadTexture(row->icon);
        UtilTools::createSpecsNode(TT(kShardCount).text() + std::to_string(num),
                                   UtilTools::TankQuality(q).value_or(CLR::WHITE), cell);
    } else {
        // The cell is still added, but without icon, quality background or count label.
        engine::log().warn("EquipStorageLayer: no ItemConfig row for shard {}", id);
    }
    // Captures the index and not the count, so a tap shows the number last stored by onItemNum.
    // This relies on cells_ only growing: erasing or reordering entries would make older cells
    // open the wrong shard.
    cell->addTouchEventListener([this, k](engine::ui::Widget*, engine::ui::TouchEventType type) {
        if (type != engine::ui::TouchEventType::Ended || k >= cells_.size()) return;
        UtilTools::playSoundByName("click");
        const auto [shardId, count] = cells_[k];
        engine::Value args = engine::Value::record({});
        // The config row is the base of the arguments; id and num are written afterwards, so they
        // win over columns of the same name.
        if (const auto* row = GConfig::getConfig("ItemConfig").byKey(shardId)) args = engine::Value::fromJson(*row);
        args["id"] = engine::Value(shardId);
        args["num"] = engine::Value(count);
        LayerManager::createModal("PopupEquipmentShardShow", args);
    });
    page->addChild(cell);
    cellNodes_.push_back(cell);
}

// Does nothing when the item has gone since the row was built. A row without a valid quality is
// shown as quality 1, and the fields set here replace columns of the same name.
void EquipStorageLayer::openCard(int instId) {
    const auto item = EquipRules::findItem(Player::instance(), instId);
    if (!item) return;
    const int q = EquipRules::qualityOf(*item->row).value_or(1);
    engine::Value args = engine::Value::fromJson(*item->row);
    args["iconBg"] = engine::Value(std::string(UtilTools::ItemBg(q).value_or("gWhite.png")));
    const Rgb c = UtilTools::TankQuality(q).value_or(CLR::WHITE);
    args["color"] = engine::Value::list({engine::Value(c.r), engine::Value(c.g), engine::Value(c.b)});
    args["itemName"] = engine::Value(fieldEquipStorage(*item->row, "name"));
    args["etype"] = engine::Value(q);
    LayerManager::createModal("NoticeLayer", args);
}

// The request waits for the player's consent in the dialog; gold and ceiling are checked only
// then, in expand.
void EquipStorageLayer::askToExpand() {
    MessageBox::Params params;
    params.str = engine::Value(kExpandAsk);
    params.btnVisible = true;
    // The dialog becomes a child of this screen, so a strong pointer in its callback would let the
    // two keep each other alive. If the screen is gone when the callback runs, lock gives null and
    // nothing is sent.
    std::weak_ptr<engine::Node> self = shared_from_this();
    params.sureCall = [self] {
        if (auto screen = std::static_pointer_cast<EquipStorageLayer>(self.lock())) screen->expand();
    };
    addChild(MessageBox::create(std::move(params)));
}

void EquipStorageLayer::close() { LayerManager::removeLayer("EquipStorageLayer"); }

// Subscribes on each entry, matched by the clear in onExit, and opens on the equipment page
// whichever page was shown before.
void EquipStorageLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_EQUIP_ADD, &EquipStorageLayer::onAdded, this);
    events_.on(svr::S2C_EQUIP_REMOVE, &EquipStorageLayer::onRemoved, this);
    events_.on(svr::S2C_EQUIP_MAX_COUNT_CHANGED, &EquipStorageLayer::onMaxCount, this);
    events_.on(svr::S2C_ITEM_NUM_CHANGE, &EquipStorageLayer::onItemNum, this);
    switchToPage(1);
}

// Subscriptions end before the base class leaves, so events no longer reach a screen that is off
// stage.
void EquipStorageLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// An added item can change the list and the counter, so both are rebuilt; ticks made so far are
// dropped.
void EquipStorageLayer::onAdded(EventDispatcher&, const EventDispatcher::Args&) { refresh(); }

// Counts events without comparing ids and refreshes once the batch is through: with three items
// pending, the first two events only raise the count and the third rebuilds the list. Removals
// while no sale is pending are ignored.
void EquipStorageLayer::onRemoved(EventDispatcher&, const EventDispatcher::Args&) {
    if (pending_.empty()) return;
    if (++removed_ >= pending_.size()) refresh();
}

// Ends the wait begun in expand; only the counter text depends on the capacity, so the rows and
// ticks stay.
void EquipStorageLayer::onMaxCount(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    if (auto t = child<engine::ui::Text>(nodes::EquipStorageLayer::labCount))
        t->setString(TT(kCountText).text() + EquipStore::counterText(Player::instance()));
}

// Takes the item id and its new count, which replaces the old one and is not added to it. A known
// shard is updated in place, a new one gets the next cell.
void EquipStorageLayer::onItemNum(EventDispatcher&, const EventDispatcher::Args& args) {
    if (!shardsBuilt_ || args.size() < 2) return;
    const int id = static_cast<int>(args[0].asInt());
    const int num = static_cast<int>(args[1].asInt());
    const auto* row = GConfig::getConfig("ItemConfig").byKey(id);
    // The event also reports items that are not shards, and those must not get a cell.
    if (!row || intFieldEquipStorage(*row, "Type") != kShardType) return;
    for (std::size_t k = 0; k < cells_.size(); ++k) {
        if (cells_[k].first != id) continue;
        cells_[k].second = num;
        if (cellNodes_[k]) UtilTools::changeLevelNode(TT(kShardCount).text() + std::to_string(num), cellNodes_[k]);
        return;
    }
    addCell(id, num);
}

}  // namespace korvane
