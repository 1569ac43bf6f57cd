/*
 * Runs the item factory screen, which is an upgrade page at level 0 and a three-page production
 * screen above it. Recipes flow from the tables into itemsInfo_ and from there into cloned list
 * rows; a tap on one opens a dialog whose answer goes out as a build request. The queue flows from
 * the player's model into itemInfoData_, whose records own the visible rows and are counted down
 * once a second. Requests change nothing here by themselves: the server events update the records
 * and rows. In both halves the data must be filled before its view is built, because the views
 * read only the stored copies.
 */
#include "src/features/buildings/ManuFactoryLayer.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/buildings/BuildingFields.h"
#include "src/features/buildings/ProductionRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/BuildingsLayer.h"
#include "src/ui/layout_nodes/ManuFactoryLayer.h"

namespace korvane {
namespace {

using engine::Value;
using engine::ui::Button;
using engine::ui::ImageSource;
using engine::ui::ImageView;
using engine::ui::Text;
using engine::ui::TouchEventType;

using viewnodes::under;

// An item row as the picker reads it: the whole raw row goes on as a record.
Value itemRecord(const nlohmann::json* row) {
    // A missing row, or one that is not an object, becomes an empty record, so the caller can add
    // its own fields in either case.
    if (!row) return Value::record();
    Value v = Value::fromJson(*row);
    return v.isRecord() ? v : Value::record();
}

// Scans the raw rows in table order and returns the first whose numeric Id matches; rows without a
// number there are skipped. The result is null for an unknown id and is not owned by the caller.
const nlohmann::json* itemRow(std::int64_t id) {
    for (const auto& row : GCfg("ItemConfig").rows()) {
        const auto it = row.find("Id");
        if (it != row.end() && it->is_number() && it->get<std::int64_t>() == id) return &row;
    }
    return nullptr;
}

// The building's picture; a number there names no picture (the typed row would keep its digits), so the raw
// field is read.
std::string pictureName(int buildingType) {
    const auto* raw = GCfg("BuildingConfig").byKey(std::int64_t{buildingType});
    if (!raw) return {};
    const auto it = raw->find("icon");
    return it != raw->end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Queue entries name a recipe, not a product, so this lookup is the first step from an entry to
// its item: recipe id, then productItemId, then the item row. Null when the recipe is unknown.
const ItemMadeRow* madeRow(std::int64_t id) {
    for (const auto& row : tableRows<ItemMadeRow>())
        if (row.id == id) return &row;
    return nullptr;
}

}  // namespace

// Built once, on first use, and shared from then on. It has to be static, because the constructor
// passes it to the base class before this object's own members exist.
const UpgradePageRules& ManuFactoryLayer::rules() {
    static const UpgradePageRules r = [] {
        // These six values are matched to the struct's fields by position, so they depend on the
        // order of its declaration; the ones below are set by name.
        UpgradePageRules rules{"ManuFactoryLayer",
                               txt::buildings::NotEnoughResourcesUpgrade,
                               txt::production::ItemFactoryCannotPass,
                               false,
                               0,
                               UpgradeBar::InRangeOnly};
        rules.goldAtMaxLevelText = txt::production::ItemFactoryHighestLevel;
        rules.zeroTitle = UpgradePageRules::ZeroTitle::Name;
        rules.maxLevelTest = false;
        rules.maxLevelDashes = false;
        rules.followsResources = false;
        rules.goldSpeedupBox = true;
        return rules;
    }();
    return r;
}

// The layout is chosen from the raw arguments, since currentLevel_ belongs to the base that is
// still to be constructed at this point. Everything after the picture splits on the same level.
ManuFactoryLayer::ManuFactoryLayer(const Value& args)
    : UpgradePage(rules(), buildings::levelArg(args) == 0 ? "BuildingsLayer.csb" : "ManuFactoryLayer.csb", args) {
    const auto* config = tableRows<BuildingConfigRow>().byKey(std::int64_t{id_});
    const std::string name = config ? config->name : std::string();
    if (const std::string icon = pictureName(id_); !icon.empty()) {
        if (auto img = node<ImageView>("imgBuilding")) img->loadTexture(icon, ImageSource::Frame);
    } else if (config) {
        engine::log().warn("ManuFactoryLayer: BuildingConfig {} has no icon name", id_);
    }
    if (currentLevel_ == 0) {
        // Remembers which layout was loaded. production() follows currentLevel_, so after an
        // upgrade it could no longer tell that this screen was built from the level-0 layout.
        openedAtZero_ = true;
        if (auto img = child<ImageView>(nodes::BuildingsLayer::imgBuilding))
            img->loadTexture("manufacture.png", ImageSource::Frame);
        if (auto t = child<Text>(nodes::BuildingsLayer::labMsg_1))
            t->setString(TT(txt::production::MakesBuffItemsMaterials).text());
        for (NodeName n :
             {nodes::BuildingsLayer::btnDelete, nodes::BuildingsLayer::labMsg_2, nodes::BuildingsLayer::labMsg_3,
              nodes::BuildingsLayer::labPercent, nodes::BuildingsLayer::labBoom})
            if (auto c = child(n)) c->setVisible(false);
        start();
        // Set after start(), so that this visibility is the one that stands when the constructor
        // ends.
        if (auto gold = child(nodes::BuildingsLayer::btnUpgradeUseGold)) gold->setVisible(!upgrading_);
        // At level 0 the lists, the row template and the tabs stay empty and no countdown is
        // scheduled, which is why the code shared by both modes tests production() or null
        // pointers.
        return;
    }
    if (auto t = child<Text>(nodes::ManuFactoryLayer::labTitle)) t->setString(name);
    if (auto t = child<Text>(nodes::ManuFactoryLayer::labLevel)) t->setString(fmt::format("(Lv.{})", currentLevel_));
    const std::pair<NodeName, int> titles[] = {{nodes::ManuFactoryLayer::btnBuild, txt::buildings::Build},
                                               {nodes::ManuFactoryLayer::btnManu, txt::production::Produce2},
                                               {nodes::ManuFactoryLayer::btnProducing, txt::production::Queue}};
    for (const auto& [tab, text] : titles)
        if (auto b = child<Button>(tab)) {
            b->setTitleText(TT(text).text());
            // The order matters: switchToPage takes page n from index n - 1. The pointers do not
            // own the buttons, so these must stay in the screen's tree as long as the tabs are
            // used.
            tabs_.push_back(b.get());
        }
    bindTabs();
    if (auto t = child<Text>(nodes::ManuFactoryLayer::labMsg)) t->setString(TT(txt::production::ItemFactory).text());
    if (auto t = child<Text>(nodes::ManuFactoryLayer::labInfo)) {
        t->setWrapWidth(560);
        t->setString(TT(txt::production::ItemFactoryTurnsMaterials).text());
    }
    if (auto t = child<Text>(nodes::ManuFactoryLayer::labName)) t->setString(name);
    manu_ = child<engine::ui::ListView>(nodes::ManuFactoryLayer::lvManuView);
    producing_ = child<engine::ui::ListView>(nodes::ManuFactoryLayer::lvProducingView);
    if (manu_ && !manu_->getItems().empty()) {
        // The first row of the layout serves as the pattern for the recipe rows. It is cloned
        // before the list is emptied, so the pattern is held by template_ and survives each
        // rebuild of the list.
        template_ = manu_->getItems().front()->cloneWidget();
        manu_->removeAllItems();
    } else {
        engine::log().error("ManuFactoryLayer.csb: lvManuView has no row template");
    }
    // Each fill comes before the view that reads it: itemsInfo_ before the recipe rows,
    // itemInfoData_ before the queue rows. switchToPage(1) then leaves just the information page
    // visible.
    getManuViewInfo();
    initManuView();
    initProInfo();
    initProView();
    switchToPage(1);
    schedule([this](float) { updateProTankTimes(); }, "itemTick", kTickSeconds);
    showHelpButton();
}

// The level-0 page: its description, and a row without a build time, which cannot be built from here.
void ManuFactoryLayer::afterRefresh() {
    if (production()) return;
    levelDescription(
        txt::production::ItemFactory, [] { return std::string(); }, true);
    const auto* row = requirementRow();
    // Worked out anew on each refresh and kept in a member, because setUpgradingState needs the
    // answer too. No requirement row at all counts as false, so the table stays visible then.
    noBuildTime_ = row && row->reqTime == 0;
    if (auto table = child(nodes::BuildingsLayer::imgNeedBg)) table->setVisible(!noBuildTime_);
    if (auto b = levelUpButton(); b && noBuildTime_) b->setVisible(false);
    // The label is looked up by name first, so repeated refreshes reuse the one made earlier
    // instead of stacking copies at the same position.
    auto label = child<Text>("labNoBuild");
    if (!label && noBuildTime_) {
        if (auto table = child(nodes::BuildingsLayer::imgNeedBg); table && table->getParent()) {
            label = Text::create(TT(txt::production::BuildingCannotBuiltYet).text(), "", 26);
            label->setName("labNoBuild");
            label->setPosition(table->getPosition());
            table->getParent()->addChild(label);
        }
    }
    if (label) label->setVisible(noBuildTime_);
}

void ManuFactoryLayer::setUpgradingState(bool on) {
    // The base goes first and may change the button; hiding it afterwards keeps a row without
    // build time free of a level-up control in either state.
    UpgradePage::setUpgradingState(on);
    if (auto b = levelUpButton(); b && noBuildTime_) b->setVisible(false);
}

// The production mode needs the screen made at level 1: the level-0 screen closes.
void ManuFactoryLayer::onUpgradeFinishedHere() {
    if (openedAtZero_) close();
}

// Pages are 1-based: 1 is the information, 2 the recipes, 3 the queue. Page 3, for example, shows
// panels[2], lvProducingView, and hides the other two. Other numbers, and calls at level 0, are
// ignored.
void ManuFactoryLayer::switchToPage(int n) {
    if (!production() || n < 1 || n > 3) return;
    page_ = n;
    const char* panels[] = {"pBuildView", "lvManuView", "lvProducingView"};
    for (int i = 0; i < 3; ++i)
        if (auto p = child(panels[i])) p->setVisible(i == n - 1);
    // With a button missing from the layout the indexes would no longer match the pages, so the
    // highlight is switched only when all three were found.
    if (tabs_.size() == 3)
        ViewsHelper::labelBtnSwitch(*tabs_[static_cast<std::size_t>(n - 1)], tabs_, {},
                                    {"btnBuild", "btnManu", "btnProducing"});
}

void ManuFactoryLayer::bindTabs() {
    const std::pair<NodeName, int> tabs[] = {{nodes::ManuFactoryLayer::btnBuild, 1},
                                             {nodes::ManuFactoryLayer::btnManu, 2},
                                             {nodes::ManuFactoryLayer::btnProducing, 3}};
    // The capture page = page copies the number into the handler; a structured binding cannot be
    // captured by its plain name before C++20.
    for (const auto& [tab, page] : tabs)
        onTap(tab, [this, page = page] {
            if (production()) switchToPage(page);
        });
}

// ---- recipes ----

void ManuFactoryLayer::getManuViewInfo() {
    // Rebuilds one record per recipe: its id, the product as goods and the material as needs.
    // Positions follow the table, and the produce buttons rely on that, since they hold a position
    // and not an id.
    itemsInfo_.clear();
    auto& p = Player::instance();
    for (const auto& made : tableRows<ItemMadeRow>()) {
        const auto id = made.id;
        const auto product = made.productItemId;
        Value goods = itemRecord(itemRow(product));
        if (!itemRow(product)) engine::log().warn("ManuFactoryLayer: no ItemConfig row for item {}", product);
        goods["reqTime"] = Value(static_cast<double>(made.reqTime));
        // The owned amount is a snapshot taken now. It does not follow the player's stock, so the
        // list has to be filled again when a finished job adds to it.
        goods["counts"] = Value(PlayerRules::getItemNum(p, static_cast<int>(product)));
        Value needs;
        const std::string& req = made.reqItems;
        // The material is written as kind:id:count. For "item:12:5" a is 4 and b is 7, so the id
        // is the two characters from 5, "12", and the count is what follows position 7, "5".
        // Another kind, or a missing colon, leaves needs null.
        const auto a = req.find(':');
        const auto b = a == std::string::npos ? a : req.find(':', a + 1);
        if (a != std::string::npos && b != std::string::npos && req.substr(0, a) == "item") {
            try {
                const auto material = std::stoll(req.substr(a + 1, b - a - 1));
                needs = itemRecord(itemRow(material));
                needs["Id"] = Value(material);
                needs["counts"] = Value(std::stoll(req.substr(b + 1)));
                needs["reqDiamond"] = Value(made.reqDiamond);
            } catch (const std::exception&) {
                // stoll throws on text without digits and on overflow. The count is parsed after
                // needs was already filled, so the half-made record is dropped and the recipe
                // counts as one without material.
                needs = Value();
            }
        }
        if (needs.isNull()) engine::log().warn("ManuFactoryLayer: recipe {} names no item material ('{}')", id, req);
        itemsInfo_.push_back(Value::record({{"id", Value(id)}, {"goods", goods}, {"needs", needs}}));
    }
}

// Rebuilds the recipe rows from itemsInfo_, and does nothing without a list or a template. The
// loop compares k + 1 with the size because size() - 1 would wrap around on an empty, unsigned
// count; with four recipes it lists positions 0 to 2.
void ManuFactoryLayer::initManuView() {
    if (!manu_ || !template_) return;
    manu_->removeAllItems();
    // The table's last recipe is never listed.
    for (std::size_t k = 0; k + 1 < itemsInfo_.size(); ++k) {
        const Value& goods = itemsInfo_[k]["goods"];
        auto row = template_->cloneWidget();
        const auto quality = goods["iconbg"].asInt();
        if (auto img = under<ImageView>(*row, nodes::ManuFactoryLayer::imgItemBg)) {
            // A quality without a frame of its own falls back to the white one.
            img->loadTexture(std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")), ImageSource::Frame);
            if (goods["isEffect"].asInt() != 0) UtilTools::addEffectByType(static_cast<int>(quality), img);
        }
        if (auto img = under<ImageView>(*row, nodes::ManuFactoryLayer::imgItem))
            img->loadTexture(goods["icon"].isText() ? goods["icon"].asText() : "", ImageSource::Frame);
        if (auto t = under<Text>(*row, nodes::ManuFactoryLayer::labName))
            t->setString(goods["name"].isText() ? goods["name"].asText() : "");
        if (auto t = under<Text>(*row, nodes::ManuFactoryLayer::labCurCount)) {
            t->setString(TT(txt::production::Owned).text());
            if (auto c = under<Text>(*row, nodes::ManuFactoryLayer::labCount)) {
                c->setString(std::to_string(goods["counts"].asInt()));
                // Places the number 6 units past the label's width, whatever the length of the
                // translated text: a label at x 100 and 80 wide puts it at 186. The height from
                // the layout is kept.
                c->setPosition(t->getPosition().x + t->getContentSize().width + 6, c->getPosition().y);
            }
        }
        if (auto t = under<Text>(*row, nodes::ManuFactoryLayer::labTime))
            t->setString(UtilTools::formatTimeAsHour(goods["reqTime"].asReal()));
        if (auto b = under<Button>(*row, nodes::ManuFactoryLayer::btnProduce)) {
            b->setTitleText(TT(txt::production::Produce2).text());
            // A recipe without an item material cannot be ordered.
            b->setEnabled(!itemsInfo_[k]["needs"].isNull());
            korvane::onTap(*b, [this, k] { produce(k); });
        }
        manu_->pushBackCustomItem(row);
    }
}

// Opens the amount dialog for one recipe. The position and the material are checked again here
// because the method is public and can be called without the button, which is disabled for such
// recipes.
void ManuFactoryLayer::produce(std::size_t recipe) {
    if (recipe >= itemsInfo_.size() || itemsInfo_[recipe]["needs"].isNull()) return;
    if (PlayerRules::getFreeItemsBuildQueueIdlenessNum(Player::instance()) < 1) {
        LayerManager::createNotice({TT(txt::production::ProductionQueueFull), "word", nullptr});
        return;
    }
    // The dialog may outlast this screen, so its callback holds a weak pointer and touches the
    // captured this only if the lock succeeds. A strong pointer would keep the closed screen
    // alive.
    std::weak_ptr<engine::Node> weak = shared_from_this();
    LayerManager::createModal(
        "ResProduceLayer",
        Value::record({{"itemInfo", itemsInfo_[recipe]},
                       {"func", Value(engine::ValueCallable([this, weak](const engine::ValueList& a) {
                            if (weak.lock() && !a.empty()) createBuff(a[0]);
                            return Value();
                        }))}}));
}

void ManuFactoryLayer::createBuff(const Value& params) {
    // Tested again although produce() did so, since the queue can fill up while the dialog is
    // open. The loading cover shown next is taken down by the event handlers below.
    if (PlayerRules::getFreeItemsBuildQueueIdlenessNum(Player::instance()) < 1) {
        LayerManager::createNotice({TT(txt::production::ProductionQueueFull), "word", nullptr});
        return;
    }
    LayerManager::showLoading();
    ProtoBuilder::sendC2SCreateItemBuild(static_cast<int>(params["itemId"].asInt()),
                                         static_cast<int>(params["itemCount"].asInt()));
}

// ---- queue ----

void ManuFactoryLayer::initProInfo() {
    // Without character data the list stays empty, and replacing the records with it clears the
    // queue.
    std::vector<Record> fresh;
    if (const auto& c = Player::instance().charInfo)
        for (const auto& e : c->itemsinbuild().itemsinbuild()) {
            Record r;
            r.itemId = e.itemmadeid();
            r.itemCount = e.count();
            r.startTime = e.starttime();
            r.endTime = e.endtime();
            // Both times are cut to whole seconds before subtracting, so the length agrees with a
            // clock that counts seconds. From 1900 ms to 4100 ms gives 4 - 1 = 3, where dividing
            // the difference would give 2.
            r.firstTime = e.endtime() / 1000 - e.starttime() / 1000;
            fresh.push_back(std::move(r));
        }
    // Sorts by end time and hands over the rows by position. With two old records and three new
    // ones, the third has no row until initProView makes it.
    replaceKeepingRows(itemInfoData_, std::move(fresh));
}

// Makes all queue rows anew and stores each in its record, which the countdown and the removal
// then work through. An unknown recipe still gets a row, with quality 1 and an empty name, so that
// list and records stay the same length.
void ManuFactoryLayer::initProView() {
    if (!producing_) return;
    producing_->removeAllItems();
    for (std::size_t i = 0; i < itemInfoData_.size(); ++i) {
        Record& r = itemInfoData_[i];
        const auto* made = madeRow(r.itemId);
        const auto* item = made ? tableRows<ItemConfigRow>().of(itemRow(made->productItemId)) : nullptr;
        if (!item) engine::log().warn("ManuFactoryLayer: no product for recipe {}", r.itemId);
        const std::int64_t quality = item ? item->iconbg : 1;
        const std::string name = item ? item->name : std::string();
        r.row = JobRow::make(item ? item->icon : std::string(),
                             std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")),
                             fmt::format("{}*{}", name, r.itemCount), std::nullopt);
        // The records are in end-time order, so index 0 is the job that ends first. The later ones
        // start with the waiting text, which the countdown leaves in place until their job has
        // started.
        if (i > 0) r.row.time->setString(TT(txt::production::Waiting3).text());
        producing_->pushBackCustomItem(r.row.root);
    }
    showEmptyQueueHint(*producing_);
    setViewBtnTag();
}

// Binds the buttons to the current 1-based positions, so it must run after each change of the
// records. If the first of three jobs goes, the row that passed 2 has to pass 1, or its tap would
// reach its neighbour. Records without a row are skipped.
void ManuFactoryLayer::setViewBtnTag() {
    for (std::size_t i = 0; i < itemInfoData_.size(); ++i) {
        auto& row = itemInfoData_[i].row;
        if (!row.root) continue;
        const int k = static_cast<int>(i) + 1;
        row.onTaps([this, k] { tapSpeed(k); }, [this, k] { tapCancel(k); });
    }
}

// Asks the player's model and not itemInfoData_, whose records are copies and may have had their
// end zeroed. An entry whose start and end are both 0 does not count as a job.
bool ManuFactoryLayer::jobStillQueued(int itemId, int count, std::int64_t start) const {
    const auto& c = Player::instance().charInfo;
    if (!c) return false;
    for (const auto& e : c->itemsinbuild().itemsinbuild())
        if (e.itemmadeid() == itemId && e.count() == count && e.starttime() == start && (e.starttime() || e.endtime()))
            return true;
    return false;
}

// The confirm acts on the job the row showed at the tap, and only while that job is still queued.
void ManuFactoryLayer::tapCancel(int k) {
    if (k < 1 || k > static_cast<int>(itemInfoData_.size())) return;
    index_ = k;
    const Record& r = itemInfoData_[static_cast<std::size_t>(k - 1)];
    // Copied out of the record, because an event can rebuild or shrink the vector while the box is
    // open and leave the reference r dangling.
    const int itemId = r.itemId, count = r.itemCount;
    const std::int64_t start = r.startTime;
    MessageBox::Params params;
    params.str = Value(txt::buildings::GiveUpJobCost.id());
    params.btnVisible = true;
    std::weak_ptr<engine::Node> weak = shared_from_this();
    // The screen may be gone and the job may have finished by the time the player confirms, so
    // both are checked before the request is sent. The row itself is removed by the cancel event.
    params.sureCall = [this, weak, itemId, count, start] {
        if (!weak.lock()) return;
        if (!jobStillQueued(itemId, count, start)) {
            LayerManager::createNotice({TT(txt::production::JobCannotSpedUp), "word", shared_from_this()});
            return;
        }
        LayerManager::showLoading();
        ProtoBuilder::sendC2SCancelItemBuild(itemId, start);
    };
    addChild(MessageBox::create(std::move(params)), 10);
}

void ManuFactoryLayer::tapSpeed(int k) {
    if (k < 1 || k > static_cast<int>(itemInfoData_.size())) return;
    index_ = k;
    const Record& r = itemInfoData_[static_cast<std::size_t>(k - 1)];
    const int itemId = r.itemId, count = r.itemCount;
    const std::int64_t start = r.startTime;
    // The price is fixed at the tap; the stored end may have been zeroed by the countdown.
    std::int64_t end = r.endTime;
    if (const auto& c = Player::instance().charInfo)
        for (const auto& e : c->itemsinbuild().itemsinbuild())
            if (e.itemmadeid() == itemId && e.count() == count && e.starttime() == start) end = e.endtime();
    // The end is in milliseconds and the server clock in seconds, hence the division: an end of
    // 90000 at clock 60 prices 30 remaining seconds.
    const int price = production::itemSpeedupPrice(end / 1000 - Player::instance().getServerTime());
    MessageBox::Params params;
    params.str = Value(TF(txt::dialogs::SpendGoldFinishProduction, {price}).text());
    params.btnVisible = true;
    std::weak_ptr<engine::Node> weak = shared_from_this();
    params.sureCall = [this, weak, itemId, count, start, price] {
        if (!weak.lock()) return;
        // The gold is compared at the confirm, not at the tap, since it can change while the box
        // is open. The captured price is used, so the player is held to the amount that was shown.
        if (PlayerRules::getGold(Player::instance()) < price) {
            LayerManager::createModal("GoldNotEnoughLayer");
            return;
        }
        if (!jobStillQueued(itemId, count, start)) {
            LayerManager::createNotice({TT(txt::production::JobCannotSpedUp), "word", shared_from_this()});
            return;
        }
        LayerManager::showLoading();
        ProtoBuilder::sendC2SSpeedUpItemBuild(itemId, start);
    };
    addChild(MessageBox::create(std::move(params)), 10);
}

void ManuFactoryLayer::updateProTankTimes() {
    const std::int64_t now = Player::instance().getServerTime();
    // countDown receives endTime by reference and sets it to 0 when the time is up, which stops
    // that row. The record itself stays until a finish or cancel event removes it.
    for (Record& r : itemInfoData_) r.row.countDown(r.startTime, r.endTime, r.firstTime, now);
}

// Looks the job up by recipe, count and start. The end is left out because the countdown may have
// zeroed it. An unknown job changes nothing, so an event for a job that is already gone does no
// harm.
void ManuFactoryLayer::removeRecord(int itemId, int count, std::int64_t start) {
    const auto it = std::find_if(itemInfoData_.begin(), itemInfoData_.end(), [&](const Record& r) {
        return r.itemId == itemId && r.itemCount == count && r.startTime == start;
    });
    if (it == itemInfoData_.end()) return;
    // The row must leave the list before the erase, as the record is what holds the pointers to
    // it.
    if (producing_) it->row.takeOff(*producing_);
    itemInfoData_.erase(it);
}

// ---- events ----

void ManuFactoryLayer::onEnter() {
    // The production mode has no upgrade controls: the building events change nothing on it.
    if (production()) FullScreenPageBase::onEnter();
    else UpgradePage::onEnter();
    // Subscribed in both modes; the handlers test production() themselves. onExit clears them, so
    // entering again does not make a handler run twice for one event.
    events_.on(svr::S2C_BUFFITEM_CREATE_STARTED, &ManuFactoryLayer::onStarted, this);
    events_.on(svr::S2C_BUFFITEM_CREATE_FINISHED, &ManuFactoryLayer::onFinished, this);
    events_.on(svr::S2C_BUFFITEM_CREATE_CANCELED, &ManuFactoryLayer::onCanceled, this);
    events_.on(svr::S2C_BUFFITEM_CREATE_TIME_CHANGED, &ManuFactoryLayer::onTimeChanged, this);
}

void ManuFactoryLayer::onExit() {
    events_.clear();
    if (production()) FullScreenPageBase::onExit();
    else UpgradePage::onExit();
}

// The loading cover goes before the mode test, so it is lifted at level 0 too. Clearing the
// records first means no old row is carried over before the whole queue view is rebuilt.
void ManuFactoryLayer::onStarted(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    if (!production()) return;
    switchToPage(3);
    itemInfoData_.clear();
    initProInfo();
    initProView();
}

// Arguments: recipe id, count, start ms, end ms.
void ManuFactoryLayer::onFinished(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    if (!production()) return;
    LayerManager::createNotice(
        {TT(txt::production::ProductionFinished), "word", getParent() ? getParent()->shared_from_this() : nullptr});
    playSoundByName("unitReady");
    // Shorter argument lists name no job, so nothing is removed. Otherwise the positions have
    // shifted, and the buttons are bound again right after.
    if (a.size() >= 3) removeRecord(static_cast<int>(a[0].asInt()), static_cast<int>(a[1].asInt()), a[2].asInt());
    setViewBtnTag();
    // The finished product changes the owned amounts, so the recipe records are read again first
    // and their rows rebuilt from them.
    getManuViewInfo();
    initManuView();
}

// Removes the job like a finish does, but leaves the recipe list alone: its rows show owned
// products, and a cancelled job has made none.
void ManuFactoryLayer::onCanceled(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    if (!production()) return;
    if (a.size() >= 3) removeRecord(static_cast<int>(a[0].asInt()), static_cast<int>(a[1].asInt()), a[2].asInt());
    setViewBtnTag();
}

// The rows stay (their names too); the rebuilt records are bound to them in order.
void ManuFactoryLayer::onTimeChanged(EventDispatcher&, const EventDispatcher::Args&) {
    if (!production()) return;
    // Reads the new times from the model, so a record whose end had been zeroed counts again if
    // its job now ends later. The sort may also change which job stands at a position.
    initProInfo();
    setViewBtnTag();
}

}  // namespace korvane
