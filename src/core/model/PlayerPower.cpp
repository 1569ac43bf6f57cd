/*
 * Rates the fighting power of a tank stack or a whole formation. Each source of bonuses
 * (technologies with skills, equipment, spare parts, the general) is first gathered into an
 * AttrTable, which powerOf then weighs against the tank's own attack and life. The power of each
 * source is worked out separately and added to the base power, so bonuses from different sources
 * do not multiply each other. getFullPower does this for one stack; getTroopsPower does it for
 * many units and reuses the tables within the call. A tank without a config row has no power.
 */
#include "src/core/model/PlayerPower.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"

namespace korvane {

using nlohmann::json;
using UtilTools::rowNumber;

namespace {

// The order of the table below matters, since getTechSkillAttrTable picks the row by tank type
// minus 1.
struct TypeBonusIds {
    int atkTech, lifeTech, atkSkill, lifeSkill;
};
// By tank type 1 to 4.
constexpr std::array<TypeBonusIds, 4> kTypeBonus{{
    {mdl::TechType::TankType1Attack, mdl::TechType::TankType1Life, mdl::PlayerSkillType::TankType1Attack,
     mdl::PlayerSkillType::TankType1Life},
    {mdl::TechType::TankType2Attack, mdl::TechType::TankType2Life, mdl::PlayerSkillType::TankType2Attack,
     mdl::PlayerSkillType::TankType2Life},
    {mdl::TechType::TankType3Attack, mdl::TechType::TankType3Life, mdl::PlayerSkillType::TankType3Attack,
     mdl::PlayerSkillType::TankType3Life},
    {mdl::TechType::TankType4Attack, mdl::TechType::TankType4Life, mdl::PlayerSkillType::TankType4Attack,
     mdl::PlayerSkillType::TankType4Life},
}};

int techLevel(const CharInfoProto& c, int id) { return UtilTools::levelOf(c.technologies().techs(), id); }
int skillLevel(const CharInfoProto& c, int id) { return UtilTools::levelOf(c.playerskills().skills(), id); }

// The four rates raised by a commander skill and a legion technology each.
struct RateBonus {
    int skill;
    int guildTech;
    // The member pointer names the field to fill, so one loop in getTechSkillAttrTable serves all
    // four rates.
    double AttrTable::*rate;
};
constexpr std::array<RateBonus, 4> kRateBonus{{
    {mdl::PlayerSkillType::IncreaseHit, mdl::GuildTechType::IncreaseHit, &AttrTable::hitRateInc},
    {mdl::PlayerSkillType::IncreaseDodge, mdl::GuildTechType::IncreaseDodge, &AttrTable::dodgeRateInc},
    {mdl::PlayerSkillType::IncreaseCrit, mdl::GuildTechType::IncreaseCrit, &AttrTable::critRateInc},
    {mdl::PlayerSkillType::IncreaseDeCrit, mdl::GuildTechType::IncreaseDeCrit, &AttrTable::deCritRateInc},
}};

// The values index kFields in partAmount, so the order here and the order of the rows there must
// change together.
enum class Stat { Hp, Atk, Armor, Spear };
// Stats raised by each tank-part slot kind 1 to 8.
constexpr std::array<std::array<std::optional<Stat>, 2>, 8> kPartStats{{
    {Stat::Hp, std::nullopt},
    {Stat::Atk, std::nullopt},
    {Stat::Armor, std::nullopt},
    {Stat::Spear, std::nullopt},
    {Stat::Hp, Stat::Armor},
    {Stat::Atk, Stat::Spear},
    {Stat::Atk, Stat::Hp},
    {Stat::Spear, Stat::Armor},
}};

// The amount grows linearly with level and star. A base of 0.1, 0.02 per level and 0.05 per star
// give 0.3 at level 5 with 2 stars.
double partAmount(const json& row, const proto::SparePartProto& part, Stat stat) {
    static constexpr std::array<std::array<std::string_view, 3>, 4> kFields{{
        {"hpBase", "hpReinforce", "hpTransform"},
        {"atkBase", "atkReinforce", "atkTransform"},
        {"armorBase", "armorReinforce", "armorTransform"},
        {"spearBase", "spearReinforce", "spearTransform"},
    }};
    const auto& f = kFields[static_cast<std::size_t>(stat)];
    return rowNumber(row, f[0]) + part.level() * rowNumber(row, f[1]) + part.star() * rowNumber(row, f[2]);
}

// Life and attack amounts are shares of the tank's own value, while armor and spear amounts are
// plain additions.
void addStat(AttrTable& t, Stat stat, double amount) {
    switch (stat) {
        case Stat::Hp: t.hpIncPercent += amount; break;
        case Stat::Atk: t.atkIncPercent += amount; break;
        case Stat::Armor: t.armorInc += amount; break;
        case Stat::Spear: t.spearInc += amount; break;
    }
}

const TankPropertyConfigRow* tankRow(int tankId) {
    return tableRows<TankPropertyConfigRow>().of(GConfig::getTankProperty(tankId));
}

// An unknown tank gets type 0. The power methods then still end at 0, because
// getPowerUsingAttrTable finds no row either.
int tankTypeOf(int tankId) {
    const auto* tank = tankRow(tankId);
    return tank ? static_cast<int>(tank->type) : 0;
}

}  // namespace

// The fields of a tank row that the formulas read, read once.
struct PowerHelper::TankStats {
    explicit TankStats(const TankPropertyConfigRow& tank)
        : type(static_cast<int>(tank.type)),
          factor(typeFactor(type)),
          atk(static_cast<double>(tank.atk)),
          maxHp(static_cast<double>(tank.maxHp)),
          load(static_cast<double>(tank.load)) {
        // Its own stats as a bonus table: 100 % of its attack and life, its rates, spear and armor.
        own.atkIncPercent = 1;
        own.hpIncPercent = 1;
        own.hitRateInc = tank.hitRate;
        own.dodgeRateInc = tank.dodgeRate;
        own.critRateInc = tank.critRate;
        own.deCritRateInc = tank.deCritRate;
        own.spearInc = static_cast<double>(tank.spear);
        own.armorInc = static_cast<double>(tank.armor);
    }
    // Must stay declared before factor: members are initialised in declaration order, and factor
    // is computed from type.
    int type;
    double factor;
    double atk;
    double maxHp;
    double load;
    // Lets getBasePower use the same formula as the bonuses, with the tank itself as the source.
    AttrTable own;
};

// An unknown type gets factor 0, which removes the attack term from powerOf but leaves the other
// terms in place.
double PowerHelper::typeFactor(int tankType) {
    using namespace mdl::PowerBaseParams;
    switch (tankType) {
        case 1: return Type1Factor;
        case 2: return Type2Factor;
        case 3: return Type3Factor;
        case 4: return Type4Factor;
        default: return 0;
    }
}

double PowerHelper::powerOf(const TankStats& tank, int count, const AttrTable& b) {
    using namespace mdl::PowerBaseParams;
    // Only attack and life scale with the tank: attack 200 with a bonus of 0.1 adds 20 times its
    // coefficient and the type factor. Rates, spear and armor count the same for every tank. The
    // formula is linear in the bonus table, so the powers of separate tables can simply be added.
    return (tank.atk * b.atkIncPercent * AtkCoef * tank.factor + tank.maxHp * b.hpIncPercent * HpCoef +
            b.hitRateInc * HitRateCoef + b.dodgeRateInc * DodgeRateCoef + b.critRateInc * CritRateCoef +
            b.deCritRateInc * DeCritRateCoef + b.spearInc * SpearCoef + b.armorInc * ArmorCoef) *
           count;
}

double PowerHelper::getBasePower(int tankId, int count) const {
    const auto* tank = tankRow(tankId);
    if (!tank) return 0;
    const TankStats stats(*tank);
    return powerOf(stats, count, stats.own);
}

// Gives only what the bonus table contributes; the base power is not included.
double PowerHelper::getPowerUsingAttrTable(int tankId, int count, const AttrTable& bonus) const {
    const auto* tank = tankRow(tankId);
    return tank ? powerOf(TankStats(*tank), count, bonus) : 0;
}

AttrTable PowerHelper::getTechSkillAttrTable(int tankType) const {
    AttrTable t;
    const auto* c = player_->charInfo.get();
    if (!c) return t;
    // The range check guards the array index. Other types keep attack and life at 0 but still
    // receive the four rates below.
    if (tankType >= 1 && tankType <= 4) {
        const auto& ids = kTypeBonus[static_cast<std::size_t>(tankType - 1)];
        // A technology level is worth 5 % and a skill level 1 %: technology 4 with skill 10 gives
        // 0.3.
        t.atkIncPercent = techLevel(*c, ids.atkTech) * 0.05 + skillLevel(*c, ids.atkSkill) * 0.01;
        t.hpIncPercent = techLevel(*c, ids.lifeTech) * 0.05 + skillLevel(*c, ids.lifeSkill) * 0.01;
    }
    // The rate is assigned, not added, so each row of kRateBonus needs a field of its own.
    for (const auto& b : kRateBonus)
        t.*b.rate = skillLevel(*c, b.skill) * 0.01 +
                    PlayerRules::getGuildTechBuffAsDoublePercent(*player_, b.guildTech);
    return t;
}

AttrTable PowerHelper::getEquipAttrTable(int position) const {
    AttrTable t;
    const auto* c = player_->charInfo.get();
    if (!c) return t;
    const auto& table = GCfg("equipsDataConfig");
    for (const auto& e : c->equips().equips()) {
        // Equipment belongs to a formation position, so whichever tank stands there gets the
        // bonus.
        if (e.ownerpositionid() != position) continue;
        const auto* row = table.byKey(e.id());
        if (!row) continue;
        const auto bonus = UtilTools::equipBonusFigure(*row, e.level());
        if (!bonus) continue;
        // The figure is a percentage, while the table holds fractions: 15 becomes 0.15. Several
        // pieces at one position add up.
        const double amount = bonus->figure / 100;
        switch (bonus->type) {
            case mdl::EquipBuffType::IncreaseCrit: t.critRateInc += amount; break;
            case mdl::EquipBuffType::IncreaseLife: t.hpIncPercent += amount; break;
            case mdl::EquipBuffType::IncreaseAttack: t.atkIncPercent += amount; break;
            case mdl::EquipBuffType::IncreaseHit: t.hitRateInc += amount; break;
            case mdl::EquipBuffType::IncreaseDodge: t.dodgeRateInc += amount; break;
            case mdl::EquipBuffType::IncreaseDeCrit: t.deCritRateInc += amount; break;
            default: break;
        }
    }
    return t;
}

AttrTable PowerHelper::getSparePartAttrTable(int tankType) const {
    AttrTable t;
    const auto* c = player_->charInfo.get();
    if (!c) return t;
    const auto& table = tableRows<PartsConfigRow>();
    for (const auto& part : c->parts().parts()) {
        // Parts that are not mounted are skipped. Beyond this test the position plays no role: a
        // mounted part helps all tanks of its type.
        if (part.equippedpositionid() <= 0) continue;
        const json* raw = table.raw().byKey(std::int64_t{part.staticid()});
        const auto* row = table.of(raw);
        if (!row || static_cast<int>(row->tankType) != tankType) continue;
        const int kind = static_cast<int>(row->part);
        // Kind minus 1 indexes kPartStats, so other values must be dropped first. Kind 5, for
        // example, raises both life and armor, each by its own amount.
        if (kind < 1 || kind > 8) continue;
        // The stat amounts are number texts in the table; the raw row reads them as numbers.
        for (const auto& stat : kPartStats[static_cast<std::size_t>(kind - 1)])
            if (stat) addStat(t, *stat, partAmount(*raw, part, *stat));
    }
    return t;
}

AttrTable PowerHelper::getGeneralAttrTable(const GeneralRef& general) const {
    AttrTable t;
    // A static id of -1 stands for no general and gives an empty table.
    if (general.staticId == -1) return t;
    const auto* row = tableRows<GeneralConfigRow>().byKey(std::int64_t{general.staticId});
    if (!row || row->property.empty()) return t;
    const auto& properties = tableRows<GeneralPropertyRow>();
    // The property field is a list of row ids separated by "|"; ids without a row are skipped and
    // the rest add up.
    for (const auto& id : UtilTools::stringSplit(row->property, '|')) {
        const auto* prop = properties.byKey(std::string_view(id));
        if (!prop) continue;
        const std::string& type = prop->propertyType;
        // The value is used as it stands, without the division by 100 that equipment figures get.
        const double value = prop->propertyValue;
        // The names must match the table texts exactly, and an unknown one is ignored. "DefRate"
        // feeds deCritRateInc, not armor.
        if (type == "Atk") t.atkIncPercent += value;
        else if (type == "MaxHP") t.hpIncPercent += value;
        else if (type == "HitRate") t.hitRateInc += value;
        else if (type == "DodgeRate") t.dodgeRateInc += value;
        else if (type == "CritRate") t.critRateInc += value;
        else if (type == "DefRate") t.deCritRateInc += value;
    }
    return t;
}

double PowerHelper::getTechSkillPower(int tankId, int count) const {
    return getPowerUsingAttrTable(tankId, count, getTechSkillAttrTable(tankTypeOf(tankId)));
}

double PowerHelper::getEquipPower(int tankId, int count, int position) const {
    return getPowerUsingAttrTable(tankId, count, getEquipAttrTable(position));
}

double PowerHelper::getSparePartPower(int tankId, int count) const {
    return getPowerUsingAttrTable(tankId, count, getSparePartAttrTable(tankTypeOf(tankId)));
}

double PowerHelper::getGeneralPower(int tankId, int count, const GeneralRef& general) const {
    return getPowerUsingAttrTable(tankId, count, getGeneralAttrTable(general));
}

// The position affects only the equipment share. Without a general that share is left out and the
// rest stays the same.
double PowerHelper::getFullPower(int tankId, int count, const std::optional<GeneralRef>& general, int position) const {
    double power = getBasePower(tankId, count) + getTechSkillPower(tankId, count) +
                   getEquipPower(tankId, count, position) + getSparePartPower(tankId, count);
    if (general) power += getGeneralPower(tankId, count, *general);
    return power;
}

// This is the plain load; the legion bonus is not included and has to be taken from
// getLoadIncPercent.
double PowerHelper::getLoad(int tankId, int count) const {
    const auto* tank = tankRow(tankId);
    return tank ? static_cast<double>(tank->load) * count : 0;
}

// The argument is ignored, so the result is the same for every value passed.
double PowerHelper::getLoadIncPercent(int) const {
    return PlayerRules::getGuildTechBuffAsDoublePercent(*player_, mdl::GuildTechType::LoadRefine);
}

TroopPower PowerHelper::getTroopsPower(std::span<const proto::TroopUnitProto> units,
                                       std::optional<int> generalStaticId) const {
    TroopPower total;
    // Ids of 0 and below count as no general here, which is wider than the -1 test in
    // getGeneralAttrTable.
    const bool withGeneral = generalStaticId && *generalStaticId > 0;
    // Only the static id is read there, so the 0 in the second place has no effect on the table.
    const AttrTable general = withGeneral ? getGeneralAttrTable({*generalStaticId, 0}) : AttrTable{};
    // The bonus tables depend only on the tank type or the position: each is worked out once per call.
    std::array<std::optional<AttrTable>, 5> techSkill, parts;
    std::array<std::optional<AttrTable>, 8> equip;
    // Calls make only while the slot is empty. The returned reference points into the arrays
    // above, which outlive the loop.
    auto once = [](auto& slot, auto make) -> const AttrTable& {
        if (!slot) slot = make();
        return *slot;
    };
    for (const auto& unit : units) {
        if (!unit.has_tankinfo()) continue;
        const int position = unit.slotid();
        const int n = unit.tankinfo().count();
        // Added before the row lookup, so units of an unknown tank still count in unitNum but
        // bring no power or load.
        total.unitNum += n;
        const auto* tank = tankRow(unit.tankinfo().id());
        if (!tank) continue;
        const TankStats stats(*tank);
        const int type = stats.type;
        const auto typeSlot = static_cast<std::size_t>(std::clamp(type, 0, 4));
        // The clamp keeps the index inside the array; the table itself is built from the position
        // as given.
        const auto positionSlot = static_cast<std::size_t>(std::clamp(position, 0, 7));
        const double base = powerOf(stats, n, stats.own);
        const double equipPower = powerOf(stats, n,
                                          once(equip[positionSlot], [&] { return getEquipAttrTable(position); }));
        const double techSkillPower = powerOf(stats, n,
                                              once(techSkill[typeSlot], [&] { return getTechSkillAttrTable(type); }));
        const double partPower = powerOf(stats, n, once(parts[typeSlot], [&] { return getSparePartAttrTable(type); }));
        const double generalPower = withGeneral ? powerOf(stats, n, general) : 0;
        total.basePower += base;
        total.equipPower += equipPower;
        total.techSkillPower += techSkillPower;
        total.partPower += partPower;
        total.load += stats.load * n;
        total.generalPower += generalPower;
        // Adds the same five shares as getFullPower: a base of 100 with 20, 10, 5 and no general
        // gives 135 for the unit.
        total.fullPower += base + techSkillPower + equipPower + partPower + generalPower;
    }
    return total;
}

}  // namespace korvane
