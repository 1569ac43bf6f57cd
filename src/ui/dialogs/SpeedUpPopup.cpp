/*
 * Shows one running job (building upgrade, tank production, research or march) and the items and
 * gold that can shorten it. The constructor stores kind and target, then fills the title, icon and
 * item rows; onEnter subscribes to server events and starts the periodic refresh that redraws time
 * and bar. Taps send requests to the server and change no job here; the results come back as
 * events, which animate the countdown, rebuild the rows or close the dialog. The job is looked up
 * again in Player by kind_ and target_ at each step, because it can end while a question is open.
 * Job times are in milliseconds, while server time and the free time are in seconds.
 */
#include "src/ui/dialogs/SpeedUpPopup.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/CustomSTR.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/ProtoBuilder.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/net/requests/ItemRequests.h"
#include "src/net/requests/TroopRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/Popup02.h"

namespace korvane {

namespace speedup {

std::int64_t timeOfGold(double seconds) { return UtilTools::timeOfGold(seconds); }

// A remaining time equal to the free time is already free. Beyond it, `full` prices the whole
// remainder and `price` the part above the free time: 900 s left with 300 s free gives full 15 and
// price 10.
BuildingPrice buildingPrice(double remaining, double freeTime) {
    const double paid = remaining - freeTime;
    if (paid <= 0) return {true, 0, 0};
    return {false, timeOfGold(remaining), timeOfGold(paid)};
}

// The two hold and two attack pictures depend on status, and an outgoing march gets the gold
// attack icon only if both coordinates match SuperCastlePos. CastleCollecting returns the caller's
// icon, so the picture already shown stays.
std::string troopIcon(int status, int targetX, int targetY, const std::string& current) {
    using namespace mdl::TroopStatus;
    switch (status) {
        case OnWay2Target:
            return targetX == UtilTools::SuperCastlePos.x && targetY == UtilTools::SuperCastlePos.y
                       ? "l_attack_gold.png"
                       : "l_attack.png";
        case CollectingResource:
        case CollectFull: return "l_hold.png";
        case OnWayBackBase: return "l_back.png";
        case OnHoldInNodeWait4Battle: return "l_hold_gold.png";
        case CastleCollecting: return current;
        default: return "l_attack.png";
    }
}

// For marches prop2 is a fraction, so 0.5 becomes "50" and "%". For the other kinds it is minutes:
// 45 gives "45" and "M", 480 gives "8" and "H", and 90 is rounded down to "1" and "H".
std::pair<std::string, std::string> badge(int kind, double prop2) {
    if (kind == mdl::SpeedupType::Troop) return {std::to_string(static_cast<long long>(std::floor(prop2 * 100))), "%"};
    if (prop2 < 60) return {std::to_string(static_cast<long long>(prop2)), "M"};
    return {std::to_string(static_cast<long long>(std::floor(prop2 / 60))), "H"};
}

// The three values must share one unit; refresh() passes milliseconds for most jobs and seconds
// for marches. With start 100, end 300 and now 150 the result is 0.25.
float progress(double now, double start, double end) {
    // A job without length would divide by zero, so it counts as empty before its end and full
    // from then on.
    if (end <= start) return now >= end ? 1.f : 0.f;
    return static_cast<float>(std::clamp((now - start) / (end - start), 0.0, 1.0));
}

}  // namespace speedup

namespace {

using namespace ProtoBuilder;

using engine::Value;

// The result can be null for an item that has no shop row, so callers test it before reading price
// or refId.
const ShopConfigRow* shopRow(int itemId) { return tableRows<ShopConfigRow>().byKey(std::int64_t{itemId}); }

// The cast drops any fraction, which suits ids, sort keys and quality. A field that may be
// fractional, such as prop2, is read through real().
std::int64_t num(const nlohmann::json& row, const char* field) {
    return static_cast<std::int64_t>(UtilTools::rowNumber(row, field));
}

double real(const nlohmann::json& row, const char* field) { return UtilTools::rowNumber(row, field); }

// A null row, a missing field and a field that is not a string all give an empty text, so a gap in
// the item table does not throw here.
std::string str(const nlohmann::json* row, const char* field) {
    if (!row) return {};
    const auto it = row->find(field);
    return it != row->end() && it->is_string() ? it->get<std::string>() : std::string();
}

using viewnodes::setText;

// A null node, or one that is not an ImageView, is skipped, so a layout lacking the picture still
// works.
void setImage(const engine::NodePtr& node, const std::string& frame) {
    if (auto image = std::dynamic_pointer_cast<engine::ui::ImageView>(node))
        image->loadTexture(frame, engine::ui::ImageSource::Frame);
}

using viewnodes::under;

// Shrinks a node that is too wide and sets others back to scale 1. The content width does not
// include the scale, so repeated calls give the same result: width 330 with a limit of 220 always
// gives 2/3.
void fitWidth(const engine::NodePtr& node, float most) {
    if (!node) return;
    const float w = node->getContentSize().width;
    node->setScale(w > most ? most / w : 1.f);
}

// Resource nodes are named by type, a player base by the name the troop carries, and empire
// buildings by their row in the castle table.
std::string targetName(const proto::MovingTroopProto& t) {
    using namespace mdl::MapNodeType;
    switch (t.targettype()) {
        case IronMine: return TT(txt::things::IronMine).text();
        case CopperMine: return TT(txt::things::CopperMine).text();
        case OilMine: return TT(txt::things::OilWell).text();
        case SiMine: return TT(txt::things::SiliconMine).text();
        case DiamondMine: return TT(txt::things::DiamondMine).text();
        case PlayerBase: return t.targetname();
        case EmpireMainBldg:
        case EmpireBuff1Bldg:
        case EmpireBuff2Bldg:
        case EmpireBuff3Bldg:
            // Castle rows are keyed by x * 1000 + y, so target (12, 34) looks up 12034. The keys
            // stay distinct as long as y is within 0..999.
            if (const auto* castle = tableRows<CastleConfigRow>().byKey(std::int64_t{t.targetx()} * 1000 + t.targety()))
                return castle->castleName;
            return {};
        default: return TT(txt::dialogs::UnknownTarget).text();
    }
}

}  // namespace

// Built on the first call and shared by all dialogs. It is returned as a mutable reference, so a
// replaced function takes effect at the next read; the default ones ask Player at the time of the
// call.
SpeedUpPopup::Model& SpeedUpPopup::model() {
    static Model m{
        [] { return PlayerRules::getGold(Player::instance()); },
        [] { return static_cast<std::int64_t>(PlayerRules::getFreeSpeedupTime(Player::instance())); },
        [](int itemId) { return static_cast<std::int64_t>(PlayerRules::getItemNum(Player::instance(), itemId)); },
        [] { return static_cast<double>(Player::instance().getServerTime()); },
    };
    return m;
}

namespace {
// Accepts a list of two or more values, where extra ones are ignored, or a record. Any other shape
// leaves both values null, which fails the integer test below and throws before the view is built.
std::pair<int, std::int64_t> argsOf(const Value& args) {
    Value kind, id;
    if (args.isList() && args.asList().size() >= 2) {
        kind = args.asList()[0];
        id = args.asList()[1];
    } else if (args.isRecord()) {
        kind = args["kind"];
        id = args["id"];
    }
    if (!kind.isInteger() || !id.isInteger())
        throw std::invalid_argument("params is invalid in the window popup02 ctor");
    return {static_cast<int>(kind.asInt()), id.asInt()};
}
}  // namespace

// The arguments are parsed twice because a delegating constructor has no place for a local; argsOf
// has no side effects, so both results agree.
SpeedUpPopup::SpeedUpPopup(const Value& args) : SpeedUpPopup(argsOf(args).first, argsOf(args).second) {}

SpeedUpPopup::SpeedUpPopup(int kind, std::int64_t target) : ViewBase("Popup02.csb"), kind_(kind), target_(target) {
    onTap(nodes::Popup02::btnClose, &SpeedUpPopup::closeSelf);  // before the layout's nodes move to the view
    onTap(nodes::Popup02::btnUseCoin, &SpeedUpPopup::useCoin);
    adoptResourceChildren();
    // The layout's first list entry serves as the pattern for item rows. It is kept in
    // rowTemplate_ before the list is emptied, and initWithSpeedupType() clones it for each item.
    if (auto list = child<engine::ui::ListView>(nodes::Popup02::list); list && !list->getItems().empty()) {
        rowTemplate_ = list->getItems().front();
        list->removeAllItems();
    }
    setText(child(nodes::Popup02::btnUseCoin), TT(txt::dialogs::Finish).text());
    // The rows must exist and have their texts before TypesettingLayer() measures them, so these
    // two calls keep this order, here and in onTroopStatus().
    initWithSpeedupType();
    TypesettingLayer();
}

SpeedUpPopup::~SpeedUpPopup() = default;

// Can run again on an open dialog: it starts from empty items and an empty list, so rows do not
// pile up. What target_ means depends on the kind: a building instance id, a production's start
// time, a tech id or a troop id.
void SpeedUpPopup::initWithSpeedupType() {
    items_.clear();
    for (auto& row : GConfig::getSpeedupItemsConfig())
        if (num(row, "prop1") == kind_) items_.push_back(std::move(row));
    // The stable sort keeps items with equal bagArrange in the order of the config.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return num(a, "bagArrange") < num(b, "bagArrange"); });
    auto list = child<engine::ui::ListView>(nodes::Popup02::list);
    if (list) list->removeAllItems();
    auto& player = Player::instance();
    bool found = true;
    if (kind_ == mdl::SpeedupType::Building) {
        const auto* b = player.findBuildingWithInstId(static_cast<int>(target_));
        const auto* row = b ? tableRows<BuildingConfigRow>().byKey(std::int64_t{b->id()}) : nullptr;
        setText(child(nodes::Popup02::labWinTitle), TT(txt::dialogs::SpeedUpConstruction).text());
        if (b)
            setText(child(nodes::Popup02::labTitle),
                    fmt::format("{} Lv.{}", row ? row->name : std::string(), b->level()));
        if (auto icon = child(nodes::Popup02::imgIcon); icon && row) {
            setImage(icon, row->icon);
            const float h = icon->getContentSize().height;
            // Building icons differ in size and are scaled to 75 units high: a height of 150 gives
            // 0.5. The test above avoids dividing by zero for an icon without a size.
            if (h > 0) icon->setScale(75 / h);
        }
        found = b != nullptr;
    } else if (kind_ == mdl::SpeedupType::Plane) {
        // A production has no id of its own here; its start time identifies it, as it does in the
        // finish events and in both gold requests.
        const auto* job = player.findBuildingTanksWithStartTime(target_);
        found = job != nullptr;
        setText(child(nodes::Popup02::labWinTitle), TT(txt::dialogs::SpeedUpProduction).text());
        if (job) {
            const auto* row = tableRows<TankPropertyConfigRow>().byKey(std::int64_t{job->tankinfo().id()});
            setText(child(nodes::Popup02::labTitle),
                    fmt::format("{}X{}", row ? row->name : std::string(), job->tankinfo().count()));
            setImage(child(nodes::Popup02::imgIcon), row ? row->icon : std::string());
        }
    } else if (kind_ == mdl::SpeedupType::Tech) {
        const auto* tech = player.findTechWithId(static_cast<int>(target_));
        found = tech != nullptr;
        setText(child(nodes::Popup02::labWinTitle), TT(txt::dialogs::SpeedUpResearch).text());
        if (tech) {
            const auto* row = tableRows<TechConfigRow>().byKey(std::int64_t{tech->id()});
            setText(child(nodes::Popup02::labTitle), row ? row->name : std::string());
            setImage(child(nodes::Popup02::imgIcon), row ? row->icon : std::string());
        }
    } else if (kind_ == mdl::SpeedupType::Troop) {
        const auto* troop = player.findMovingTroopWithId(target_);
        found = troop != nullptr;
        setText(child(nodes::Popup02::labWinTitle), TT(txt::dialogs::SpeedUpMarch).text());
        if (troop) {
            setText(child(nodes::Popup02::labTitle),
                    fmt::format("{}({},{})", targetName(*troop), troop->targetx(), troop->targety()));
            // The last icon is handed back in, so a march that changes to CastleCollecting keeps
            // its picture when this method runs again.
            troopIcon_ = speedup::troopIcon(troop->status(), troop->targetx(), troop->targety(), troopIcon_);
            setImage(child(nodes::Popup02::imgIcon), troopIcon_);
        }
    } else {
        found = false;
    }
    // Without a job there is nothing to speed up. Clearing items_ leaves the list empty and also
    // makes useItem() reject any index.
    if (!found) {
        items_.clear();
        return;
    }
    if (!list || !rowTemplate_) return;
    for (const auto& item : items_) {
        auto row = rowTemplate_->clone();
        fillRow(row, item);
        list->pushBackCustomItem(std::dynamic_pointer_cast<engine::ui::Widget>(row));
    }
}

// `item` must be an element of items_ itself, not a copy, because its index is worked out from its
// address further down.
void SpeedUpPopup::fillRow(const engine::NodePtr& row, const nlohmann::json& item) {
    const int itemId = static_cast<int>(num(item, "Id"));
    const auto quality = num(item, "iconbg");
    if (auto frame = UtilTools::ItemBg(quality)) setImage(under(row, nodes::Popup02::iconOutline), std::string(*frame));
    setImage(under(row, nodes::Popup02::imgIcon), str(&item, "icon"));
    setText(under(row, nodes::Popup02::labName), str(&item, "name"));
    // The wrap width of the description depends on the kind. Research pairs the widest one with a
    // smaller font.
    const float width = kind_ == mdl::SpeedupType::Tech ? 330.f : kind_ == mdl::SpeedupType::Troop ? 280.f : 300.f;
    auto summary = under<engine::ui::Text>(row, nodes::Popup02::labSummary);
    if (summary) {
        if (kind_ == mdl::SpeedupType::Tech) summary->setFontSize(16);
        summary->setString(stringAutoWrap(str(&item, "desc"), width));
    }
    const auto* shop = shopRow(itemId);
    setText(under(row, nodes::Popup02::labPrice), std::to_string(shop ? shop->price : 0));
    setText(under(row, nodes::Popup02::text1), TT(txt::dialogs::Owned).text());
    // The tag is how onItemCount() finds the rows of an item when its count changes.
    row->setTag(itemId);
    showRowCount(row, itemId);
    const auto [value, unit] = speedup::badge(kind_, real(item, "prop2"));
    if (auto icon = under(row, nodes::Popup02::imgIcon))
        UtilTools::createSpecsNode(value + unit, UtilTools::TankQuality(quality).value_or(CLR::WHITE), icon);
    // The tap handler keeps an index instead of a reference. It matches items_ because a rebuild
    // replaces the items and the rows together.
    const std::size_t index = static_cast<std::size_t>(&item - items_.data());
    if (auto buy = under<engine::ui::Button>(row, nodes::Popup02::btnBuy)) {
        buy->setTouchEnabled(true);
        korvane::onTap(*buy, [this, index] { useItem(index); });
    }
}

// Used when a row is built and again on count changes, so the number and the button's wording stay
// in step: with none owned, the button offers to buy and use.
void SpeedUpPopup::showRowCount(const engine::NodePtr& row, int itemId) {
    const auto owned = model().itemNum(itemId);
    setText(under(row, nodes::Popup02::labNum), std::to_string(owned));
    setText(under(row, nodes::Popup02::btnBuy), TT(owned > 0 ? txt::dialogs::Use : txt::dialogs::BuyUse).text());
}

void SpeedUpPopup::TypesettingLayer() {
    fitWidth(child(nodes::Popup02::labWinTitle), 220);
    auto list = child<engine::ui::ListView>(nodes::Popup02::list);
    if (!list) return;
    for (const auto& row : list->getItems()) {
        fitWidth(under(row, nodes::Popup02::labName), 215);
        auto label = under(row, nodes::Popup02::text1), count = under(row, nodes::Popup02::labNum);
        if (label && count) {
            // Finds the label's right edge whatever its anchor. At x 100 with anchor 0.5, width 60
            // and scale 1 the edge is 130, and the count starts at 140. The count's anchor is
            // moved to its left side so that longer numbers grow to the right.
            const float right = label->getPosition().x +
                                (1 - label->getAnchorPoint().x) * label->getContentSize().width * label->getScaleX();
            count->setAnchorPoint({0, count->getAnchorPoint().y});
            count->setPositionX(right + 10);
        }
    }
}

void SpeedUpPopup::onEnter() {
    ViewBase::onEnter();
    listen(true);
    // Fills in time and bar at once; otherwise the layout's own contents would show until the
    // first timer tick, kRefresh seconds later.
    refresh();
    schedule([this](float) { refresh(); }, "refresh", kRefresh);
}

void SpeedUpPopup::onExit() {
    // The handlers hold a plain `this`, so they are dropped when the dialog leaves the scene and
    // must not outlive it.
    listen(false);
    ViewBase::onExit();
}

// Switching off clears every subscription in events_. Finish events close the dialog only when
// both the kind and the target match, since they also arrive for other jobs.
void SpeedUpPopup::listen(bool on) {
    if (!on) return events_.clear();
    const auto token = [](int event) { return "Popup02." + std::to_string(event); };
    // A handler may close the dialog: it is held until the handler returns.
    const auto closeIf = [this](bool done) {
        auto self = shared_from_this();
        if (done) closeSelf();
    };
    auto& e = events_;
    e.on<svr::S2C_BUILDING_UPGRADE_FINISHED>(
        token(svr::S2C_BUILDING_UPGRADE_FINISHED),
        [this, closeIf](std::int64_t building) { closeIf(kind_ == mdl::SpeedupType::Building && building == target_); },
        this);
    // Shared by the upgrade and create events. The first three numbers are ignored, as the start
    // time is enough to recognise the job.
    const auto tankJobDone = [this, closeIf](int, int, int, std::int64_t start) {
        closeIf(kind_ == mdl::SpeedupType::Plane && start == target_);
    };
    e.on<svr::S2C_TANK_UPGRADE_FINISHED>(token(svr::S2C_TANK_UPGRADE_FINISHED), tankJobDone, this);
    e.on<svr::S2C_TANK_CREATE_FINISHED>(token(svr::S2C_TANK_CREATE_FINISHED), tankJobDone, this);
    e.on<svr::S2C_TECH_UPGRADE_FINISHED>(
        token(svr::S2C_TECH_UPGRADE_FINISHED),
        [this, closeIf](int tech) { closeIf(kind_ == mdl::SpeedupType::Tech && tech == target_); }, this);
    e.on<svr::S2C_ITEM_NUM_CHANGE>(&SpeedUpPopup::onItemCount, this);
    e.on<svr::S2C_SPEEDUP_SUCCEEDED>(&SpeedUpPopup::onSpeedup, this);
    e.on<svr::S2C_TROOP_STATUS_CHANGED>(&SpeedUpPopup::onTroopStatus, this);
}

std::optional<double> SpeedUpPopup::troopEnd() const {
    const auto* troop = Player::instance().findMovingTroopWithId(target_);
    if (!troop) return std::nullopt;
    return std::ceil(static_cast<double>(troop->endtime()) / 1000);
}

// Called by the timer and from onEnter(). A missing building, production or research leaves the
// display as it is, and the finish events do the closing; a missing march closes the dialog here.
void SpeedUpPopup::refresh() {
    auto& player = Player::instance();
    const double now = model().serverTime();
    // `start` and `end` are in milliseconds and `now` in seconds. With now 1000 and end 1600000,
    // 600 s remain.
    auto show = [&](double start, double end, bool freeRule) {
        const double remaining = end / 1000 - now;
        if (!animating_) setText(child(nodes::Popup02::labTime), UtilTools::formatTime(remaining));
        // Held to 0..1: a job past its end (the server's answer not yet in) keeps a full bar.
        if (auto bar = child(nodes::Popup02::imgBar)) bar->setScaleX(speedup::progress(now * 1000, start, end));
        // freeTitle_ makes this a one-time switch: once a building comes within the free time, the
        // button reads "free" and is not set again on later ticks.
        if (freeRule && !freeTitle_ && remaining <= static_cast<double>(model().freeSpeedupTime())) {
            freeTitle_ = true;
            setText(child(nodes::Popup02::btnUseCoin), TT(txt::dialogs::Free).text());
        }
    };
    if (kind_ == mdl::SpeedupType::Building) {
        if (const auto* b = player.findBuildingWithInstId(static_cast<int>(target_)))
            show(static_cast<double>(b->upgradestarttime()), static_cast<double>(b->upgradeendtime()), true);
    } else if (kind_ == mdl::SpeedupType::Plane) {
        if (const auto* job = player.findBuildingTanksWithStartTime(target_))
            show(static_cast<double>(job->starttime()), static_cast<double>(job->endtime()), false);
    } else if (kind_ == mdl::SpeedupType::Tech) {
        if (const auto* tech = player.findTechWithId(static_cast<int>(target_)))
            show(static_cast<double>(tech->upgradestarttime()), static_cast<double>(tech->upgradeendtime()), false);
    } else if (kind_ == mdl::SpeedupType::Troop) {
        const auto* troop = player.findMovingTroopWithId(target_);
        if (!troop) {
            closeSelf();
            return;
        }
        // During the countdown animation both the label and the bar of a march stand still. For
        // the other kinds only the label waits and the bar keeps moving.
        if (animating_) return;
        const double end = std::ceil(static_cast<double>(troop->endtime()) / 1000);
        // The length uses both times rounded down, while the end itself is rounded up. Start 10400
        // and end 70600 give a length of 60 and an end of 71, so the bar runs from 11 to 71.
        const double march = std::floor(static_cast<double>(troop->endtime()) / 1000) -
                             std::floor(static_cast<double>(troop->starttime()) / 1000);
        setText(child(nodes::Popup02::labTime), UtilTools::formatTime(end - now));
        if (auto bar = child(nodes::Popup02::imgBar)) bar->setScaleX(speedup::progress(now, end - march, end));
    }
}

// With `own` the box becomes a child of this dialog, above its content. Otherwise LayerManager
// opens it as a separate modal, and if that yields no MessageBox, `onSure` is dropped and nothing
// is sent.
void SpeedUpPopup::confirm(Value text, std::function<void()> onSure, bool own) {
    MessageBox::Params p;
    p.btnVisible = true;
    if (own) {
        p.str = std::move(text);
        auto box = MessageBox::create(std::move(p));
        box->setSureCall(std::move(onSure));
        addChild(box, 10);
    } else if (auto box = std::dynamic_pointer_cast<MessageBox>(
                   LayerManager::createModal("Popup11", Value::record({{"str", text}, {"btnVisible", true}})))) {
        box->setSureCall(std::move(onSure));
    }
}

// This dialog is passed along with the notice, unless `onView` is true, in which case null is
// passed.
void SpeedUpPopup::notice(int textId, bool onView) {
    LayerManager::createNotice(LayerManager::Notice(TT(textId), "word", onView ? nullptr : shared_from_this()));
}

void SpeedUpPopup::goldNotEnough() { LayerManager::createModal("GoldNotEnoughLayer", Value::record({})); }

void SpeedUpPopup::closeSelf() {
    // Removal from the parent may release the last owner, so this reference keeps the object alive
    // until the call returns.
    auto self = shared_from_this();
    removeFromParent();
}

// The server time is read once here and passed on for the quoted price. The confirmation callbacks
// of the timed jobs read it afresh.
void SpeedUpPopup::useCoin() {
    const double now = model().serverTime();
    if (kind_ == mdl::SpeedupType::Building) useCoinOnBuilding(now);
    else if (kind_ == mdl::SpeedupType::Plane) useCoinOnProduction(now);
    else if (kind_ == mdl::SpeedupType::Tech) useCoinOnResearch(now);
    else if (kind_ == mdl::SpeedupType::Troop) useCoinOnMarch();
}

void SpeedUpPopup::useCoinOnBuilding(double now) {
    auto& player = Player::instance();
    const auto* b = player.findBuildingWithInstId(static_cast<int>(target_));
    if (!b) return;
    const auto price = speedup::buildingPrice(static_cast<double>(b->upgradeendtime()) / 1000 - now,
                                              static_cast<double>(model().freeSpeedupTime()));
    // Within the free time there is no question and no gold check; the request goes out at once.
    if (price.free) {
        LayerManager::showLoading();
        sendC2SSpeedUpUpgradeBuilding(static_cast<int>(target_));
        closeSelf();
        return;
    }
    const auto& info = player.charInfo;
    const int vip = info ? info->vip().level() : 0;
    // The values go in as full price, reduced price and VIP level, with gray, green and red as the
    // colours in that order. The full price is the one struck through.
    auto rich = _STR(TT(txt::rich::FinishNowWithVipDiscount)).format({price.full, price.price, vip});
    rich.formatColor({CLR::GRAY, CLR::GREEN, CLR::RED}).formatDeleteLine({true}).formatOutline({true});
    MessageBox::Params p;
    p.btnVisible = true;
    // `str` stays null, which makes the box show this rich text instead.
    p.entry = TextEntry(rich.items());
    auto box = MessageBox::create(std::move(p));
    box->setSureCall([this] {
        auto& pl = Player::instance();
        const auto* bd = pl.findBuildingWithInstId(static_cast<int>(target_));
        // The building is fetched again because the upgrade may have ended while the box was open.
        // Both times at zero mean that no upgrade is running.
        if (!bd || (bd->upgradeendtime() == 0 && bd->upgradestarttime() == 0)) {
            notice(txt::dialogs::BuildingNotUpgrading);
            return;
        }
        // The price is worked out anew at the tap, since it falls as time passes. If the job has
        // meanwhile come within the free time, the price is 0.
        const auto again = speedup::buildingPrice(
            static_cast<double>(bd->upgradeendtime()) / 1000 - model().serverTime(),
            static_cast<double>(model().freeSpeedupTime()));
        if (model().gold() < again.price) {
            goldNotEnough();
            return;
        }
        LayerManager::showLoading();
        sendC2SSpeedUpUpgradeBuilding(static_cast<int>(target_));
        closeSelf();
    });
    addChild(box, 10);
}

void SpeedUpPopup::useCoinOnProduction(double now) {
    auto& player = Player::instance();
    const auto* job = player.findBuildingTanksWithStartTime(target_);
    if (!job) {
        notice(txt::dialogs::ProductionAlreadyFinished);
        return;
    }
    const auto price = speedup::timeOfGold(static_cast<double>(job->endtime()) / 1000 - now);
    confirm(Value(TF(txt::dialogs::SpendGoldFinishProduction, {price}).text()), [this] {
        // The callback captures only `this` and looks the job up again; the pointer found before
        // the question could be stale by the time of the tap.
        const auto* j = Player::instance().findBuildingTanksWithStartTime(target_);
        if (!j) {
            notice(txt::dialogs::ProductionAlreadyFinished);
            return;
        }
        if (model().gold() < speedup::timeOfGold(static_cast<double>(j->endtime()) / 1000 - model().serverTime())) {
            goldNotEnough();
            return;
        }
        LayerManager::showLoading();
        const auto& t = j->tankinfo();
        // The same production list holds upgrades and new tanks, and isupgrade decides which
        // request fits. Both carry the factory and the start time.
        if (j->isupgrade() == 1) sendC2SSpeedUpUpgradeTank(t.id(), t.count(), j->factoryinstid(), j->starttime());
        else sendC2SSpeedUpCreateTank(t.id(), t.count(), j->factoryinstid(), j->starttime());
        closeSelf();
    });
}

void SpeedUpPopup::useCoinOnResearch(double now) {
    auto& player = Player::instance();
    const auto* tech = player.findTechWithId(static_cast<int>(target_));
    if (!tech) {
        notice(txt::dialogs::ResearchAlreadyFinished);
        return;
    }
    const auto price = speedup::timeOfGold(static_cast<double>(tech->upgradeendtime()) / 1000 - now);
    confirm(Value(TF(txt::dialogs::SpendGoldFinishResearch, {price}).text()), [this] {
        const auto* t = Player::instance().findTechWithId(static_cast<int>(target_));
        // Here a single zero time is enough to treat the research as finished, and a tech that is
        // still found may have no running research.
        if (!t || t->upgradestarttime() == 0 || t->upgradeendtime() == 0) {
            notice(txt::dialogs::ResearchAlreadyFinished);
            return;
        }
        if (model().gold() <
            speedup::timeOfGold(static_cast<double>(t->upgradeendtime()) / 1000 - model().serverTime())) {
            goldNotEnough();
            return;
        }
        LayerManager::showLoading();
        // The dialog stays open after this request and closes when the finish event for this tech
        // arrives.
        sendC2SSpeedUpUpgradeTech(static_cast<int>(target_));
    });
}

void SpeedUpPopup::useCoinOnMarch() {
    auto& player = Player::instance();
    const auto* troop = player.findMovingTroopWithId(target_);
    if (!troop) {
        closeSelf();
        return;
    }
    // Other kinds of march cannot be sped up with gold. The box gets a text id and no buttons, so
    // a tap closes it.
    if (troop->type() != mdl::MovingTroopType::Normal) {
        LayerManager::createModal("Popup11", Value::record({{"str", txt::dialogs::OnlyNormalMarchSped.id()}}));
        return;
    }
    const double march = std::floor(static_cast<double>(troop->endtime()) / 1000) -
                         std::floor(static_cast<double>(troop->starttime()) / 1000);
    const auto price = speedup::timeOfGold(march);
    confirm(Value(TF(txt::dialogs::SpendGoldFinishMarch, {price}).text()), [this, price] {
        if (model().gold() < price) {
            goldNotEnough();
            return;
        }
        LayerManager::showLoading();
        // The dialog stays open: onSpeedup() animates the new time, and onTroopStatus() or
        // refresh() closes it when the march is over.
        sendC2SSpeedUpTroop(target_);
    });
}

// An owned item is used at once, one per tap, without a question. With none owned, the player
// needs enough gold for the shop price and must confirm before a combined buy-and-use request is
// sent.
void SpeedUpPopup::useItem(std::size_t index) {
    if (index >= items_.size()) return;
    const auto& item = items_[index];
    const int itemId = static_cast<int>(num(item, "Id"));
    if (model().itemNum(itemId) >= 1) {
        LayerManager::showLoading();
        sendC2SUseItem(itemId, 1, target_);
        return;
    }
    const auto* shop = shopRow(itemId);
    const std::int64_t price = shop ? shop->price : 0;
    if (model().gold() < price) {
        notice(txt::dialogs::NotEnoughGold, true);
        return;
    }
    // The purchase needs two ids: the shop entry's refId and the item's own id.
    const std::int64_t refId = shop ? shop->refId : 0;
    confirm(
        Value(TF(txt::dialogs::BuyItemGoldUse, {price}).text()),
        [this, refId, itemId] {
            LayerManager::showLoading();
            sendC2SBuyAndUseItem(refId, itemId, 1, target_);
        },
        false);
}

// Updates the matching rows in place, so the list is not rebuilt and keeps its order.
void SpeedUpPopup::onItemCount(int itemId) {
    auto self = shared_from_this();
    if (auto list = child<engine::ui::ListView>(nodes::Popup02::list))
        for (const auto& row : list->getItems())
            if (row->getTag() == itemId) showRowCount(row, itemId);
}

void SpeedUpPopup::onSpeedup(int kind, std::int64_t target, std::int64_t end, std::int64_t gained) {
    auto self = shared_from_this();
    // The loading screen goes first, before the checks below, so an answer about another job
    // cannot leave it up.
    LayerManager::removeLoading();
    auto label = child(nodes::Popup02::labTime);
    if (kind != kind_ || target != target_ || !label) return;
    const double newEnd = static_cast<double>(end), change = static_cast<double>(gained);
    const double now = model().serverTime();
    // The count runs from the former remaining time to the new one. The former end is `end` minus
    // `gained`: if the new end is 600 s away and `gained` is -300000, it counts from 900 down to
    // 600.
    const double from = (newEnd - change) / 1000 - now, to = newEnd / 1000 - now;
    // While this is set, refresh() leaves the time label alone; otherwise the two would overwrite
    // each other's text.
    animating_ = true;
    // Stopping a pulse still in progress is harmless to the size, because the new sequence ends at
    // scale 1.
    label->stopAllActions();
    label->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.5f), engine::ScaleTo::create(0.2f, 1)));
    // The elapsed part must survive between ticks, and the lambda cannot change its own copies, so
    // it is held through a shared pointer.
    auto counted = std::make_shared<float>(0.f);
    label->schedule(
        [this, label, counted, from, to](float dt) {
            *counted = std::min(1.f, *counted + dt);
            // Elapsed seconds serve directly as the fraction, so the count takes one second. From
            // 900 to 600, a quarter of a second in shows 825. The cap at 1 makes the last step
            // land exactly on the new time.
            setText(label, UtilTools::formatTime(from + (to - from) * *counted));
            if (*counted >= 1.f) {
                animating_ = false;
                label->unschedule("countdown");
            }
        },
        "countdown", 0);
}

void SpeedUpPopup::onTroopStatus(const engine::ValueList& values) {
    auto self = shared_from_this();  // closing drops the dialog
    if (kind_ != mdl::SpeedupType::Troop) return;
    // Checked before the message's own troop id, so news of any troop closes the dialog once its
    // own march is gone.
    if (!Player::instance().findMovingTroopWithId(target_)) {
        closeSelf();
        return;
    }
    // The message's numbers: troop id, new status, ...
    if (values.size() < 2 || values[0].asInt() != target_) return;
    const auto status = values[1].asInt();
    using namespace mdl::TroopStatus;
    // In these states there is no march left to shorten. Any other status rebuilds title, icon and
    // rows, and the fresh rows then need their layout again.
    if (status == CollectingResource || status == OnHoldInNodeWait4Battle || status == Removed) closeSelf();
    else {
        initWithSpeedupType();
        TypesettingLayer();
    }
}

}  // namespace korvane
