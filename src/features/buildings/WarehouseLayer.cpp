/*
 * Fills a fixed list layout with the protected amount and one row for each resource, and keeps it
 * current while the screen is open. Data flows in two stages: refreshResInfo copies stock and
 * capacity from the player into rows_, then initUIMsg and showBuffInfo draw those rows together
 * with the yield bonuses, so a change of stock needs refreshResInfo first. Bonuses are fetched
 * once and handed to both drawing methods, or looked up row by row when none are handed over. A
 * timer redraws the bonus side every second, and server events bring in new stock and capacity.
 */
#include "src/features/buildings/WarehouseLayer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/WarehouseLayer.h"

namespace korvane {
namespace {

namespace BT = mdl::BuildingType;
namespace From = mdl::BuffFrom;
using engine::ui::Text;

// What sets one resource row apart. amount points to a CharInfoProto getter, so refreshResInfo can
// read the stocks in one loop through .* instead of a switch.
struct RowSpec {
    int building, buff, nameText;
    std::int64_t (proto::CharInfoProto::*amount)() const;
};
// Position i here belongs to rows_[i], to list item i + 1 and to row(i + 1), because item 0 of the
// list is the head. The iron line, at i = 1, fills list item 2, so a change of order has to be
// made in the layout as well.
constexpr RowSpec kRowSpecs[WarehouseLayer::kRows] = {
    {BT::DiamondFactory, mdl::BuffType::DiamondYieldUp, 9437, &proto::CharInfoProto::diamondres},
    {BT::IronFactory, mdl::BuffType::IronYieldUp, 9106, &proto::CharInfoProto::ironres},
    {BT::OilFactory, mdl::BuffType::OilYieldUp, 9107, &proto::CharInfoProto::oilres},
    {BT::CopperFactory, mdl::BuffType::CopperYieldUp, 9108, &proto::CharInfoProto::copperres},
    {BT::SiFactory, mdl::BuffType::SiYieldUp, 9128, &proto::CharInfoProto::sires},
};

// How a bonus origin is shown: its caption in the tapped list, and the colour shared by that list
// and the strip beside the name.
struct Source {
    int from, text;
    Rgb colour;
};
constexpr Source kSources[] = {
    {From::Vip, 9743, CLR::PURPLE},
    {From::Guild, 9744, CLR::RED},
    {From::Item, 9745, CLR::GREEN},
    {From::Tech, 9746, CLR::BLUE},
    {From::GuildTech, 9747, CLR::DARKGOLD},
    {From::Skill, 9892, CLR::WHITE},
    {From::Secretary, 9893, CLR::PINK},
    {From::EmpireMainBldg, 9748, CLR::GOLDEN},
    {From::EmpireBuff1Bldg, 9842, CLR::GOLDEN},
};
// Null for an origin kSources does not list. The tapped list then leaves the entry out, though its
// rate still counts in the yield.
const Source* sourceOf(int from) {
    for (const auto& s : kSources)
        if (s.from == from) return &s;
    return nullptr;
}

namespace warehouseNodes = nodes::WarehouseLayer;
using viewnodes::setColour;
using viewnodes::under;
// "+5%" for 0.05, in the shortest form: 0.07 gives "+7%".
std::string bonusLabel(double rateInc) { return fmt::format("+{:.14g}%", rateInc * 100); }

}  // namespace

WarehouseLayer::WarehouseLayer(const engine::Value&) : ViewBase("WarehouseLayer.csb") {
    onTap(nodes::WarehouseLayer::btnClose, [] { LayerManager::removeLayer("WarehouseLayer"); });
    onTap(nodes::WarehouseLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::WarehouseLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("WarehouseLayer");
    });
    if (auto t = child<Text>(nodes::WarehouseLayer::labTitle)) t->setString(TT(txt::things::Warehouse).text());
    auto list = child<engine::ui::ListView>(nodes::WarehouseLayer::lvWarehouse);
    // Without a list this is an empty vector. The conditional makes a temporary, and binding it to
    // a const reference keeps it alive to the end of the constructor.
    const auto& items = list ? list->getItems() : std::vector<engine::ui::WidgetPtr>{};
    // A short list is logged and not fatal: rows past its end keep a null node, which showBuffInfo
    // skips.
    if (items.size() < kRows + 1) engine::log().warn("WarehouseLayer: the list has {} of its 6 items", items.size());
    if (!items.empty()) {
        const auto& head = items[0];
        if (auto t = under<Text>(head, warehouseNodes::labName)) t->setString(TT(txt::things::Warehouse).text());
        auto tips1 = under<Text>(head, warehouseNodes::labTips_1), count = under<Text>(head, warehouseNodes::labCount),
             tips2 = under<Text>(head, warehouseNodes::labTips_2);
        if (tips1) tips1->setString(TT(txt::warehouse::ResourceUp).text());
        if (tips2) tips2->setString(TT(txt::warehouse::SafeRaids).text());
        if (tips1 && count && tips2) {
            const float width = tips1->getContentSize().width + count->getContentSize().width +
                                tips2->getContentSize().width;
            // Above a total width of 380 the closing words go below the first text by its height:
            // with tips1 at y 100 and 24 high they land at y 76. The choice is made once, and the
            // flag stops placeTipsAfterCount from moving them again.
            tipsOnSecondLine_ = width > 380;
            if (tipsOnSecondLine_)
                tips2->setPosition({tips1->getPosition().x, tips1->getPosition().y - tips1->getContentSize().height});
        }
    }
    for (int i = 0; i < kRows; ++i) {
        Row& r = rows_[i];
        r.building = kRowSpecs[i].building;
        r.buff = kRowSpecs[i].buff;
        r.nameText = kRowSpecs[i].nameText;
        if (static_cast<std::size_t>(i + 1) < items.size()) r.node = items[i + 1];
        if (auto t = under<Text>(r.node, warehouseNodes::labName)) t->setString(TT(r.nameText).text());
        if (auto t = under<Text>(r.node, warehouseNodes::labProduce)) t->setString(TT(txt::warehouse::Yield).text());
        // The bar is placed from the caption's right edge plus 4, since the caption's width
        // depends on its text. A caption at x 100, 60 wide and anchored at its middle, ends at
        // 130, which puts the bar's x at 134.
        if (auto t = under<Text>(r.node, warehouseNodes::labContent)) {
            t->setString(TT(txt::warehouse::Stock).text());
            if (auto bar = under(r.node, warehouseNodes::ImgBarBg))
                bar->setPosition({t->getPosition().x + t->getContentSize().width * (1 - t->getAnchorPoint().x) + 4,
                                  bar->getPosition().y});
        }
        if (auto w = std::dynamic_pointer_cast<engine::ui::Widget>(r.node)) {
            w->setTouchEnabled(true);
            // The lines are built from the player at the moment of the tap; breakdown_[i] merely
            // tells whether showBuffInfo found bonuses for this row.
            w->addTouchEventListener([this, i](engine::ui::Widget*, engine::ui::TouchEventType t) {
                if (t != engine::ui::TouchEventType::Ended || breakdown_[i].isNull()) return;
                playSoundByName("click");
                RichList lines{TT(txt::warehouse::YieldBonuses).text() + "\n"};
                for (const auto& e : entriesOf(rows_[i], std::nullopt).value_or(std::vector<PlayerRules::BuffEntry>{}))
                    if (const Source* s = sourceOf(e.from)) {
                        Segment line;
                        line.text = TT(s->text).text() + ":" + bonusLabel(e.rateInc) + "\n";
                        line.color = s->colour;
                        lines.push_back(std::move(line));
                    }
                if (auto box = std::dynamic_pointer_cast<MessageBox>(LayerManager::createModal("Popup11")))
                    box->setString(lines);
            });
        }
        // The namespace qualifier is needed because the inherited onTap hides the free function of
        // that name. The record's buffid carries the building type, not the row's buff.
        if (auto add = under<engine::ui::Button>(r.node, warehouseNodes::btnAdd))
            korvane::onTap(*add, [building = r.building] {
                LayerManager::createModal(
                    "UseResLayer",
                    engine::Value::record({{"buffid", engine::Value(building)},
                                           {"bufftype", engine::Value(UtilTools::resType::RESWAREHOUSE)}}));
            });
    }
    // The order matters: refreshResInfo fills amount and capacity, and initUIMsg would draw zeros
    // if it ran before.
    refreshResInfo();
    const Bonuses bonuses = getBuffsOfResourceYieldType();
    initUIMsg(bonuses);
    showBuffInfo(bonuses);
    // The tick shows bonuses that begin or run out without an event. It does not read the stock
    // again.
    schedule([this](float) { updateBuffTime(); }, "updateBuffTime", 1.0f);
}

void WarehouseLayer::onEnter() {
    ViewBase::onEnter();
    events_.on<svr::S2C_RESOURCE_CHANGED>(&WarehouseLayer::resChange, this);
    events_.on<svr::S2C_TECH_UPGRADE_FINISHED>(&WarehouseLayer::onTechUpgradeFinished, this);
}

void WarehouseLayer::onExit() {
    // The handlers are bound to this, so they are dropped before the base class leaves.
    events_.clear();
    ViewBase::onExit();
}

// Updates rows_, protected_ and the head amount; the rows' own texts stay as they are until
// initUIMsg runs. Before the player record exists the stock counts as 0.
void WarehouseLayer::refreshResInfo() {
    auto& p = Player::instance();
    for (int i = 0; i < kRows; ++i) {
        Row& r = rows_[i];
        r.amount = p.charInfo ? static_cast<double>(((*p.charInfo).*kRowSpecs[i].amount)()) : 0;
        r.capacity = PlayerRules::getAllBuildingsResourceCapacity(p, r.building);
    }
    protected_ = PlayerRules::getProtectedResourceCapacity(p);
    auto list = child<engine::ui::ListView>(nodes::WarehouseLayer::lvWarehouse);
    if (list && !list->getItems().empty())
        if (auto count = under<Text>(list->getItems()[0], warehouseNodes::labCount)) {
            // The text's width changes with its digits, so what follows it has to be placed again
            // after the text is set.
            count->setString(UtilTools::resFormat(std::floor(protected_)));
            placeTipsAfterCount();
        }
}

// The protected amount follows its words directly, and the closing words follow it on the same line.
void WarehouseLayer::placeTipsAfterCount() {
    auto list = child<engine::ui::ListView>(nodes::WarehouseLayer::lvWarehouse);
    if (!list || list->getItems().empty()) return;
    const auto& head = list->getItems()[0];
    auto tips1 = under<Text>(head, warehouseNodes::labTips_1), count = under<Text>(head, warehouseNodes::labCount),
         tips2 = under<Text>(head, warehouseNodes::labTips_2);
    if (!tips1 || !count) return;
    auto rightOf = [](const Text& t) {
        return t.getPosition().x + t.getContentSize().width * (1 - t.getAnchorPoint().x);
    };
    // The neighbour's right edge plus width times anchor puts the left edge on that spot whatever
    // the anchor is. If tips1 ends at x 120 and count is 40 wide with anchor 0.5, count goes to x
    // 140 and covers 120 to 160, and tips2 then begins at 160.
    count->setPosition(
        {rightOf(*tips1) + count->getContentSize().width * count->getAnchorPoint().x, tips1->getPosition().y});
    if (tipsOnSecondLine_ || !tips2) return;
    tips2->setPosition(
        {rightOf(*count) + tips2->getContentSize().width * tips2->getAnchorPoint().x, tips2->getPosition().y});
}

// Queries each yield type once so that a redraw can share the answers. The map has an entry for
// every type, empty where the player has no list; when all are empty the whole result is empty,
// and entriesOf then asks the player itself.
WarehouseLayer::Bonuses WarehouseLayer::getBuffsOfResourceYieldType() {
    std::map<int, PlayerRules::BuffList> out;
    bool any = false;
    for (const auto& spec : kRowSpecs) {
        auto list = PlayerRules::getBuff(Player::instance(), spec.buff);
        any = any || list.has_value();
        out[spec.buff] = std::move(list);
    }
    return any ? Bonuses(std::move(out)) : std::nullopt;
}

// A given map is final: a type missing from it, or held empty, means no bonuses, and the player is
// not asked.
PlayerRules::BuffList WarehouseLayer::entriesOf(const Row& r, const Bonuses& bonuses) const {
    if (bonuses) {
        const auto it = bonuses->find(r.buff);
        return it != bonuses->end() ? it->second : std::nullopt;
    }
    return PlayerRules::getBuff(Player::instance(), r.buff);
}

// Yield before bonuses. The first command centre counts once toward whichever resource is asked
// for, then each building of the given type is added: a command centre at 100 and two factories at
// 50 and 70 give 220. A level without a config row adds 0.
double WarehouseLayer::getResourceProduceBaseRate(int buildingType) {
    const auto& c = Player::instance().charInfo;
    if (!c) return 0;
    auto yieldOf = [](int type, int level) {
        const auto* row = tableRows<BuildingResourceConfigRow>().of(GConfig::getBuildingResourceConfig(type, level));
        return row ? static_cast<double>(row->yield) : 0.0;
    };
    double base = 0;
    for (const auto& b : c->buildings().buildings())
        if (b.id() == BT::CommandCenter) {
            base += yieldOf(BT::CommandCenter, b.level());
            break;
        }
    for (const auto& b : c->buildings().buildings())
        if (b.id() == buildingType) base += yieldOf(buildingType, b.level());
    return base;
}

// Bonuses add up instead of compounding: 0.05 and 0.1 give 1.15, and no bonus gives 1. i counts
// from 1, and at() throws for a row outside 1 to 5.
double WarehouseLayer::rate(int i) const {
    double sum = 1;
    for (const auto& e : entriesOf(rows_.at(i - 1), std::nullopt).value_or(std::vector<PlayerRules::BuffEntry>{}))
        sum += e.rateInc;
    return sum;
}

double WarehouseLayer::yieldPerHour(int i) const {
    return getResourceProduceBaseRate(rows_.at(i - 1).building) * rate(i);
}

void WarehouseLayer::initUIMsg(const Bonuses& bonuses) {
    const double protectedAmount = PlayerRules::getProtectedResourceCapacity(Player::instance());
    for (int i = 0; i < kRows; ++i) {
        const Row& r = rows_[i];
        const double full = r.capacity * UtilTools::resCapRate;
        // The protected test comes first, so it wins over Full when the protected amount exceeds
        // the capacity. With 1000 protected and room for 5000, a stock of 1000 is protected, 1001
        // is stored and 5000 is full.
        if (auto tips = under<Text>(r.node, warehouseNodes::labTips)) {
            // An amount equal to the protected amount below the capacity is protected too.
            if (r.amount < protectedAmount || (r.amount == protectedAmount && r.amount < full)) {
                tips->setString(TT(txt::warehouse::Protected).text());
                setColour(tips.get(), CLR::GREEN);
            } else if (r.amount < full) {
                tips->setString(TT(txt::warehouse::Stored).text());
                setColour(tips.get(), CLR::WHITE);
            } else {
                tips->setString(TT(txt::warehouse::Full).text());
                setColour(tips.get(), CLR::RED);
            }
        }
        auto bar = under(r.node, warehouseNodes::ImgBarBg);
        if (auto t = under<Text>(bar, warehouseNodes::labConCount))
            t->setString(UtilTools::resFormat(r.amount) + "/" + UtilTools::resFormat(std::floor(full)));
        // No capacity: full with anything held, empty without.
        const double fraction = r.capacity > 0 ? r.amount / r.capacity * UtilTools::resCapRate : (r.amount > 0 ? 1 : 0);
        // The clamp keeps the scale from 0 to 1 however large the stock is.
        if (auto fill = under(bar, warehouseNodes::imgBar))
            fill->setScaleX(static_cast<float>(std::clamp(fraction, 0.0, 1.0)));

        // The same sum as rate(), but over the bonuses handed in, so a tick need not query the
        // player twice.
        double sum = 1;
        for (const auto& e : entriesOf(r, bonuses).value_or(std::vector<PlayerRules::BuffEntry>{})) sum += e.rateInc;
        const double perHour = getResourceProduceBaseRate(r.building) * sum;
        // resRate and the rounding down apply to the text alone. The colour follows the sum: 1.05
        // is green, 0.9 red and exactly 1 white.
        if (auto t = under<Text>(r.node, warehouseNodes::labProCount)) {
            t->setString(UtilTools::resFormat(std::floor(perHour * UtilTools::resRate)) + TT(txt::warehouse::H).text());
            setColour(t.get(), sum > 1 ? CLR::GREEN : sum < 1 ? CLR::RED : CLR::WHITE);
        }
    }
}

void WarehouseLayer::showBuffInfo(const Bonuses& bonuses) {
    for (int i = 0; i < kRows; ++i) {
        const Row& r = rows_[i];
        // The mark is cleared and the old strip removed before the check for bonuses, so a row
        // whose bonuses have run out loses both its strip and its tap.
        breakdown_[i] = engine::Value();
        if (!r.node) continue;
        if (auto old = r.node->getChildByName("buffDesc")) old->removeFromParent(true);
        const auto entries = entriesOf(r, bonuses);
        if (!entries) continue;
        auto name = under<Text>(r.node, warehouseNodes::labName);
        auto strip = engine::Node::create();
        strip->setName("buffDesc");
        // Left edge of the next label, moved on by width plus 6: labels 40 and 50 wide stand at 0
        // and 46, and a third at 102.
        float x = 0;
        for (const auto& e : *entries) {
            const Source* s = sourceOf(e.from);
            auto label = Text::create(s ? bonusLabel(e.rateInc) : std::string(), "", 24);
            label->setAnchorPoint({0, 0.5f});
            label->setPosition({x, 0});
            if (s) setColour(label.get(), s->colour);
            x += label->getContentSize().width + 6;
            strip->addChild(label);
        }
        if (name)
            strip->setPosition(
                {name->getPosition().x + name->getContentSize().width * (1 - name->getAnchorPoint().x) + 10,
                 name->getPosition().y});
        r.node->addChild(strip);
        // A mark that the tap has something to show; the listener builds the lines itself.
        breakdown_[i] = engine::Value(true);
    }
}

void WarehouseLayer::updateBuffTime() {
    const Bonuses bonuses = getBuffsOfResourceYieldType();
    showBuffInfo(bonuses);
    initUIMsg(bonuses);
}

// No map is handed over, so initUIMsg reads the bonuses row by row. The strips stay as they are
// until the next tick.
void WarehouseLayer::resChange() {
    refreshResInfo();
    initUIMsg(std::nullopt);
}

// Other technologies are passed over: the tick picks up changed bonuses, but capacity is read in
// refreshResInfo alone, which the tick does not call.
void WarehouseLayer::onTechUpgradeFinished(int tech) {
    if (tech != mdl::TechType::StorageRefine) return;
    refreshResInfo();
    const Bonuses bonuses = getBuffsOfResourceYieldType();
    initUIMsg(bonuses);
    showBuffInfo(bonuses);
}

}  // namespace korvane
