/*
 * Works out the words, colours, sums and grid places of a war mail from its record and the config
 * tables, and touches no nodes. Most functions reach the battle report through reportOf and look
 * names up through rowText, so a missing report or table row gives an empty or fallback text
 * instead of a failure. battleLines settles what the report kinds share and then hands over to
 * fillLegionLines, which adds or overrides what differs by kind. The functions keep no state
 * between calls, so they can be called in any order.
 */
#include "src/features/castle_war/CastleWarReportRules.h"

#include <charconv>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "src/core/app/JoinWords.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/model/Enums.h"
#include "src/core/data/GConfig.h"
#include "src/core/tools/TextWrap.h"

namespace korvane::EmpireReport {
namespace {

namespace MT = mdl::MailType;
using Report = proto::MapBattleReportProto;

// The one way from here into the config tables. A missing row is logged, while a missing or
// non-string field is silently absent, so callers choose their own fallback with value_or.
std::optional<std::string> rowText(const char* table, std::int64_t key, const char* field) {
    const auto* row = GCfg(table).byKey(key);
    if (!row) {
        engine::log().warn("castle report: {} has no row {}", table, key);
        return std::nullopt;
    }
    const auto it = row->find(field);
    if (it == row->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Castle rows are keyed by both coordinates packed into one number: mapx 12 and mapy 7 give 12007.
// The cast widens mapx before the multiplication, so the product cannot overflow an int.
std::optional<std::string> castleAt(const Report& r) {
    return rowText("castleConfig", static_cast<std::int64_t>(r.mapx()) * 1000 + r.mapy(), "castleName");
}

// Fort rows are keyed by mapx alone; mapy plays no part for them.
std::optional<std::string> fort(const Report& r, const char* field) {
    return rowText("LegionBattleConfig", r.mapx(), field);
}

// Each level is checked because an unset protobuf message reads as a default one, and its zeros
// would pass for data. The pointer leads into the mail, so it must not outlive it.
const Report* reportOf(const proto::MailProto& mail) {
    if (!mail.has_content() || !mail.content().has_report() || !mail.content().report().has_mapbattlereport())
        return nullptr;
    return &mail.content().report().mapbattlereport();
}

std::string descriptionOf(const proto::MailProto& mail) {
    return mail.has_content() ? mail.content().description() : std::string();
}

// The garrison of a fort: a defender with all three parameters set to 0.
bool fortGarrison(const Report& r) {
    // Presence is tested as well as the value, since an unset number also reads as 0 and a report
    // without these fields would pass for a garrison.
    return r.has_defenderparam1() && r.has_defenderparam2() && r.has_defenderparam3() && r.defenderparam1() == 0 &&
           r.defenderparam2() == 0 && r.defenderparam3() == 0;
}

// An attacker with no player behind it.
bool npcAttacker(const Report& r) { return r.has_attackerparam1() && r.attackerparam1() == 0; }

std::string legionLine(const std::string& rest) { return joinWords(withColon(TT(txt::home::Legion).text()), rest); }

// A report without a general's card and a card whose id has no table row both end in the same
// "none" text.
std::string general(const Report& r, bool attacker) {
    const bool has = attacker ? r.has_attackergeneralcard() : r.has_defendergeneralcard();
    if (!has) return TT(txt::legioninfo::NoneText).text();
    const auto id = attacker ? r.attackergeneralcard().staticid() : r.defendergeneralcard().staticid();
    return rowText("GeneralConfig", id, "name").value_or(TT(txt::legioninfo::NoneText).text());
}

// Presence decides, not the level: a sent level of 0 gives "Vip0", an unset one gives nothing.
std::optional<std::string> vip(bool has, std::int64_t level) {
    if (!has) return std::nullopt;
    return "Vip" + std::to_string(level);
}

}  // namespace

// A new battle type has to be added here, in isFortKind or isAttackKind where it applies, and in
// the switch of fillLegionLines; otherwise it counts as Other and gets no legion lines.
Kind kindOf(int type) {
    switch (type) {
        case MT::AttackCastleWarReport:
        case MT::DefendCastleWarReport:
        case MT::AttackCrossRoomNodeReport:
        case MT::DefendCrossRoomNodeReport: return Kind::Battle;
        case MT::TroopReturnOnEmpireWarOver:
        case MT::AttackEmpireReturnOnProtected: return Kind::Notice;
        case MT::GuildLeaderTransferItem: return Kind::Item;
        default: return Kind::Other;
    }
}

// These two tests split the battle kinds into fort or castle and attack or defence. False is no
// proof of the opposite: any type not named here comes out as a castle defence.
bool isFortKind(int type) { return type == MT::AttackCrossRoomNodeReport || type == MT::DefendCrossRoomNodeReport; }
bool isAttackKind(int type) { return type == MT::AttackCastleWarReport || type == MT::AttackCrossRoomNodeReport; }

// "castleId=12007,3" gives 12007. A sign before the digits is not read, so the result is not
// negative.
std::optional<std::int64_t> firstNumber(std::string_view text) {
    const auto start = text.find_first_of("0123456789");
    if (start == std::string_view::npos) return std::nullopt;
    auto end = text.find_first_not_of("0123456789", start);
    // When the digits run to the end of the text the search finds nothing, and the end has to be
    // set by hand.
    if (end == std::string_view::npos) end = text.size();
    std::int64_t n = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, n);
    if (ec != std::errc()) return std::nullopt;
    return n;
}

// An NPC city wins when both words occur. The number is the first one in the whole description,
// wherever the word stands.
std::optional<std::string> describedPlace(std::string_view d) {
    const bool city = d.find("npcCityId") != std::string_view::npos;
    if (!city && d.find("castleId") == std::string_view::npos) return std::nullopt;
    const auto n = firstNumber(d);
    if (!n) return std::nullopt;
    return city ? rowText("NpcCity", *n, "name") : rowText("castleConfig", *n, "castleName");
}

std::string title(const proto::MailProto& mail) {
    if (mail.type() == MT::GuildLeaderTransferItem) return TT(txt::castlereports::LegionItemHandOut).text();
    std::optional<std::string> place;
    // Without the has_mapx test an unset coordinate would read as 0 and look up a row for it. The
    // place then stays absent and the general text below stands in.
    if (const auto* r = reportOf(mail); r && r->has_mapx())
        place = isFortKind(mail.type()) ? fort(*r, "fortName") : castleAt(*r);
    return joinWords(place.value_or(TT(txt::dominion::Back).text()), TT(txt::mail::BattleReport).text());
}

namespace {

// The sides' names and legions and the report's captions, which differ by the kind of report.
void fillLegionLines(BattleLines& b, const Report& r, int type, const std::string& shownDefender, bool system) {
    // Runs on lines that battleLines has already filled, and writes only what its kind needs;
    // fields a case leaves alone, such as the contribution label of a fort, stay empty.
    switch (type) {
        case MT::AttackCastleWarReport:
            b.attacker.legion = legionLine(r.attackerguildname());
            b.defender.name = system ? castleAt(r).value_or(TT(txt::castlereports::CastleGarrison).text())
                                     : shownDefender;
            // The guild name "none" stands for no legion and must not be shown as a name.
            b.defender.legion = legionLine(r.defenderguildname() == "none" ? TT(txt::castlereports::NoLegion).text()
                                                                           : r.defenderguildname());
            b.contribLabel = TT(txt::legioneconomy::WarContribution).text() + ":";
            b.resourceHeading = TT(txt::castlereports::ResourcesCarriedOff).text();
            break;
        case MT::DefendCastleWarReport:
            b.attacker.legion = legionLine(npcAttacker(r) ? TT(txt::castlereports::NoLegion).text()
                                                          : r.attackerguildname());
            b.defender.name = r.defendername();
            b.defender.legion = legionLine(r.defenderguildname());
            b.contribLabel = TT(txt::legioneconomy::WarContribution).text();
            b.resourceHeading = TT(txt::castlereports::ResourcesLost).text();
            break;
        case MT::AttackCrossRoomNodeReport:
            b.attacker.legion =
                TF(txt::castlereports::LegionServer, {engine::Value(r.attackerguildname()), r.attackermapx()}).text();
            // The order matters: a "system" defender takes the fort's own name, then a garrison
            // takes the name in the fort's row, and only then does the described or reported name
            // count.
            if (system) {
                b.defender.name = fort(r, "fortName").value_or(TT(txt::castlereports::UnknownPlace).text());
            } else if (fortGarrison(r)) {
                b.defender.name = fort(r, "name").value_or(shownDefender);
                // battleLines may have set a VIP level from the report; a garrison has no player
                // behind it, so it is taken away again.
                b.defender.vip.reset();
            } else {
                b.defender.name = shownDefender;
            }
            // Here "none" leaves the legion line empty, where a castle attack writes the no-legion
            // text.
            if (r.defenderguildname() != "none")
                b.defender.legion = TF(txt::castlereports::LegionServer,
                                       {engine::Value(r.defenderguildname()), r.defenderparam2()})
                                        .text();
            break;
        case MT::DefendCrossRoomNodeReport:
            b.attacker.legion = legionLine(
                npcAttacker(r)
                    ? TT(txt::attackfortress::NoneText).text()
                    : TF(txt::castlereports::Server, {engine::Value(r.attackerguildname()), r.attackermapx()}).text());
            b.defender.name = r.defendername();
            b.defender.legion = legionLine(
                TF(txt::castlereports::Server, {engine::Value(r.defenderguildname()), r.defenderparam2()}).text());
            break;
        default: break;
    }
}

}  // namespace

// A mail without a battle report returns blank lines with no result colour.
BattleLines battleLines(const proto::MailProto& mail) {
    BattleLines b;
    const auto* rp = reportOf(mail);
    if (!rp) return b;
    const auto& r = *rp;
    const int type = mail.type();
    const bool fortKind = isFortKind(type), attack = isAttackKind(type);
    b.fort = fortKind;
    // The described place is offered to both sides, but it names the opponent: an attack uses
    // shownDefender and a defence uses shownAttacker.
    const auto place = describedPlace(descriptionOf(mail));
    const std::string shownDefender = place.value_or(r.defendername());
    const std::string shownAttacker = place.value_or(r.attackername());
    const bool system = r.defendername() == "system";

    // The opposing side: the defender of an attack, the attacker of a defence.
    if (attack) {
        b.targetHeading = fortKind ? TT(txt::mail::Target).text() : withColon(TT(txt::mail::Target).text());
        if (system)
            b.target =
                (fortKind ? fort(r, "fortName") : castleAt(r)).value_or(TT(txt::castlereports::UnknownPlace).text());
        else if (fortKind && fortGarrison(r)) b.target = fort(r, "name").value_or(shownDefender);
        else b.target = shownDefender;
    } else {
        b.targetHeading = TT(txt::reports::Target).text();
        // An NPC attacker carries its level in the third parameter: 30 gives "LV30 " and the name.
        b.target = npcAttacker(r) ? "LV" + std::to_string(r.attackerparam3()) + " " + shownAttacker : shownAttacker;
    }
    // 0 is a win for the side the mail speaks for, in attack and defence alike, and 1 a loss. Any
    // other value leaves the text empty and the colour absent.
    if (r.result() == 0 || r.result() == 1) {
        const bool won = r.result() == 0;
        b.resultText = TT(attack ? (won ? txt::mail::AttackWon : txt::mail::AttackFailed)
                                 : (won ? txt::mail::DefenceHeld : txt::mail::DefenceFailed))
                           .text();
        b.resultColour = won ? CLR::GREEN : CLR::RED;
    }

    b.attacker.name = attack ? r.attackername() : shownAttacker;
    b.attacker.vip = vip(r.has_attackervip(), r.attackervip());
    b.attacker.general = general(r, true);
    b.defender.vip = vip(r.has_defendervip(), r.defendervip());
    b.defender.general = general(r, false);
    // Has to come last, because it replaces the defender's name and may clear the VIP set above.
    fillLegionLines(b, r, type, shownDefender, system);
    return b;
}

std::pair<std::string, std::string> troopNames(const proto::MailProto& mail) {
    const auto* r = reportOf(mail);
    if (!r) return {};
    std::string attacker = r->attackername(), defender = r->defendername();
    const std::string d = descriptionOf(mail);
    if (const auto place = describedPlace(d)) {
        // The words "Attack" and "Defend" in the description say which side the place replaces.
        // The garrison test below runs later, so a fort's own name wins over the described place.
        if (d.find("Attack") != std::string::npos) defender = *place;
        if (d.find("Defend") != std::string::npos) attacker = *place;
    }
    if (fortGarrison(*r)) {
        if (const auto name = fort(*r, "name")) defender = *name;
    }
    return {attacker, defender};
}

// Any type but a castle attack gets the text of an attack on our castle.
std::string shareText(const proto::MailProto& mail) {
    const auto [attacker, defender] = troopNames(mail);
    if (mail.type() == MT::AttackCastleWarReport)
        return TF(txt::castlereports::OurLegionFoughtSee, {engine::Value(defender)}).text();
    return TF(txt::castlereports::AttackedOurCastleSee, {engine::Value(attacker)}).text();
}

std::vector<LostCell> lostCells(const google::protobuf::RepeatedPtrField<proto::TroopUnitProto>& lost) {
    std::vector<LostCell> cells;
    std::map<std::int64_t, std::size_t> at;
    for (const auto& unit : lost) {
        const auto id = unit.tankinfo().id();
        // The index offered is the one a new cell would get; emplace keeps the old index when the
        // id is known. Ids 5, 3, 5 with counts 10, 4, 2 give two cells: 5 with 12 and 3 with 4.
        const auto [it, fresh] = at.emplace(id, cells.size());
        if (fresh) cells.push_back({id, 0, {}, {}});
        cells[it->second].count += unit.tankinfo().count();
    }
    // The texts wait for this second pass because they contain the final sums.
    for (auto& c : cells) {
        const auto name = rowText("TankPropertyConfig", c.tankId, "name");
        c.icon = rowText("TankPropertyConfig", c.tankId, "icon").value_or("");
        // A word apart from the name, so that a count never reads as part of a model's numeral ("Mk I X17").
        c.text = stringAutoWrap(joinWords(name.value_or(""), "X" + std::to_string(c.count)), LOST_UNIT_NAME_WIDTH);
    }
    return cells;
}

// Three cells need two rows, so 240; the rounding up gives an odd last cell a full row.
float lossHeight(std::size_t cells) { return std::ceil(static_cast<float>(cells) / 2.f) * kCellRow; }

// Rows are filled from the top while y grows upwards. In a block 240 high, cell 1 lies at (290,
// 120) and cell 2 at (0, 0).
CellAt lossCell(std::size_t index, float height) {
    const float row = static_cast<float>(index / 2 + 1);
    return {index % 2 == 0 ? 0.f : kCellColumn, height - row * kCellRow};
}

// The list has a fixed order and length, so a caller can tell a resource by its index even when
// some are absent.
std::vector<std::optional<std::int64_t>> resources(const Report& r) {
    auto of = [](bool has, std::int64_t v) { return has ? std::optional<std::int64_t>(v) : std::nullopt; };
    return {of(r.has_iron(), r.iron()), of(r.has_copper(), r.copper()), of(r.has_oil(), r.oil()),
            of(r.has_si(), r.si()), of(r.has_diamond(), r.diamond())};
}

// A resource that is present but 0 does not count.
bool anyResource(const Report& r) {
    for (const auto& v : resources(r))
        if (v.value_or(0) > 0) return true;
    return false;
}

// "1203:5" gives item 1203 and count 5. Parsing stops at the first character that is no digit, so
// text after a number is ignored, but a part that does not begin with a number makes the whole
// result absent.
std::optional<HandOut> handOut(std::string_view d) {
    const auto colon = d.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    HandOut h;
    const auto id = d.substr(0, colon), count = d.substr(colon + 1);
    if (std::from_chars(id.data(), id.data() + id.size(), h.itemId).ec != std::errc() ||
        std::from_chars(count.data(), count.data() + count.size(), h.count).ec != std::errc())
        return std::nullopt;
    return h;
}

}  // namespace korvane::EmpireReport
