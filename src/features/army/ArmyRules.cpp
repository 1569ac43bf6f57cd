/*
 * Turns player data and config rows into the figures the army screens show and send. A troop's
 * proto is converted once by makeMovingRow; firstRowView then gives its opening look and
 * refreshRow its look at a later moment. Only refreshRow writes back to the row, which carries
 * progress between calls. Proto times are milliseconds, while `now`, a row's end and its length
 * are seconds; lastResourceUpdateTime stays in milliseconds. Without charInfo the functions that
 * need it return a neutral answer: zero, null, false, an empty list or no refusal.
 */
#include "src/features/army/ArmyRules.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"

namespace korvane::army {
namespace {

namespace TS = mdl::TroopStatus;

// Reads a numeric column that may be stored as a number or as text. A missing row, a missing
// column or text that std::stod rejects all give 0, so callers can't tell these from a real 0.
double number(const nlohmann::json* row, const char* key) {
    if (!row) return 0;
    const auto it = row->find(key);
    if (it == row->end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        try {
            return std::stod(it->get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

std::string text(const nlohmann::json* row, const char* key) {
    if (!row) return {};
    const auto it = row->find(key);
    return it != row->end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The key packs the tile as x * 1000 + y, so (12, 34) looks up 12034. Widening x first does the
// multiplication in 64 bits. Tiles stay distinct only while y is within 0 to 999.
const nlohmann::json* castleRow(int x, int y) {
    return GCfg("castleConfig").byKey(static_cast<std::int64_t>(x) * 1000 + y);
}

std::string nameOfTarget(const proto::MovingTroopProto& t) {
    switch (t.targettype()) {
        case mdl::MapNodeType::IronMine: return TT(txt::things::IronMine).text();
        case mdl::MapNodeType::CopperMine: return TT(txt::things::CopperMine).text();
        case mdl::MapNodeType::OilMine: return TT(txt::things::OilWell).text();
        case mdl::MapNodeType::SiMine: return TT(txt::things::SiliconMine).text();
        case mdl::MapNodeType::DiamondMine: return TT(txt::things::DiamondMine).text();
        case mdl::MapNodeType::PlayerBase: return t.targetname();
        case mdl::MapNodeType::EmpireMainBldg:
        case mdl::MapNodeType::EmpireBuff1Bldg:
        case mdl::MapNodeType::EmpireBuff2Bldg:
        case mdl::MapNodeType::EmpireBuff3Bldg: {
            // Empire buildings take their name from the config row of their tile, not from the
            // troop. A missing row is logged and leaves the name empty.
            const auto* row = castleRow(t.targetx(), t.targety());
            if (!row) engine::log().warn("army: no castleConfig row for tile ({}, {})", t.targetx(), t.targety());
            return text(row, "castleName");
        }
        default: return TT(txt::army::Unknown).text();
    }
}

std::string taxPicture(int x, int y) {
    static constexpr const char* kTax[] = {"worldIron2.png", "worldLead2.png", "worldOil2.png", "worldTitanium2.png",
                                           "worldCrys2.png"};
    // Kinds count from 1, the array from 0. A tile without a row reads as kind 0 and, like any
    // kind above 5, gives an empty picture name instead of an out-of-range index.
    const int kind = static_cast<int>(number(castleRow(x, y), "PayTaxesType"));
    return kind >= 1 && kind <= 5 ? kTax[kind - 1] : std::string();
}

std::string pictureOf(const proto::MovingTroopProto& t) {
    switch (t.status()) {
        case TS::OnWay2Target:
            return t.targetx() == kSuperCastleX && t.targety() == kSuperCastleY ? "l_attack_gold.png" : "l_attack.png";
        case TS::CollectingResource:
        case TS::CollectFull: return "l_hold.png";
        case TS::OnWayBackBase: return "l_back.png";
        case TS::OnHoldInNodeWait4Battle: return "l_hold_gold.png";
        case TS::CastleCollecting: return isEmpireTroop(t.type()) ? taxPicture(t.targetx(), t.targety()) : "";
        default: return "l_attack.png";
    }
}

// Rounds up, so 1500 ms becomes 2 s; the floor version below gives 1 s.
std::int64_t ceilDiv1000(std::int64_t ms) {
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(ms) / 1000));
}

std::int64_t floorDiv1000(std::int64_t ms) {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(ms) / 1000));
}

// The collected part is floored before formatting, so 99.7 of 100 doesn't read as full early.
std::string amounts(double collected, double total) {
    return UtilTools::resFormat(std::floor(collected)) + "/" + UtilTools::resFormat(total);
}

// A march's share done; a march of length 0 counts as done.
double marchShare(const MovingRow& row, std::int64_t now) {
    // The clamp matters because end is rounded up while length comes from two floors. A march from
    // 1500 to 4200 ms has end 5 and length 3; at second 1 the raw share is 1 - 4/3, which is shown
    // as 0.
    if (row.length <= 0) return 1;
    return std::clamp(1 - static_cast<double>(row.end - now) / static_cast<double>(row.length), 0.0, 1.0);
}

}  // namespace

// Straight-line distance at 8 seconds a tile plus a fixed 180, floored before and after the speed
// bonus. Offsets of 3 and 4 tiles give distance 5 and 220 s; a bonus of 0.25 makes that 176 s. The
// bonus is a fraction and must stay above -1.
int travelSeconds(int x1, int y1, int x2, int y2, double speedBonus) {
    const double dx = x1 - x2, dy = y1 - y2;
    const double base = std::floor(180 + 8 * std::sqrt(dx * dx + dy * dy));
    return static_cast<int>(std::floor(base / (1 + speedBonus)));
}

int travelSecondsFromBase(const Player& p, int x, int y) {
    if (!p.charInfo) return 0;
    const double bonus = PlayerRules::sumRates(PlayerRules::getBuff(p, mdl::BuffType::IncreaseMapSpeed));
    return travelSeconds(p.charInfo->basex(), p.charInfo->basey(), x, y, bonus);
}

bool isCastleTile(int x, int y) { return castleRow(x, y) != nullptr; }

bool isEmpireTroop(int type) {
    return type == mdl::MovingTroopType::TopEmpire || type == mdl::MovingTroopType::LocalEmpire;
}

// Castle tiles and other tiles have separate counts but share the same VIP cap. With a cap of 3
// and three normal marches, an ordinary tile is refused while a castle tile is still allowed.
// Troops of other types count towards neither.
std::optional<Refusal> marchCapRefusal(const Player& p, int x, int y) {
    if (!p.charInfo) return std::nullopt;
    int normal = 0, empire = 0;
    for (const auto& t : p.charInfo->movingtroopsqueue().movingtroops()) {
        if (t.type() == mdl::MovingTroopType::Normal) ++normal;
        if (isEmpireTroop(t.type())) ++empire;
    }
    const int cap = UtilTools::VIP::row(p.charInfo->vip().level()).troopCount;
    if (isCastleTile(x, y)) {
        if (cap <= empire) return Refusal{txt::homescene::Stationed, txt::army::TroopsVIPLevelLimit};
    } else if (cap <= normal) {
        return Refusal{txt::army::Normal, txt::army::TroopsVIPLevelLimit};
    }
    return std::nullopt;
}

// The queue entry must hold this card and the card itself must carry a nonzero march id; one
// without the other doesn't count. Negative ids mean no general and return early.
bool generalOnMarch(const Player& p, int instId) {
    if (!p.charInfo || instId < 0) return false;
    for (const auto& t : p.charInfo->movingtroopsqueue().movingtroops())
        if (t.has_generalcard() && t.generalcard().instid() == instId && t.generalcard().movingtroopuniqid() != 0)
            return true;
    return false;
}

// Drops empty slots and shifts slot ids from 1-based to 0-based, then sorts by slot, so the result
// doesn't depend on the order of the input.
Troop requestTroop(const std::vector<proto::TroopUnitProto>& slots) {
    Troop troop;
    for (const auto& s : slots)
        if (s.has_tankinfo() && s.tankinfo().count() > 0)
            troop.push_back({s.slotid() - 1, s.tankinfo().id(), s.tankinfo().count()});
    std::sort(troop.begin(), troop.end(), [](const auto& a, const auto& b) { return a.slotid < b.slotid; });
    return troop;
}

MovingRow makeMovingRow(const proto::MovingTroopProto& t) {
    MovingRow r;
    r.uniqid = t.uniqid();
    r.type = t.type();
    r.status = t.status();
    r.targetx = t.targetx();
    r.targety = t.targety();
    r.targetLevel = t.targetlevel();
    r.targetType = t.targettype();
    r.lastResourceUpdateTime = t.lastresourceupdatetime();
    // The load is capped by the site's yield limit when that is positive; otherwise the carrying
    // capacity alone decides.
    r.total = static_cast<double>(t.yieldlimit() > 0 ? std::min(t.collectcapacity(), t.yieldlimit())
                                                     : t.collectcapacity());
    const std::int64_t spanMs = t.endtime() - t.starttime();
    // Units per second over the whole span: 3600 units in 3,600,000 ms is 1. A span of zero or
    // less gives 0 instead of a division by zero.
    r.rate = spanMs > 0 ? r.total * 1000 / static_cast<double>(spanMs) : 0;
    if (t.status() == TS::CollectingResource || t.status() == TS::CastleCollecting) {
        // Only the first positive amount is taken, in this fixed order; the others are ignored.
        for (std::int64_t v : {t.iron(), t.copper(), t.oil(), t.si(), t.diamond()})
            if (v > 0) {
                r.current = static_cast<double>(v);
                break;
            }
    }
    r.end = ceilDiv1000(t.endtime());
    r.length = floorDiv1000(t.endtime()) - floorDiv1000(t.starttime());
    // Replaces the whole-span rate with what is still missing over the time left since the last
    // update, so refreshRow's count back from the end passes through the known amount. A total of
    // 1000 with 400 collected and 600 s left gives 1 per second.
    if (t.status() == TS::CollectingResource && t.endtime() > t.lastresourceupdatetime()) {
        const std::int64_t left = ceilDiv1000(t.endtime() - t.lastresourceupdatetime());
        const double missing = std::max(0.0, r.total - std::ceil(r.current));
        r.rate = left > 0 ? missing / static_cast<double>(left) : 0;
    }
    r.targetName = nameOfTarget(t);
    r.picture = pictureOf(t);
    return r;
}

// Leaves the row unchanged. Collecting rows get an empty view here; their amounts come from
// refreshRow.
RowView firstRowView(const MovingRow& row, std::int64_t now) {
    RowView v;
    if (row.status == TS::OnWay2Target || row.status == TS::OnWayBackBase) {
        v.bar = marchShare(row, now);
        v.label = UtilTools::formatTime(static_cast<double>(row.end - now));
    } else if (row.status == TS::CollectFull) {
        v.bar = 1;
        v.label = UtilTools::resFormat(row.total) + "/" + UtilTools::resFormat(row.total);
    }
    return v;
}

RowView refreshRow(MovingRow& row, std::int64_t now) {
    RowView v;
    switch (row.status) {
        case TS::OnWay2Target:
        case TS::OnWayBackBase:
            if (row.end == 0) break;
            v.label = UtilTools::formatTime(static_cast<double>(row.end - now));
            v.bar = marchShare(row, now);
            // Zero marks the march as arrived. This call still returns the final label and bar,
            // but later calls stop at the check above and return an empty view.
            if (row.end - now <= 0) row.end = 0;
            break;
        case TS::CollectingResource:
        case TS::CastleCollecting: {
            // Once the amount reaches the total it is no longer recomputed, so the row stays full.
            if (row.collected != row.total) {
                // Ordinary collecting counts back from the end: total 1000 at 1 per second with
                // 200 s to go gives 800. Castle collecting counts forward from the last update: 50
                // held, 100 s ago, at 1 per second gives 150. The update time is in milliseconds,
                // hence now * 1000 and the division.
                double c = row.status == TS::CollectingResource
                               ? row.total - static_cast<double>(row.end - now) * row.rate
                               : (static_cast<double>(now) * 1000 - static_cast<double>(row.lastResourceUpdateTime)) *
                                         row.rate / 1000 +
                                     row.current;
                // The inner max keeps the upper bound at or above 0, which std::clamp requires.
                row.collected = std::clamp(c, 0.0, std::max(0.0, row.total));
            }
            // Once full it stays at the total with a full bar.
            v.label = amounts(row.collected, row.total);
            v.bar = row.total > 0 ? std::min(1.0, row.collected / row.total) : 1.0;
            v.endLabel = TT(txt::army::EndsIn).text() + UtilTools::formatTime(static_cast<double>(row.end - now));
            break;
        }
        case TS::CollectFull:
            v.label = UtilTools::resFormat(row.total) + "/" + UtilTools::resFormat(row.total);
            v.bar = 1;
            break;
        default: break;
    }
    return v;
}

// Rounds down with a minimum of 1: 2.5 for 3 tanks costs 7, 0.3 for 2 costs 1. Crystal works the
// same way with a minimum of 5.
std::int64_t repairGold(double perTank, int count) {
    const double g = perTank * count;
    return g < 1 ? 1 : static_cast<std::int64_t>(std::floor(g));
}

std::int64_t repairCrystal(double perTank, int count) {
    const double c = perTank * count;
    return c < 5 ? 5 : static_cast<std::int64_t>(std::floor(c));
}

// Keeps one row per damaged entry in stored order, even when its config is missing; such a row has
// no name or icon and the minimum prices.
std::vector<RepairRow> repairRows(const Player& p) {
    std::vector<RepairRow> rows;
    if (!p.charInfo) return rows;
    for (const auto& t : p.charInfo->tankstorepair().tanks()) {
        const auto* row = tableRows<TankPropertyConfigRow>().byKey(std::int64_t{t.id()});
        if (!row) engine::log().warn("army: damaged tank {} has no TankPropertyConfig row", t.id());
        RepairRow r;
        r.id = t.id();
        r.count = t.count();
        r.name = row ? row->name : std::string();
        r.icon = row ? row->icon : std::string();
        r.gold = repairGold(row ? row->repairMoney : 0, t.count());
        r.crystal = repairCrystal(row ? static_cast<double>(row->repairDiamond) : 0, t.count());
        rows.push_back(std::move(r));
    }
    return rows;
}

// Returns the first template of that type as a pointer into the player's own data, so it must not
// be held across changes to that list.
const proto::StaticTroopProto* storedTemplate(const Player& p, int type) {
    if (!p.charInfo) return nullptr;
    for (const auto& t : p.charInfo->statictrooptemplate().troops())
        if (t.type() == type) return &t;
    return nullptr;
}

bool templateFitsStock(const Player& p, const proto::StaticTroopProto& tmpl) {
    // Sums each tank id over all slots, because slots that fit singly may not fit together: with
    // 50 in stock, two slots of 30 each pass the first check but their total of 60 fails. A
    // template without tanks fits.
    std::map<int, std::int64_t> wanted;
    for (const auto& u : tmpl.units()) {
        if (!u.has_tankinfo()) continue;
        const int stock = PlayerRules::getTankNumAtBase(p, u.tankinfo().id());
        if (stock < u.tankinfo().count()) return false;
        wanted[u.tankinfo().id()] += u.tankinfo().count();
    }
    for (const auto& [id, count] : wanted)
        if (PlayerRules::getTankNumAtBase(p, id) < count) return false;
    return true;
}

std::vector<Offer> pickerOffers(const Player& p, const std::vector<proto::TroopUnitProto>& tanksReady) {
    std::vector<Offer> offers;
    if (!p.charInfo || !p.charInfo->has_tanksatbase()) return offers;
    for (const auto& t : p.charInfo->tanksatbase().tanks()) {
        const auto* row = tableRows<TankPropertyConfigRow>().byKey(std::int64_t{t.id()});
        offers.push_back({t.id(), t.count(), row ? static_cast<int>(row->color) : 0});
    }
    // Highest color first; the stable sort keeps the base's order among equal colors.
    std::stable_sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) { return a.color > b.color; });
    for (const auto& u : tanksReady) {
        if (!u.has_tankinfo()) continue;
        for (auto& o : offers)
            if (o.id == u.tankinfo().id()) {
                // Tanks already placed in slots are taken off the base stock, and offers left with
                // nothing are removed below.
                o.count -= u.tankinfo().count();
                break;
            }
    }
    std::erase_if(offers, [](const Offer& o) { return o.count <= 0; });
    return offers;
}

// Rounds the share up, so 50 percent of 7 gives 4 and the lowest setting still yields 1 tank when
// there is at least one. With none available the result is 0. Percentages outside 1 to 100 are
// clamped, and the product is computed in 64 bits.
int sliderCount(int percent, int most) {
    const std::int64_t p = std::clamp(percent, 1, 100);
    return static_cast<int>((p * most + 99) / 100);
}

}  // namespace korvane::army
