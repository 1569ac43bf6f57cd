/*
 * Works out what each of the twelve advice rows shows and where its go button leads, from the
 * player record and the config tables, keeping no state between calls. collectFightPower starts
 * from a fresh array and leaves each row in count form or text form, not both, together with a
 * progress. percentText, barScale and shownRank turn raw values into what the screen displays.
 * goTarget does not take the computed rows; it reads the player again, so its answer fits the
 * moment of the tap. A missing character record is treated here as level 0 with empty lists.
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
#include "src/core/data/GConfig.h"

namespace korvane::commander {
namespace {

constexpr int kLeadershipBook = 9105, kFightPowerRulesSkillBook = 9104;
constexpr int kScienceCentre = 7, kTankFactory = 8, kExpCard = 99;
constexpr int kTankTechs[] = {5, 6, 2, 3, 8, 9, 11, 12};
constexpr int kLegionCombatTechs[] = {2, 3, 4, 5};
// The sums at which rows 3, 5 and 7 reach 100%. Unlike the targets of rows 4, 6 and 8, these do
// not grow with the player's level.
constexpr double kEquipQualityFull = 180, kPartQualityFull = 160, kPartStarsFull = 320;
// Row 12 moves one tenth for each 600 prosperity and is full at 6000.
constexpr int kProsperityStep = 600, kProsperitySteps = 10;

int level(const Player& p) { return p.charInfo ? p.charInfo->lv() : 0; }

// A zero or negative target gives 0 instead of a division by zero, which covers level 0 and empty
// lists. The result has no upper limit; callers that need one apply std::min.
double ratio(double a, double b) { return b > 0 ? a / b : 0; }

// For counts of things in stock, where none is bad (red) and some is good (green). Rows 10 and 11
// count a shortage, so they set red themselves. Progress is left for the caller to set.
void countForm(FightPowerRow& row, int count) {
    row.count = count;
    row.colour = count == 0 ? CLR::RED : CLR::GREEN;
}

// Leaves count empty on purpose: the screen tests count first and would ignore the text if it were
// set.
void textForm(FightPowerRow& row, int text, Rgb colour, double progress) {
    row.statusText = text;
    row.colour = colour;
    row.progress = progress;
}

// The building records of a type, in list order.
std::vector<const proto::BuildingProto*> buildingsOf(const Player& p, int type) {
    // The pointers lead into the player's own record, so use them at once and do not keep them
    // past a change to it.
    std::vector<const proto::BuildingProto*> out;
    if (!p.charInfo) return out;
    for (const auto& b : p.charInfo->buildings().buildings())
        if (b.id() == type) out.push_back(&b);
    return out;
}

engine::Value buildingArgs(const proto::BuildingProto& b, int type) {
    return engine::Value::record({{"level", engine::Value(b.level())},
                                  {"instId", engine::Value(b.instid())},
                                  {"posId", engine::Value(b.positionid())},
                                  {"id", engine::Value(type)}});
}

}  // namespace

int fullTroop(const Player& p) { return 6 * PlayerRules::getMaxUnitCountPerSlot(p); }

std::array<FightPowerRow, kFightPowerRows> collectFightPower(const Player& p) {
    std::array<FightPowerRow, kFightPowerRows> rows{};
    // The yardstick for rows 1, 2, 4, 6 and 8. At level 0 their targets are 0.
    const int lv = level(p);
    const auto* c = p.charInfo.get();
    const int n = fullTroop(p);

    // 1 leadership, 2 skills
    rows[0].progress = ratio(c ? c->leadershiplevel() : 0, lv);
    // The number shown is books in stock, while the progress compares leadership with the player's
    // level: leadership 30 at level 40 gives 0.75.
    countForm(rows[0], PlayerRules::getItemNum(p, kLeadershipBook));
    int skillLevels = 0, skills = 0;
    if (c)
        for (const auto& s : c->playerskills().skills()) skillLevels += s.level(), ++skills;
    // Each skill is measured against the player's level: five skills with 60 levels between them
    // at level 20 give 60 / 100 = 0.6.
    rows[1].progress = ratio(skillLevels, static_cast<double>(skills) * lv);  // no skill records: 0
    countForm(rows[1], PlayerRules::getItemNum(p, kFightPowerRulesSkillBook));

    // 3 equipment quality, 4 equipment levels
    const auto& equipRows = GConfig::getConfig("equipsDataConfig").rows();
    // Returns null for an id the table lacks. Such a piece still counts as owned, and its level
    // counts if worn, but it adds no quality and is not counted as stored.
    auto equipRow = [&](int id) -> const nlohmann::json* {
        for (const auto& r : equipRows)
            if (static_cast<int>(parts::number(r, "id")) == id) return &r;
        return nullptr;
    };
    double quality = 0, levels = 0;
    int stored = 0, owned = 0;
    if (c)
        for (const auto& e : c->equips().equips()) {
            ++owned;
            const auto* row = equipRow(e.id());
            // An owner position other than 0 means the piece is worn. Worn pieces feed the quality
            // and level sums; the others are counted as stored for row 3, except those of buff
            // type kExpCard.
            if (e.ownerpositionid() != 0) {
                if (row) quality += parts::number(*row, "ColorLvl");
                levels += e.level();
            } else if (row && static_cast<int>(parts::number(*row, "equipBuffType")) != kExpCard) {
                ++stored;
            }
        }
    rows[2].progress = std::min(quality / kEquipQualityFull, 1.0);
    countForm(rows[2], stored);
    // At level 50 the full sum is 36 x 50 = 1800, so worn levels adding up to 900 give 0.5.
    rows[3].progress = std::min(ratio(levels, 36.0 * lv), 1.0);
    // owned includes pieces in storage, so a player who has equipment but wears none is still told
    // to strengthen it. With nothing owned the other text appears, although the progress is 0.
    if (rows[3].progress < 1 && owned > 0) {
        textForm(rows[3], txt::fightpower::EquipmentStillStrengthened, CLR::GREEN, rows[3].progress);
    } else {
        textForm(rows[3], txt::fightpower::NoEquipmentStrengthen, CLR::RED, rows[3].progress);
    }

    // 5 part quality, 6 part levels, 7 part stars
    double pq = 0, pl = 0, ps = 0;
    // Rows 5, 6 and 7 share this one pass over the equipped parts; the free parts are counted
    // separately from the full list below.
    for (const auto& part : parts::InfoHelper::getEquippedParts(p))
        pq += part.quality, pl += part.level, ps += part.star;
    rows[4].progress = std::min(pq / kPartQualityFull, 1.0);
    int free = 0;
    if (c)
        for (const auto& part : c->parts().parts()) free += part.equippedpositionid() == 0;
    countForm(rows[4], free);
    // The target grows with the player: 32 x 50 = 1600 at level 50, where 400 part levels give
    // 0.25. After a level-up a full row can fall back to the green text.
    if (pl < 32.0 * lv) {
        textForm(rows[5], txt::fightpower::PartsStillReinforced, CLR::GREEN, ratio(pl, 32.0 * lv));
    } else {
        textForm(rows[5], txt::fightpower::PartsFullyReinforced, CLR::RED, 1);
    }
    if (ps < kPartStarsFull) {
        textForm(rows[6], txt::fightpower::PartsStillTransformed, CLR::GREEN, ps / kPartStarsFull);
    } else {
        textForm(rows[6], txt::fightpower::PartsFullyTransformed, CLR::RED, 1);
    }

    // 8 technologies
    const auto centres = buildingsOf(p, kScienceCentre);
    // The first centre in list order is used, the same one goTarget opens for row 8.
    const int centre = centres.empty() ? 0 : centres.front()->level();
    bool below = false;
    double tankTechs = 0;
    if (c)
        for (const auto& t : c->technologies().techs()) {
            // The text and the bar measure different things. Any technology below the centre's
            // level turns the row green, but only those in kTankTechs feed the progress, so a full
            // bar can stand beside the green text.
            below = below || t.level() < centre;
            if (std::find(std::begin(kTankTechs), std::end(kTankTechs), t.id()) != std::end(kTankTechs))
                tankTechs += t.level();
        }
    rows[7].statusText = below ? txt::fightpower::TechnologiesStillResearched
                               : txt::fightpower::EveryTechnologyCentreLevel;
    rows[7].colour = below ? CLR::GREEN : CLR::RED;
    // At level 50 the target is 8 x 50 = 400, so tank technologies adding up to 200 give 0.5.
    rows[7].progress = std::min(ratio(tankTechs, 8.0 * lv), 1.0);

    // 9 legion technologies; a legion whose full record has not come yet counts as nothing learnt
    if (!c || c->guildid() == 0) {
        textForm(rows[8], txt::fightpower::NotInLegion, CLR::RED, 0);
    } else {
        const auto& full = p.guildInfo.fullInfo();
        const double g = full ? full->level() : 0;
        double t = 0;
        if (full)
            for (const auto& tech : full->detail().techs())
                if (std::find(std::begin(kLegionCombatTechs), std::end(kLegionCombatTechs), tech.techid()) !=
                    std::end(kLegionCombatTechs))
                    t += tech.level();
        // The test for a missing record is needed: then t and g are both 0, 0 < 0 is false, and
        // the row would claim full growth. With a record at legion level 5 the target is 20, and
        // 12 levels learnt give 0.6.
        if (!full || t < 4 * g) {
            textForm(rows[8], txt::fightpower::LegionTechnologiesStillGrow, CLR::GREEN, ratio(t, 4 * g));
        } else {
            textForm(rows[8], txt::fightpower::LegionTechnologiesLegionLevel, CLR::RED, 1);
        }
    }

    // 10 tanks of the best type: the last build row the best factory reaches (the first row below them all)
    int factory = 0;
    // The highest factory decides which tank is best; with no factory the level stays 0.
    for (const auto* b : buildingsOf(p, kTankFactory)) factory = std::max(factory, b->level());
    const auto& build = GConfig::getConfig("TankBuildConfig").rows();
    const nlohmann::json* chosen = nullptr;
    for (const auto& r : build) {
        // Stopping at the first row out of reach relies on the table rising by reqFactLevel. With
        // rows needing 1, 5 and 10 and a factory at level 7, the row needing 5 is chosen.
        if (parts::number(r, "reqFactLevel") > factory) break;
        chosen = &r;
    }
    // When even the first row is out of reach it is used anyway, so the advice still names a tank.
    // chosen stays null only if the table is empty.
    if (!chosen && !build.empty()) chosen = &build.front();
    const int tankId = chosen ? static_cast<int>(parts::number(*chosen, "tankId")) : 0;
    int have = 0;
    if (c)
        for (const auto& t : c->tanksatbase().tanks())
            if (t.id() == tankId) {
                have = t.count();
                break;
            }
    // Measured against one full troop: with n = 60 and 45 in stock the row shows 15 missing and
    // 0.75. Stock beyond n, or an empty build table, leads to the text form.
    if (chosen && n - have > 0) {
        rows[9].count = n - have;
        rows[9].colour = CLR::RED;
        rows[9].progress = ratio(have, n);
        // If the tank has no property row, the name stays empty and the quality 0.
        for (const auto& r : GConfig::getConfig("TankPropertyConfig").rows())
            if (static_cast<int>(parts::number(r, "id")) == tankId) {
                rows[9].tankName = parts::text(r, "name");
                rows[9].tankQuality = static_cast<int>(parts::number(r, "color"));
                break;
            }
    } else {
        textForm(rows[9], txt::fightpower::EnoughTanksBestType, CLR::WHITE, 1);
    }

    // 11 tank numbers
    double all = 0;
    if (c)
        for (const auto& t : c->tanksatbase().tanks()) all += t.count();
    // Without VIP data the row for level 0 is used. Its troopCount says how many full troops the
    // player should be able to fill.
    const int v = UtilTools::VIP::row(c && c->has_vip() ? c->vip().level() : 0).troopCount;
    const double wanted = static_cast<double>(n) * v;
    // Tanks of all types count here, unlike in row 10. With n = 60 and three troops 180 are
    // wanted, so 120 in stock shows 60 missing and a progress of two thirds.
    if (all < wanted) {
        rows[10].count = static_cast<int>(wanted - all);
        rows[10].colour = CLR::RED;
        rows[10].progress = ratio(all, wanted);
    } else {
        textForm(rows[10], txt::fightpower::EveryTroopFull, CLR::WHITE, 1);
    }

    // 12 prosperity
    const int steps = std::min(kProsperitySteps, (c ? c->curprosperity() : 0) / kProsperityStep);
    // steps comes from a whole-number division, so the bar moves in tenths: 1799 prosperity is 2
    // steps, or 20%. The cast keeps this division from being cut to 0 or 1.
    textForm(rows[11], txt::fightpower::RaiseProsperityHoldTanks, CLR::WHITE,
             steps / static_cast<double>(kProsperitySteps));
    return rows;
}

std::string percentText(double progress) {
    const double p = 100 * progress;
    // Keeps a small start visible: 0.004 is 0.4%, which would otherwise show as "0%". A progress
    // of exactly 0 still does.
    if (p > 0 && p < 1) return "1%";
    // The tiny addition makes up for binary rounding: 100 x 0.29 comes out just under 29 and would
    // be cut to 28. There is no upper limit, so 1.2 gives "120%".
    return std::to_string(static_cast<long long>(std::floor(p + 1e-9))) + "%";
}

double barScale(double progress) { return std::clamp(progress, 0.0, 1.0); }

std::optional<int> shownRank(int rank) {
    // Tested before the 1 is added, so 999998 is the last value that gets a number, shown as
    // 999999.
    if (rank >= 999999) return std::nullopt;
    return rank + 1;
}

// Yields a notice, a screen (perhaps with a page), or neither, which the caller takes as nothing
// to do.
GoTarget goTarget(const Player& p, int row) {
    GoTarget t;
    const int lv = level(p);
    const auto empty = engine::Value::record({});
    // An empty record rather than a blank value, so a screen without special arguments still
    // receives a record.
    t.args = empty;
    switch (row) {
        case 1:
        case 2:
        case 12:
            t.screen = "PersonalInfoLayer";
            if (row == 2) t.page = 2;
            if (row == 12) t.page = 3;
            break;
        case 3:
        case 4: {
            const bool ownsAny = p.charInfo && p.charInfo->equips().equips_size() > 0;
            // Strengthening needs a piece to work on, so row 4 without equipment is treated like
            // row 3 and leads to obtaining some. A player who owns equipment skips the level check
            // below.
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
            // One level gate covers all three rows. Past it, row 5 goes to the place set by
            // ChapterLayer and page 2, while rows 6 and 7 open the parts screen.
            if (lv < parts::kPartsOpenLevel) {
                t.notice = parts::kPartsClosedText;
            } else if (row == 5) {
                t.screen = "ChapterLayer";
                t.page = 2;
            } else {
                t.screen = "PartsLayer";
            }
            break;
        case 8: {
            const auto centres = buildingsOf(p, kScienceCentre);
            // A centre at level 0 counts as not built. The empty test must come first, since
            // front() on an empty list is undefined.
            if (centres.empty() || centres.front()->level() == 0) {
                t.notice = txt::fightpower::BuildScienceCentreFirst;
            } else {
                t.screen = "TechnologyLayer";
                t.args = buildingArgs(*centres.front(), kScienceCentre);
            }
            break;
        }
        case 9:
            // Checked before membership, so anyone below level 10 gets the notice.
            if (lv < 10) {
                t.notice = txt::home::ReachLevel10Join;
            } else {
                t.screen = p.charInfo && p.charInfo->guildid() > 0 ? "LegoinScienceLayer" : "ArmyGroupLayer";
            }
            break;
        case 10:
        case 11: {
            auto factories = buildingsOf(p, kTankFactory);
            // Sorted by rising level, so the unbuilt or weakest factory comes first; the stable
            // sort keeps list order between equals.
            std::stable_sort(factories.begin(), factories.end(),
                             [](const auto* a, const auto* b) { return a->level() < b->level(); });
            // The first when it is at level 0 (row 10), else the second; with fewer, the one there is or nothing.
            const proto::BuildingProto* pick = nullptr;
            // With levels 0, 4 and 7, row 10 opens the factory at 0 and row 11 the one at 4. With
            // 3, 5 and 9 both open the one at 5.
            if (row == 10 && !factories.empty() && factories.front()->level() == 0) {
                pick = factories.front();
            } else if (factories.size() >= 2) {
                pick = factories[1];
            } else if (!factories.empty()) {
                pick = factories.front();
            }
            // Leaves the screen name empty, and enterTargetLayer then does nothing.
            if (!pick) break;
            t.screen = "TankFactoryLayer";
            t.args = buildingArgs(*pick, kTankFactory);
            // Both rows open the same screen; this extra argument is what sets row 11's request
            // apart.
            if (row == 11) t.args["layerName"] = engine::Value(std::string("shortcut"));
            break;
        }
        // A row number outside 1 to 12 returns a target with no notice and no screen.
        default: break;
    }
    return t;
}

}  // namespace korvane::commander
