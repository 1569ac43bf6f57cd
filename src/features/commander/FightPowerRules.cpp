/*
 * Measures twelve sources of combat power from the player's model and says where each one can be
 * raised, without touching any node. collectFightPower gathers the shared figures once into
 * PowerSources and runs one function per row over them; each returns a count or a status text, a
 * colour and a progress where 1 means full. goTarget is separate: it takes the row number, reads
 * the model afresh and answers with a screen or with a notice saying why it is still closed. A
 * player without a character record is treated as level 0 with nothing owned.
 */
#include "src/features/commander/FightPowerRules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/core/app/TextIds.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/features/parts/PartsRules.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/Rows.h"

namespace korvane::commander {
namespace {

// The same item ids as kLeadershipItem and kSkillBook in CommanderRules.h; a change there has to
// be made here too.
constexpr int kLeadershipBook = 9105, kFightPowerRulesSkillBook = 9104;
// The first two are building types. The last is an equipBuffType, which keeps experience cards out
// of the spare equipment count.
constexpr int kScienceCentre = 7, kTankFactory = 8, kExpCard = 99;
// The technologies that count towards row 8's progress. technologyPower divides by 8 times the
// player level, so a change in the length of this list must change that factor too.
constexpr int kTankTechs[] = {5, 6, 2, 3, 8, 9, 11, 12};
// Four legion technologies, matched by the factor 4 in legionTechnologyPower.
constexpr int kLegionCombatTechs[] = {2, 3, 4, 5};
// The totals at which rows 3, 5 and 7 are full. Equipment quality adding up to 90, for example, is
// 90 / 180, shown as 50%.
constexpr double kEquipQualityFull = 180, kPartQualityFull = 160, kPartStarsFull = 320;
constexpr int kProsperityStep = 600, kProsperitySteps = 10;

int level(const Player& p) { return p.charInfo ? p.charInfo->lv() : 0; }

// Gives 0 for a zero or negative divisor, so a player at level 0 or without a record yields 0 and
// not a division by zero.
double ratio(double a, double b) { return b > 0 ? a / b : 0; }

// For items the player could use now: green when there are some, red at none. The caller sets the
// progress afterwards.
FightPowerRow countForm(int count) {
    FightPowerRow row;
    row.count = count;
    row.colour = count == 0 ? CLR::RED : CLR::GREEN;
    return row;
}

FightPowerRow textForm(int text, Rgb colour, double progress) {
    FightPowerRow row;
    row.statusText = text;
    row.colour = colour;
    row.progress = progress;
    return row;
}

// A shortfall of `wanted - have` in red.
FightPowerRow shortfallForm(double have, double wanted) {
    // Callers make sure that wanted is above have. With 40 of 100 the row shows 60 missing and a
    // progress of 0.4.
    FightPowerRow row;
    row.count = static_cast<int>(wanted - have);
    row.colour = CLR::RED;
    row.progress = ratio(have, wanted);
    return row;
}

// The building records of a type, in list order.
std::vector<const proto::BuildingProto*> buildingsOf(const Player& p, int type) {
    // The pointers lead into the player's own record, so they hold only while that record stays
    // unchanged. Use them at once and don't store them.
    std::vector<const proto::BuildingProto*> out;
    if (!p.charInfo) return out;
    for (const auto& b : p.charInfo->buildings().buildings())
        if (b.id() == type) out.push_back(&b);
    return out;
}

// The record that the building's screen is opened with. It identifies one building, since a player
// can have several of the same type.
engine::Value buildingArgs(const proto::BuildingProto& b, int type) {
    return engine::Value::record({{"level", engine::Value(b.level())},
                                  {"instId", engine::Value(b.instid())},
                                  {"posId", engine::Value(b.positionid())},
                                  {"id", engine::Value(type)}});
}

// What the equipment and part rows share, counted once a call.
struct EquipPowerTally {
    double quality = 0, levels = 0;  // of the worn pieces
    int stored = 0, owned = 0;       // pieces not worn (experience cards aside), and all
};
struct PartPowerTally {
    double quality = 0, levels = 0, stars = 0;  // of the equipped parts
    int free = 0;
};

// Lives only for one collectFightPower call: it borrows the player and the record, and c is null
// when there is no record.
struct PowerSources {
    const Player& p;
    const proto::CharInfoProto* c;
    int lv;
    int troop;  // fullTroop
    EquipPowerTally equips;
    PartPowerTally parts;
};

// Goes through the equipment once for rows 3 and 4. A piece whose id has no config row still
// counts as owned, and its level counts when worn, but it adds neither quality nor a spare piece.
EquipPowerTally tallyEquipPower(const proto::CharInfoProto* c) {
    EquipPowerTally t;
    const auto& equipRows = tableRows<EquipsDataConfigRow>();
    if (!c) return t;
    auto equipRow = [&](int id) -> const EquipsDataConfigRow* {
        for (const auto& r : equipRows)
            if (r.id == id) return &r;
        return nullptr;
    };
    for (const auto& e : c->equips().equips()) {
        ++t.owned;
        const auto* row = equipRow(e.id());
        // Position 0 means the piece is not worn.
        if (e.ownerpositionid() != 0) {
            if (row) t.quality += static_cast<double>(row->ColorLvl);
            t.levels += e.level();
        } else if (row && row->equipBuffType != kExpCard) {
            ++t.stored;
        }
    }
    return t;
}

// Quality, levels and stars come from the equipped parts only; free counts those at position 0,
// which could still be fitted.
PartPowerTally tallyPartPower(const Player& p, const proto::CharInfoProto* c) {
    PartPowerTally t;
    for (const auto& part : parts::InfoHelper::getEquippedParts(p))
        t.quality += part.quality, t.levels += part.level, t.stars += part.star;
    if (c)
        for (const auto& part : c->parts().parts()) t.free += part.equippedpositionid() == 0;
    return t;
}

FightPowerRow leadershipPower(const PowerSources& s) {
    FightPowerRow row = countForm(PlayerRules::getItemNum(s.p, kLeadershipBook));
    // Leadership level against player level: 20 at player level 40 gives 0.5. There is no cap
    // here, so a leadership level above the player's gives more than 1.
    row.progress = ratio(s.c ? s.c->leadershiplevel() : 0, s.lv);
    return row;
}

FightPowerRow skillsPower(const PowerSources& s) {
    int skillLevels = 0, skills = 0;
    if (s.c)
        for (const auto& k : s.c->playerskills().skills()) skillLevels += k.level(), ++skills;
    FightPowerRow row = countForm(PlayerRules::getItemNum(s.p, kFightPowerRulesSkillBook));
    // This is the average skill level measured against the player level. Four skills with 60
    // levels between them at player level 30 give 60 / 120, or 0.5.
    row.progress = ratio(skillLevels, static_cast<double>(skills) * s.lv);  // no skill records: 0
    return row;
}

FightPowerRow equipQualityPower(const PowerSources& s) {
    FightPowerRow row = countForm(s.equips.stored);
    // Capped at 1, because quality can add up to more than the total that counts as full.
    row.progress = std::min(s.equips.quality / kEquipQualityFull, 1.0);
    return row;
}

FightPowerRow equipLevelsPower(const PowerSources& s) {
    // Full means 36 levels of worn equipment for each player level: at level 10 that is 360, so
    // 180 gives 0.5.
    const double progress = std::min(ratio(s.equips.levels, 36.0 * s.lv), 1.0);
    // A player who owns no equipment gets the red text even though the progress is below 1, since
    // there is nothing to strengthen.
    if (progress < 1 && s.equips.owned > 0)
        return textForm(txt::fightpower::EquipmentStillStrengthened, CLR::GREEN, progress);
    return textForm(txt::fightpower::NoEquipmentStrengthen, CLR::RED, progress);
}

FightPowerRow partQualityPower(const PowerSources& s) {
    FightPowerRow row = countForm(s.parts.free);
    row.progress = std::min(s.parts.quality / kPartQualityFull, 1.0);
    return row;
}

FightPowerRow partLevelsPower(const PowerSources& s) {
    // The mark is 32 levels for each player level. At level 10 it is 320, so equipped parts with
    // 80 levels in all give 0.25.
    if (s.parts.levels < 32.0 * s.lv)
        return textForm(txt::fightpower::PartsStillReinforced, CLR::GREEN, ratio(s.parts.levels, 32.0 * s.lv));
    return textForm(txt::fightpower::PartsFullyReinforced, CLR::RED, 1);
}

FightPowerRow partStarsPower(const PowerSources& s) {
    if (s.parts.stars < kPartStarsFull)
        return textForm(txt::fightpower::PartsStillTransformed, CLR::GREEN, s.parts.stars / kPartStarsFull);
    return textForm(txt::fightpower::PartsFullyTransformed, CLR::RED, 1);
}

FightPowerRow technologyPower(const PowerSources& s) {
    const auto centres = buildingsOf(s.p, kScienceCentre);
    // Reads the first science centre in the list, the same one goTarget opens for this row.
    // Without a centre the level is 0.
    const int centre = centres.empty() ? 0 : centres.front()->level();
    bool below = false;
    double tankTechs = 0;
    if (s.c)
        for (const auto& t : s.c->technologies().techs()) {
            // The text looks at all technologies and the progress only at those in kTankTechs, so
            // the two can differ: one other technology below the centre's level is enough for the
            // green text.
            below = below || t.level() < centre;
            if (std::find(std::begin(kTankTechs), std::end(kTankTechs), t.id()) != std::end(kTankTechs))
                tankTechs += t.level();
        }
    return textForm(below ? txt::fightpower::TechnologiesStillResearched : txt::fightpower::EveryTechnologyCentreLevel,
                    below ? CLR::GREEN : CLR::RED, std::min(ratio(tankTechs, 8.0 * s.lv), 1.0));
}

// A legion whose full record has not come yet counts as nothing learnt.
FightPowerRow legionTechnologyPower(const PowerSources& s) {
    // Tested first, so that a player outside a legion gets that text and not one about
    // technologies.
    if (!s.c || s.c->guildid() == 0) return textForm(txt::fightpower::NotInLegion, CLR::RED, 0);
    const auto& full = s.p.guildInfo.fullInfo();
    const double g = full ? full->level() : 0;
    double t = 0;
    if (full)
        for (const auto& tech : full->detail().techs())
            if (std::find(std::begin(kLegionCombatTechs), std::end(kLegionCombatTechs), tech.techid()) !=
                std::end(kLegionCombatTechs))
                t += tech.level();
    // Full means that the four technologies together reach four times the legion level. At legion
    // level 5 a total of 10 gives 10 / 20, or 0.5.
    if (!full || t < 4 * g) return textForm(txt::fightpower::LegionTechnologiesStillGrow, CLR::GREEN, ratio(t, 4 * g));
    return textForm(txt::fightpower::LegionTechnologiesLegionLevel, CLR::RED, 1);
}

// Tanks of the best type: the last build row the best factory reaches (the first row below them all).
FightPowerRow bestTankPower(const PowerSources& s) {
    // With several factories the highest level counts; without one it stays 0.
    int factory = 0;
    for (const auto* b : buildingsOf(s.p, kTankFactory)) factory = std::max(factory, b->level());
    const auto& build = tableRows<TankBuildConfigRow>();
    const TankBuildConfigRow* chosen = nullptr;
    for (const auto& r : build) {
        // Stopping at the first row out of reach relies on the table being sorted by rising
        // factory level. With requirements 1, 5 and 10 and a factory at level 7, the second row is
        // chosen.
        if (r.reqFactLevel > factory) break;
        chosen = &r;
    }
    if (!chosen && !build.empty()) chosen = &build.rows().front();
    const int tankId = chosen ? static_cast<int>(chosen->tankId) : 0;
    int have = 0;
    if (s.c)
        for (const auto& t : s.c->tanksatbase().tanks())
            if (t.id() == tankId) {
                have = t.count();
                break;
            }
    // Nothing to measure when the build table is empty, and nothing missing when the stock at the
    // base fills a whole troop. With a troop of 120 and 50 tanks at hand the row goes on to show
    // 70 missing.
    if (!chosen || s.troop - have <= 0) return textForm(txt::fightpower::EnoughTanksBestType, CLR::WHITE, 1);
    FightPowerRow row = shortfallForm(have, s.troop);
    // Name and quality are filled in only for a shortfall, the form in which drawRow() shows them.
    for (const auto& r : tableRows<TankPropertyConfigRow>())
        if (r.id == tankId) {
            row.tankName = r.name;
            row.tankQuality = static_cast<int>(r.color);
            break;
        }
    return row;
}

FightPowerRow tankNumberPower(const PowerSources& s) {
    double all = 0;
    if (s.c)
        for (const auto& t : s.c->tanksatbase().tanks()) all += t.count();
    // The VIP row says how many troops the player can field; a player without VIP data is read as
    // VIP level 0.
    const int v = UtilTools::VIP::row(s.c && s.c->has_vip() ? s.c->vip().level() : 0).troopCount;
    const double wanted = static_cast<double>(s.troop) * v;
    // All tank types count here, unlike in row 10. With a full troop of 120 and three troops, 360
    // are wanted, so 270 at the base leave 90 missing and a progress of 0.75.
    if (all < wanted) return shortfallForm(all, wanted);
    return textForm(txt::fightpower::EveryTroopFull, CLR::WHITE, 1);
}

FightPowerRow prosperityPower(const PowerSources& s) {
    // The integer division counts whole steps only: a prosperity of 3500 makes 5 steps and a
    // progress of 0.5, and from 6000 on the row is full.
    const int steps = std::min(kProsperitySteps, (s.c ? s.c->curprosperity() : 0) / kProsperityStep);
    return textForm(txt::fightpower::RaiseProsperityHoldTanks, CLR::WHITE,
                    steps / static_cast<double>(kProsperitySteps));
}

// The sources of combat power in the advisor's row order.
constexpr FightPowerRow (*kPowerSources[kFightPowerRows])(const PowerSources&) = {
    leadershipPower, skillsPower,     equipQualityPower,     equipLevelsPower, partQualityPower, partLevelsPower,
    partStarsPower,  technologyPower, legionTechnologyPower, bestTankPower,    tankNumberPower,  prosperityPower};

}  // namespace

// A troop has six slots, each holding the player's current maximum of tanks.
int fullTroop(const Player& p) { return 6 * PlayerRules::getMaxUnitCountPerSlot(p); }

std::array<FightPowerRow, kFightPowerRows> collectFightPower(const Player& p) {
    const auto* c = p.charInfo.get();
    // The tallies are made here once and shared, so the equipment and part rows don't each go
    // through the lists again.
    const PowerSources sources{p, c, level(p), fullTroop(p), tallyEquipPower(c), tallyPartPower(p, c)};
    std::array<FightPowerRow, kFightPowerRows> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = kPowerSources[i](sources);
    return rows;
}

std::string percentText(double progress) {
    const double p = 100 * progress;
    // A small start shows as 1%, so that it doesn't look like nothing at all: a progress of 0.004
    // gives "1%", and exactly 0 gives "0%".
    if (p > 0 && p < 1) return "1%";
    // Rounds down, so 100% appears only when the goal is met. The tiny addition makes up for
    // floating-point error: 100 * 0.29 comes out just under 29 and would otherwise show as 28%.
    return std::to_string(static_cast<long long>(std::floor(p + 1e-9))) + "%";
}

double barScale(double progress) { return std::clamp(progress, 0.0, 1.0); }

std::optional<int> shownRank(int rank) {
    // Ranks from 999999 up stand for "not ranked". The others count from 0, so 0 becomes 1.
    if (rank >= 999999) return std::nullopt;
    return rank + 1;
}

// Fills either the notice or the screen, or neither when there is nowhere to go. Rows that share a
// screen share a case and differ by page or arguments.
GoTarget goTarget(const Player& p, int row) {
    GoTarget t;
    const int lv = level(p);
    const auto empty = engine::Value::record({});
    // Set up front so that a screen without arguments of its own still receives a record and not
    // an empty value.
    t.args = empty;
    switch (row) {
        case 1:
        case 2:
        case 12:
            t.screen = "PersonalInfoLayer";
            // Row 1 sets no page and so opens the screen on its default tab.
            if (row == 2) t.page = 2;
            if (row == 12) t.page = 3;
            break;
        case 3:
        case 4: {
            const bool ownsAny = p.charInfo && p.charInfo->equips().equips_size() > 0;
            // Owning any piece is enough for row 4 to go to the equipment screen, whatever the
            // player's level. Row 3, and row 4 with nothing owned, lead to where equipment is
            // drawn, which needs level 3.
            if (row == 4 && ownsAny) {
                t.screen = "EquipLayer";
            } else if (lv < 3) {
                t.notice = txt::fightpower::EquipmentOpensPlayerLevel;
            } else {
                t.screen = "ExtractEquipLayer";
            }
            break;
        }
        case 5:
        case 6:
        case 7:
            if (lv < parts::kPartsOpenLevel) {
                t.notice = parts::kPartsClosedText;
            } else if (row == 5) {
                // Row 5 is about getting better parts, so it leads to the chapters and not to the
                // parts screen that rows 6 and 7 open.
                t.screen = "ChapterLayer";
                t.page = 2;
            } else {
                t.screen = "PartsLayer";
            }
            break;
        case 8: {
            const auto centres = buildingsOf(p, kScienceCentre);
            // A centre at level 0 is treated like none, and the player is told to build it first.
            if (centres.empty() || centres.front()->level() == 0) {
                t.notice = txt::fightpower::BuildScienceCentreFirst;
            } else {
                t.screen = "TechnologyLayer";
                t.args = buildingArgs(*centres.front(), kScienceCentre);
            }
            break;
        }
        case 9:
            if (lv < 10) {
                t.notice = txt::home::ReachLevel10Join;
            } else {
                // Without a legion the player is sent to the legion list screen's entry and not to
                // the technologies, which need a membership.
                t.screen = p.charInfo && p.charInfo->guildid() > 0 ? "LegoinScienceLayer" : "ArmyGroupLayer";
            }
            break;
        case 10:
        case 11: {
            auto factories = buildingsOf(p, kTankFactory);
            // Sorted by rising level; the stable sort keeps factories of equal level in list
            // order, so the same one is picked on each tap.
            std::stable_sort(factories.begin(), factories.end(),
                             [](const auto* a, const auto* b) { return a->level() < b->level(); });
            // The first when it is at level 0 (row 10), else the second; with fewer, the one there is or nothing.
            const proto::BuildingProto* pick = nullptr;
            // With factories at levels 0 and 12, row 10 picks the one at level 0, while row 11
            // picks the one at 12, which can already build. With levels 5 and 9 both rows pick the
            // 9.
            if (row == 10 && !factories.empty() && factories.front()->level() == 0) {
                pick = factories.front();
            } else if (factories.size() >= 2) {
                pick = factories[1];
            } else if (!factories.empty()) {
                pick = factories.front();
            }
            // Leaves the screen name empty, which enterTargetLayer() takes as nothing to open.
            if (!pick) break;
            t.screen = "TankFactoryLayer";
            t.args = buildingArgs(*pick, kTankFactory);
            // The extra argument is what sets row 11's call to the factory screen apart from row
            // 10's.
            if (row == 11) t.args["layerName"] = engine::Value(std::string("shortcut"));
            break;
        }
        // A row number outside 1 to 12 gives an empty target.
        default: break;
    }
    return t;
}

}  // namespace korvane::commander
