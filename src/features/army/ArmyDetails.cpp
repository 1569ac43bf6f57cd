/*
 * Fills four army windows: one moving troop, one tank's stats, the list of incoming attacks and
 * the owned counts of a fixed set of tanks. Each is filled in its constructor from the arguments,
 * the config tables and the Player. The two list windows clone the layout's first row for each
 * entry, and a tap in the tank list opens the stats window with that row's id and count. After
 * that the attack list recomputes its countdowns once a second, and the tank list follows count
 * events while it is entered.
 */
#include "src/features/army/ArmyDetails.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/army/ArmyLayer.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerPower.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/TroopsDetailsLayer.h"
#include "src/ui/layout_nodes/AdvanceTankLayer.h"
#include "src/ui/layout_nodes/EnemyStrikeLayer.h"
#include "src/ui/layout_nodes/TankDetailLayer.h"

namespace korvane {
namespace {

using engine::ui::Button;
using engine::ui::ImageSource;
using engine::ui::ImageView;
using engine::ui::Text;
namespace TS = mdl::TroopStatus;

using viewnodes::setColour;
using viewnodes::setText;

// Null for an id without a row. The callers below go on with an empty name, icon or zero stats
// instead of stopping.
const TankPropertyConfigRow* tankPropertyRow(std::int64_t id) { return tableRows<TankPropertyConfigRow>().byKey(id); }

// At most 14 significant digits, no trailing zeros.
std::string plainArmyDetails(double v) {
    // Fourteen digits hide the noise of binary fractions: 0.07 * 100 is 7.000000000000001 as a
    // double and prints as 7.
    std::string s = fmt::format("{:.14g}", v);
    return s == "-0" ? "0" : s;
}

// The list's one row in the layout becomes the template; the list starts empty.
engine::ui::WidgetPtr takeTemplate(const std::shared_ptr<engine::ui::ListView>& list) {
    // Null tells the caller that no rows can be built, either for lack of the list or of a row in
    // it.
    if (!list || list->getItems().empty()) return nullptr;
    auto row = list->getItems().front()->cloneWidget();
    list->removeAllItems();
    return row;
}

// The text ids for one troop status: word goes to the state value, caption to the label in front
// of the time.
struct StatusText {
    int status, word, caption;
};
// TS::Removed is not in this table; the troop window handles it by itself. Any other status
// without an entry here leaves that window unfilled, so a new status needs a line.
constexpr StatusText kStatusTexts[] = {
    {TS::OnWay2Target, txt::army::Marching, txt::army::ArrivesIn},
    {TS::CollectingResource, txt::army::Gathering, txt::army::GatheringEndsIn},
    {TS::OnWayBackBase, txt::army::Returning, txt::army::HomeIn},
    {TS::CollectFull, txt::army::Full, txt::army::GatheringEndsIn},
    {TS::TroopIsFighting, txt::army::Fighting, txt::army::Fighting},
    {TS::AllDead, txt::army::Destroyed, txt::army::Destroyed},
    {TS::OnHoldInNodeWait4Battle, txt::army::WaitingBattle, txt::army::WaitingBattle},
    {TS::CastleCollecting, txt::army::CollectingTax, txt::army::TaxEndsIn}};

}  // namespace

// ---- troop details ------------------------------------------------------------------------------------

TroopsDetailsLayer::TroopsDetailsLayer(const engine::Value& args) : ViewClass("TroopsDetailsLayer") {
    onTap(nodes::TroopsDetailsLayer::btnClose, [] { LayerManager::removeLayer("TroopsDetailsLayer"); });
    onTap(nodes::TroopsDetailsLayer::btnTitle, [this] {
        auto title = child<Button>(nodes::TroopsDetailsLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("TroopsDetailsLayer");
    });
    setText(child(nodes::TroopsDetailsLayer::labTitle), TT(txt::army::TroopDetails));
    // Paired by position with texts below: both arrays and the loop's 6 have to change together.
    const char* captions[] = {"labPower", "labCount", "labLoad", "labState", "labTime", "labYield"};
    const TextId texts[] = {txt::army::Power, txt::army::Tanks2,   txt::army::Load2,
                            txt::army::State, txt::army::TimeText, txt::army::YieldLimit};
    for (int i = 0; i < 6; ++i) setText(child(captions[i]), TT(texts[i]));
    // Accepts a record with a uniqid field or the bare id.
    const std::int64_t uniqid = args.isRecord() ? args["uniqid"].asInt() : args.asInt();
    const auto* found = PlayerRules::getTroopFromUniqid(Player::instance(), uniqid);
    // The troop can be gone by the time the window opens. It then stays open with its captions
    // alone, and found_ is not set.
    if (!found) {
        engine::log().info("TroopsDetailsLayer: troop {} is no longer on the march", uniqid);
        return;
    }
    // A copy, so nothing below reads through the looked-up pointer.
    const proto::MovingTroopProto t = *found;
    const StatusText* st = nullptr;
    for (const auto& s : kStatusTexts)
        if (s.status == t.status()) st = &s;
    std::string word, caption;
    if (st) {
        word = TT(st->word).text();
        caption = TT(st->caption).text();
    } else if (t.status() == TS::Removed) {
        word = caption = "removed";
    } else {
        engine::log().error("TroopsDetailsLayer: troop {} has the unknown status {}; not filled", uniqid, t.status());
        return;
    }
    // Set once both the troop and its status are known, so it also tells that the values below
    // were filled.
    found_ = true;
    // Writes one value in green and then lines it up with its caption. The text goes in before
    // resetLabelPos(), so that call works on the final label.
    auto value = [this](const char* caption, const char* name, const std::string& s) {
        setText(child(name), s);
        setColour(child(name), CLR::GREEN);
        if (auto c = child(caption)) UtilTools::resetLabelPos(c, child(name));
    };
    value("labState", "labStateValue", word);
    value("labLoad", "labLoadValue", UtilTools::resFormat(static_cast<double>(t.collectcapacity())));
    // This caption depends on the status and has to be in place before value() lines up the time
    // behind it.
    setText(child(nodes::TroopsDetailsLayer::labTime), caption);
    // endtime is in milliseconds and the server time is subtracted in seconds: an endtime of 90999
    // becomes 90, and at server time 30 that leaves 60.
    const double left = std::floor(static_cast<double>(t.endtime()) / 1000) -
                        static_cast<double>(Player::instance().getServerTime());
    value("labTime", "labTimeValue", UtilTools::formatTime(left));
    // A troop waiting for battle has no countdown to show, so caption and value are both hidden.
    if (t.status() == TS::OnHoldInNodeWait4Battle)
        for (const char* n : {"labTime", "labTimeValue"})
            if (auto node = child(n)) node->setVisible(false);
    int count = 0;
    double power = 0;
    std::vector<proto::TroopUnitProto> shown;
    const std::optional<GeneralRef> general =
        t.has_generalcard() ? std::optional<GeneralRef>(GeneralRef{t.generalcard().staticid(), t.generalcard().level()})
                            : std::nullopt;
    PowerHelper helper;
    for (const auto& u : t.units()) {
        // A unit without tank info counts neither for the totals nor for the troop picture.
        if (!u.has_tankinfo()) continue;
        count += u.tankinfo().count();
        // The message counts slots from 0, while the power helper and the troop view get them
        // counted from 1: slotid 2 goes in as 3. The copy s carries the shifted number, and t
        // stays as it was.
        power += helper.getFullPower(u.tankinfo().id(), u.tankinfo().count(), general, u.slotid() + 1);
        proto::TroopUnitProto s = u;
        s.set_slotid(u.slotid() + 1);
        shown.push_back(s);
    }
    value("labCount", "labCountValue", std::to_string(count));
    value("labPower", "labPowerValue", UtilTools::resFormat(power));
    // The yield limit is written for every status but shown just for the two gathering ones.
    const bool gathering = t.status() == TS::CollectingResource || t.status() == TS::CollectFull;
    value("labYield", "labYieldValue", UtilTools::resFormat(static_cast<double>(t.yieldlimit())));
    for (const char* n : {"labYield", "labYieldValue"})
        if (auto node = child(n)) node->setVisible(gathering);
    // A troop without a general may still carry an empty card (static id 0): its slot stays empty.
    const bool led = t.has_generalcard() && t.generalcard().staticid() > 0;
    // The layout node troopsPlace is a position marker: the view becomes its sibling and not its
    // child. view_ holds the view even when the marker is absent.
    view_ = createTroopsView(shown, led ? std::optional<std::int64_t>(t.generalcard().staticid()) : std::nullopt);
    if (auto place = child(nodes::TroopsDetailsLayer::troopsPlace)) {
        view_->setPosition(place->getPosition());
        place->getParent()->addChild(view_);
    }
}

// ---- tank details -------------------------------------------------------------------------------------

ChatHelper::TankBonuses TankDetailLayer::ownBonuses(int tankId) {
    // For an unknown tank the type is 0 and attack, life and load are multiplied by 0, so those
    // three bonuses come out as 0.
    const auto* row = tankPropertyRow(tankId);
    const int type = row ? static_cast<int>(row->type) : 0;
    PowerHelper helper;
    const AttrTable tech = helper.getTechSkillAttrTable(type);
    const AttrTable parts = helper.getSparePartAttrTable(type);
    // The order is a contract with kStats in the constructor below: attack, life, load, hit,
    // dodge, crit, anti-crit, spear, armor. Attack, life and load turn a share of the base value
    // into whole points, rounded up: 0.10 from tech and 0.05 from parts on an attack of 210 give
    // 31.5, so 32. The four rates are scaled to percentage points, 0.03 becoming 3, while spear
    // and armor are plain sums.
    return {std::ceil((tech.atkIncPercent + parts.atkIncPercent) * (row ? static_cast<double>(row->atk) : 0)),
            std::ceil((tech.hpIncPercent + parts.hpIncPercent) * (row ? static_cast<double>(row->maxHp) : 0)),
            std::ceil(helper.getLoadIncPercent(type) * (row ? static_cast<double>(row->load) : 0)),
            (tech.hitRateInc + parts.hitRateInc) * 100,
            (tech.dodgeRateInc + parts.dodgeRateInc) * 100,
            (tech.critRateInc + parts.critRateInc) * 100,
            (tech.deCritRateInc + parts.deCritRateInc) * 100,
            tech.spearInc + parts.spearInc,
            tech.armorInc + parts.armorInc};
}

TankDetailLayer::TankDetailLayer(const engine::Value& args) : ViewClass("TankDetailLayer") {
    onTap(nodes::TankDetailLayer::btnShare, &TankDetailLayer::toggleSharePanel);
    onTap(nodes::TankDetailLayer::btnGroup, &TankDetailLayer::shareToLegion);
    onTap(nodes::TankDetailLayer::btnWorld, &TankDetailLayer::shareToWorld);
    id_ = static_cast<int>(args["id"].asInt());
    const std::int64_t count = args["count"].asInt();
    const TankPropertyConfigRow* found = tankPropertyRow(id_);
    if (!found) engine::log().warn("TankDetailLayer: tank {} has no TankPropertyConfig row", id_);
    static const TankPropertyConfigRow kNoTank{};
    const TankPropertyConfigRow& row = found ? *found : kNoTank;
    onTap(nodes::TankDetailLayer::Panel_1, [this] { close(); }, {.clickSound = false});
    if (auto icon = child<ImageView>(nodes::TankDetailLayer::imgIcon)) icon->loadTexture(row.icon, ImageSource::Frame);
    const int type = static_cast<int>(row.type);
    // Indexed by type - 1, so type 3 loads gongji5.png. For a type outside 1 to 4 the picture and
    // the kind text stay as the layout has them.
    static constexpr const char* kKinds[] = {"gongji2.png", "gongji1.png", "gongji5.png", "gongji4.png"};
    if (type >= 1 && type <= 4) {
        if (auto kind = child<ImageView>(nodes::TankDetailLayer::imgKind))
            kind->loadTexture(kKinds[type - 1], ImageSource::Frame);
        setText(child(nodes::TankDetailLayer::labKind), TT(txt::things::TankKinds[type - 1]));
    }
    setText(child(nodes::TankDetailLayer::labName), row.name);
    if (auto c = UtilTools::TankQuality(row.color)) setColour(child(nodes::TankDetailLayer::labName), *c);
    setText(child(nodes::TankDetailLayer::labCountCaption), TT(txt::production::Owned));
    setText(child(nodes::TankDetailLayer::labCount), std::to_string(count));
    if (auto c = child(nodes::TankDetailLayer::labCountCaption))
        UtilTools::resetLabelPos(c, child(nodes::TankDetailLayer::labCount));

    // A caller can hand in the nine bonuses, in the order ownBonuses() returns them; otherwise the
    // player's own are computed. With a shorter list the remaining places keep their previous
    // value, and extra entries are ignored.
    if (args["attrInc"].isList()) {
        const auto& list = args["attrInc"].asList();
        for (std::size_t i = 0; i < bonuses_.size() && i < list.size(); ++i) bonuses_[i] = list[i].asReal();
    } else {
        bonuses_ = ownBonuses(id_);
    }
    // One line of the stat table: how to read the base value, its caption, whether it is a rate,
    // and where its bonus sits.
    struct Stat {
        double (*of)(const TankPropertyConfigRow&);
        int caption;
        bool percent;
        int bonus;  // place in the bonus list
    };
    // Display order differs from bonus order: load is shown last but sits at place 2 of the bonus
    // list, which is why hit begins at 3. Moving a line here is harmless as long as its bonus
    // number moves with it.
    static constexpr Stat kStats[] = {
        {[](const TankPropertyConfigRow& r) { return static_cast<double>(r.atk); }, txt::equipment::Attack, false, 0},
        {[](const TankPropertyConfigRow& r) { return static_cast<double>(r.maxHp); }, txt::production::Life, false, 1},
        {[](const TankPropertyConfigRow& r) { return r.hitRate; }, txt::equipment::Hit, true, 3},
        {[](const TankPropertyConfigRow& r) { return r.dodgeRate; }, txt::equipment::Dodge, true, 4},
        {[](const TankPropertyConfigRow& r) { return r.critRate; }, txt::equipment::Crit, true, 5},
        {[](const TankPropertyConfigRow& r) { return r.deCritRate; }, txt::equipment::AntiCrit, true, 6},
        {[](const TankPropertyConfigRow& r) { return static_cast<double>(r.spear); }, txt::army::Spear, false, 7},
        {[](const TankPropertyConfigRow& r) { return static_cast<double>(r.armor); }, txt::things::Defence, false, 8},
        {[](const TankPropertyConfigRow& r) { return static_cast<double>(r.load); }, txt::production::Load, false, 2}};
    for (std::size_t i = 0; i < std::size(kStats); ++i) {
        const auto& s = kStats[i];
        // The layout's labels are numbered from 1, so kStats[0] fills labStat1, labStatValue1 and
        // labStatBonus1.
        const std::string n = std::to_string(i + 1);
        setText(child("labStat" + n), TT(s.caption));
        // Rates are stored as fractions, so 0.95 shows as 95%. The bonuses already come in
        // percentage points and are not scaled again below.
        const double base = s.of(row) * (s.percent ? 100 : 1);
        setText(child("labStatValue" + n), plainArmyDetails(base) + (s.percent ? "%" : ""));
        if (auto c = child("labStat" + n)) UtilTools::resetLabelPos(c, child("labStatValue" + n));
        const double bonus = bonuses_[static_cast<std::size_t>(s.bonus)];
        setText(child("labStatBonus" + n),
                bonus == 0 ? std::string() : "+" + plainArmyDetails(bonus) + (s.percent ? "%" : ""));
        setColour(child("labStatBonus" + n), CLR::GREEN);
        // The value was lined up with the caption above, and the bonus now follows the value. In
        // the other order the bonus would be placed against a label that still moves.
        if (auto v = child("labStatValue" + n)) UtilTools::resetLabelPos(v, child("labStatBonus" + n));
    }
    if (auto desc = child<Text>(nodes::TankDetailLayer::labDesc)) {
        desc->setWrapWidth(440);
        desc->setString(row.desc);
        // Measured after the wrap width and the text are set, since both decide how many lines
        // there are.
        const float h = desc->getContentSize().height;
        if (h > 170) {
            // Shrinking the text lets the wrap width grow by the same factor, so the height falls
            // with the square of the scale. That is why the root is taken: a height of 340 gives a
            // scale of about 0.71 and a wrap width of about 622, which is 440 again once scaled,
            // with roughly 170 in height.
            const float s = std::sqrt(170 / h);
            desc->setScale(s);
            desc->setWrapWidth(440 / s);
        }
    }
    setText(child(nodes::TankDetailLayer::labShareInfo), TT(txt::custom::Share));
    if (auto b = child<Button>(nodes::TankDetailLayer::btnGroup)) b->setTitleText(TT(txt::custom::Legion).text());
    if (auto b = child<Button>(nodes::TankDetailLayer::btnWorld)) b->setTitleText(TT(txt::custom::World).text());
    if (auto panel = child(nodes::TankDetailLayer::ShareTankNode)) panel->setVisible(false);
    const std::string from = args["from"].asText();
    // Sharing needs at least one owned tank and an opener that gave no "from" or named BaseLayer.
    // The advanced tank list passes no "from", so there the count decides.
    const bool share = count > 0 && (args["from"].isNull() || from == "BaseLayer");
    for (const char* n : {"btnShare", "imgShareName"})
        if (auto node = child(n)) node->setVisible(share);
}

// Reads the button itself, so there is no separate flag to keep in step; a layout without the
// button counts as not offered.
bool TankDetailLayer::shareOffered() const {
    auto b = child(nodes::TankDetailLayer::btnShare);
    return b && b->isVisible();
}

// This can release the last reference to the layer, so nothing should use its members afterwards.
void TankDetailLayer::close() { removeFromParent(true); }

void TankDetailLayer::toggleSharePanel() {
    // The constructor hides the panel, so the first tap opens it.
    if (auto panel = child(nodes::TankDetailLayer::ShareTankNode)) panel->setVisible(!panel->isVisible());
}

void TankDetailLayer::shareToLegion() {
    const auto* tank = tankPropertyRow(id_);
    const std::string tankName = tank ? tank->name : std::string();
    const auto& c = Player::instance().charInfo;
    // Without character data or with a guild id of 0 there is no legion to share to: the player
    // gets a notice and nothing is sent. The panel is hidden in both cases.
    if (!c || c->guildid() == 0) {
        LayerManager::createNotice({TT(txt::army::JoinLegionShare), "word", nullptr});
    } else {
        ChatHelper::sharePlane2Guild(id_, tankName, bonuses_);
        LayerManager::createNotice({TT(txt::army::Shared), "word", nullptr});
    }
    if (auto panel = child(nodes::TankDetailLayer::ShareTankNode)) panel->setVisible(false);
}

void TankDetailLayer::shareToWorld() {
    const auto* tank = tankPropertyRow(id_);
    const std::string tankName = tank ? tank->name : std::string();
    // Sends the bonuses this window shows, including those handed in by its opener. Unlike the
    // legion share it has no membership condition.
    ChatHelper::sharePlane2World(id_, tankName, bonuses_);
    LayerManager::createNotice({TT(txt::army::Shared), "word", nullptr});
    if (auto panel = child(nodes::TankDetailLayer::ShareTankNode)) panel->setVisible(false);
}

// ---- incoming attacks ---------------------------------------------------------------------------------

EnemyStrikeLayer::EnemyStrikeLayer(const engine::Value& args) : ViewClass("EnemyStrikeLayer") {
    onTap(nodes::EnemyStrikeLayer::btnClose, [this] { removeFromParent(true); });
    onTap(nodes::EnemyStrikeLayer::btnView, [this] { openArmyOnPage(2); });
    onTap(nodes::EnemyStrikeLayer::btnSetDef, [this] { openArmyOnPage(1); });
    setText(child(nodes::EnemyStrikeLayer::labTitle), TT(txt::army::IncomingAttacks));
    if (auto b = child<Button>(nodes::EnemyStrikeLayer::btnView)) b->setTitleText(TT(txt::army::MyTroops).text());
    if (auto b = child<Button>(nodes::EnemyStrikeLayer::btnSetDef)) b->setTitleText(TT(txt::army::SetDefence).text());
    auto list = child<engine::ui::ListView>(nodes::EnemyStrikeLayer::list);
    auto model = takeTemplate(list);
    // Without a template the window keeps its title and buttons but gets no rows, and rows_ stays
    // empty.
    if (!model) {
        engine::log().error("EnemyStrikeLayer: the list has no row template");
        return;
    }
    for (const auto& v : args["info"].asList()) {
        auto t = v.messageAs<proto::MovingTroopProto>();
        // Entries that do not hold a moving troop message are passed over, so row numbers can
        // differ from places in the info list.
        if (!t) continue;
        auto row = model->cloneWidget();
        if (auto head = viewnodes::childOf<ImageView>(row, nodes::EnemyStrikeLayer::imgHead))
            head->loadTexture("small_" + std::to_string(UtilTools::getRealPhotoId(t->senderphoto())) + ".png",
                              ImageSource::Frame);
        if (auto sub = viewnodes::childOf<ImageView>(row, nodes::EnemyStrikeLayer::imgSubP)) {
            // A sub photo of 0 means none, and a set one may still have no frame. Either way the
            // image is hidden, so the template's picture does not show through.
            const auto frame = t->sendersubphoto() != 0 ? UtilTools::getSubPhoto(t->sendersubphoto()) : std::nullopt;
            sub->setVisible(frame.has_value());
            if (frame) sub->loadTexture(*frame, ImageSource::Frame);
        }
        // The sender's name is shown as plain text on a label, never read as markup.
        setText(viewnodes::childOf(row, nodes::EnemyStrikeLayer::labTitle),
                fmt::format("{} Lv.{} ", t->sendername(), t->senderlevel()) + TT(txt::army::Attacking).text());
        setText(viewnodes::childOf(row, nodes::EnemyStrikeLayer::labAtkDes),
                TF(txt::army::Target, {t->targetx(), t->targety()}).text());
        // The arrival is kept in whole seconds to match the server time used in refresh(). A row
        // whose layout lacks the time label is stored as well, so rows_ keeps the same numbering
        // as the list.
        rows_.push_back({viewnodes::childOf<Text>(row, nodes::EnemyStrikeLayer::labTime),
                         static_cast<std::int64_t>(std::floor(static_cast<double>(t->endtime()) / 1000))});
        if (list) list->pushBackCustomItem(row);
    }
    // Fills the countdowns at once; otherwise the template's text would stand until the first
    // tick.
    refresh();
}

// Empty for a row number past the end and for a row without a time label.
std::string EnemyStrikeLayer::countdown(std::size_t row) const {
    return row < rows_.size() && rows_[row].time ? rows_[row].time->getString() : std::string();
}

void EnemyStrikeLayer::refresh() {
    // Read once, so all rows are measured against the same moment. The time left is computed anew
    // from the arrival, so a late tick causes no drift: arrival 1000 at server time 940 gives 60.
    const auto now = Player::instance().getServerTime();
    for (const auto& r : rows_)
        if (r.time) r.time->setString(UtilTools::formatTime(static_cast<double>(r.arrival - now)));
}

void EnemyStrikeLayer::onEnter() {
    ViewClass::onEnter();
    // The callback holds a bare this, so onExit() has to cancel it under the same key.
    schedule([this](float) { refresh(); }, "countdown", 1);
}

void EnemyStrikeLayer::onExit() {
    unschedule("countdown");
    ViewClass::onExit();
}

void EnemyStrikeLayer::openArmyOnPage(int page) {
    // The page can be chosen only on an ArmyLayer; if none comes back, the call does nothing more.
    // This window is not removed here.
    auto army = std::dynamic_pointer_cast<ArmyLayer>(
        LayerManager::createLayer("ArmyLayer", nullptr, engine::Value::record()));
    if (army) army->pageAtIndex(page);
}

// ---- advanced tanks -----------------------------------------------------------------------------------

AdvanceTankLayer::AdvanceTankLayer(const engine::Value&) : ViewClass("AdvanceTankLayer") {
    onTap(nodes::AdvanceTankLayer::btnClose, [] { LayerManager::removeLayer("AdvanceTankLayer"); });
    onTap(nodes::AdvanceTankLayer::btnTitle, [this] {
        auto title = child<Button>(nodes::AdvanceTankLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("AdvanceTankLayer");
    });
    setText(child(nodes::AdvanceTankLayer::labTitle), TT(txt::army::AdvancedTanks));
    auto list = child<engine::ui::ListView>(nodes::AdvanceTankLayer::list);
    // Done on the layout's own row before it is taken as the template, so each clone inherits the
    // caption and its position.
    if (list && !list->getItems().empty()) {
        auto first = list->getItems().front();
        setText(viewnodes::childOf(first, nodes::AdvanceTankLayer::txCount), TT(txt::army::Owned));
        if (auto caption = viewnodes::childOf(first, nodes::AdvanceTankLayer::txCount))
            UtilTools::resetLabelPos(caption, viewnodes::childOf(first, nodes::AdvanceTankLayer::count));
    }
    auto model = takeTemplate(list);
    if (!model) {
        engine::log().error("AdvanceTankLayer: the list has no row template");
        return;
    }
    // The order of kTanks is the order of the rows. A tank without a config row still gets one,
    // with empty name and icon, so its count can be shown.
    for (int id : kTanks) {
        const auto* tank = tankPropertyRow(id);
        if (!tank) engine::log().warn("AdvanceTankLayer: tank {} has no TankPropertyConfig row", id);
        auto row = model->cloneWidget();
        if (auto icon = viewnodes::childOf<ImageView>(row, nodes::AdvanceTankLayer::imgIcon))
            icon->loadTexture(tank ? tank->icon : std::string(), ImageSource::Frame);
        setText(viewnodes::childOf(row, nodes::AdvanceTankLayer::labName), tank ? tank->name : std::string());
        if (auto c = UtilTools::TankQuality(tank ? tank->color : 0))
            setColour(viewnodes::childOf(row, nodes::AdvanceTankLayer::labName), *c);
        // The tap handler keeps this index and looks the row up when tapped. It therefore passes
        // the current count, and the growth of rows_ cannot leave it with a stale reference.
        const std::size_t index = rows_.size();
        if (auto info = viewnodes::childOf<Button>(row, nodes::AdvanceTankLayer::btnInfo))
            korvane::onTap(*info, [this, index] {
                LayerManager::createModal(
                    "TankDetailLayer", engine::Value::record({{"id", rows_[index].id}, {"count", rows_[index].count}}));
            });
        // The row has to be in rows_ before setCount(), which finds it by index. Starting from 0
        // gives a tank the player does not own a red 0.
        rows_.push_back({id, 0, row});
        setCount(index, 0);
        if (list) list->pushBackCustomItem(row);
    }
    // Counts come from the tanks at the base. Those not in kTanks match no row, and without
    // character data the rows stay at 0.
    if (const auto& c = Player::instance().charInfo)
        for (const auto& s : c->tanksatbase().tanks())
            for (std::size_t i = 0; i < rows_.size(); ++i)
                if (rows_[i].id == s.id()) setCount(i, s.count());
}

int AdvanceTankLayer::countOf(int tankId) const {
    for (const auto& r : rows_)
        if (r.id == tankId) return static_cast<int>(r.count);
    // An unlisted tank and a listed one with none owned both give 0; rowOf() tells them apart.
    return 0;
}

engine::NodePtr AdvanceTankLayer::rowOf(int tankId) const {
    for (const auto& r : rows_)
        if (r.id == tankId) return r.node;
    return nullptr;
}

// The index is not checked, so it has to be below rows_.size(). This is the one place that changes
// a count after its row is made, which keeps the number, text and colour in step.
void AdvanceTankLayer::setCount(std::size_t row, std::int64_t count) {
    auto& r = rows_[row];
    r.count = count;
    auto label = viewnodes::childOf(r.node, nodes::AdvanceTankLayer::count);
    setText(label, std::to_string(count));
    setColour(label, count > 0 ? CLR::GREEN : CLR::RED);
}

void AdvanceTankLayer::onEnter() {
    ViewClass::onEnter();
    // Paired with the clear() in onExit(), so the handler is registered just while the layer is
    // entered.
    events_.on(svr::S2C_BASE_TANK_COUNT_CHANGED, &AdvanceTankLayer::onCountChanged, this);
}

void AdvanceTankLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void AdvanceTankLayer::onCountChanged(EventDispatcher&, const EventDispatcher::Args& a) {
    // The event carries the tank id and then its new count, which replaces the old one and is not
    // added to it. Shorter argument lists are ignored, and an id without a row changes nothing.
    if (a.size() < 2) return;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == a[0].asInt()) setCount(i, a[1].asInt());
}

}  // namespace korvane
