#pragma once
// Combat power of tanks: the base part and the parts added by technologies and skills, the equipment worn at
// a troop position, the tank parts fitted to the tank type and a general; the totals of a troop with its
// load. Stateless: every call reads the current record, legion bonuses and data tables.
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"

namespace korvane {

// Bonuses over a tank's own stats: attack and life as fractions of them, the rest absolute.
struct AttrTable {
    double atkIncPercent = 0;
    double hpIncPercent = 0;
    double hitRateInc = 0;
    double dodgeRateInc = 0;
    double critRateInc = 0;
    double deCritRateInc = 0;
    double spearInc = 0;
    double armorInc = 0;
};

struct GeneralRef {
    int staticId = -1;  // -1: no general
    int level = 0;
};

struct TroopPower {
    double basePower = 0;
    double equipPower = 0;
    double fullPower = 0;
    double generalPower = 0;
    double load = 0;
    double partPower = 0;
    double techSkillPower = 0;
    int unitNum = 0;
};

class PowerHelper {
public:
    explicit PowerHelper(const Player& player = Player::instance()) : player_(&player) {}

    double getBasePower(int tankId, int count) const;
    double getTechSkillPower(int tankId, int count) const;
    double getEquipPower(int tankId, int count, int position) const;
    double getSparePartPower(int tankId, int count) const;
    double getGeneralPower(int tankId, int count, const GeneralRef& general) const;
    double getFullPower(int tankId, int count, const std::optional<GeneralRef>& general, int position) const;
    double getPowerUsingAttrTable(int tankId, int count, const AttrTable& bonus) const;

    AttrTable getTechSkillAttrTable(int tankType) const;
    AttrTable getEquipAttrTable(int position) const;
    AttrTable getSparePartAttrTable(int tankType) const;
    AttrTable getGeneralAttrTable(const GeneralRef& general) const;

    double getLoad(int tankId, int count) const;
    double getLoadIncPercent(int tankType) const;
    // Units with `slotid` the troop position 1 to 6; a unit without tank info is an empty position.
    TroopPower getTroopsPower(std::span<const proto::TroopUnitProto> units, std::optional<int> generalStaticId) const;

    // The type factor of a tank type (1 to 4); 0 for another type.
    static double typeFactor(int tankType);

private:
    struct TankStats;
    static double powerOf(const TankStats& tank, int count, const AttrTable& bonus);
    const Player* player_;
};

}  // namespace korvane
