/*
 * Answers questions about a player's base from the player record and the config tables: building
 * levels, free workers, outside fields, queue slots and storage limits. Nothing here changes the
 * player. An absent record is read as a base without buildings at VIP level 0. Queue limits come
 * from the VIP row, and storage limits are summed from baseCap and then raised once by
 * withProtection. Free counts are a limit minus what is in use, so the queue and field counts can
 * drop below zero.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"

namespace korvane::PlayerRules {

namespace BType = mdl::BuildingType;

namespace {

using Buildings = google::protobuf::RepeatedPtrField<proto::BuildingProto>;

const Buildings* buildingsOf(const Player& p) { return p.charInfo ? &p.charInfo->buildings().buildings() : nullptr; }

int vipLevel(const Player& p) { return p.charInfo ? p.charInfo->vip().level() : 0; }

int queueLength(const Player& p) { return UtilTools::VIP::row(vipLevel(p)).waitingQueueCount; }

// Both times must be set; a building with only one of them counts as idle.
bool upgrading(const proto::BuildingProto& b) { return b.upgradestarttime() != 0 && b.upgradeendtime() != 0; }

// Tank factories in record order, no more than the base may have.
int tankFactoryCount(const Player& p, bool builtOnly) {
    const auto* buildings = buildingsOf(p);
    if (!buildings) return 0;
    // Without a config row the limit is 0, so no factory is counted whatever the record holds.
    const auto* row = tableRows<BuildingConfigRow>().byKey(std::int64_t{BType::TankFactory});
    const int maxCount = row ? static_cast<int>(row->maxCount) : 0;
    int count = 0;
    for (const auto& b : *buildings) {
        if (count >= maxCount) break;
        // A level 0 factory skipped under builtOnly does not use up the limit, so a later built
        // one can still count.
        if (b.id() == BType::TankFactory && (!builtOnly || b.level() > 0)) ++count;
    }
    return count;
}

double baseCap(int type, int level) {
    const auto* row = tableRows<BuildingResourceConfigRow>().of(GConfig::getBuildingResourceConfig(type, level));
    return row ? static_cast<double>(row->cap) : 0;
}

// The summed rate comes on top of the whole: a sum of 0.5 turns 1000 into 1500.
double withProtection(const Player& p, double cap) {
    const auto buffs = getBuff(p, mdl::BuffType::ResourceProtection);
    return buffs ? cap * (1 + sumRates(buffs)) : cap;
}

}  // namespace

// std::get throws if the variant holds the vector, so the command center must stay outside
// isMultiInstanceBuilding.
int getCommandCenterLevel(const Player& p) { return std::get<int>(getBuildingCurrentLv(p, BType::CommandCenter)); }

bool isMultiInstanceBuilding(int type) {
    // The range test relies on the order of the enum values: a type numbered between the two
    // factories counts as multi-instance too.
    return (type >= BType::IronFactory && type <= BType::DiamondFactory) || type == BType::TankFactory ||
           type == BType::Storage;
}

// The type alone decides which alternative is returned, not how many buildings exist. A
// multi-instance type gives its levels in record order, possibly none; another type gives the
// level of the first match, or 0.
std::variant<int, std::vector<int>> getBuildingCurrentLv(const Player& p, int buildingType) {
    const auto* buildings = buildingsOf(p);
    if (isMultiInstanceBuilding(buildingType)) {
        std::vector<int> levels;
        if (buildings)
            for (const auto& b : *buildings)
                if (b.id() == buildingType) levels.push_back(b.level());
        return levels;
    }
    if (buildings)
        for (const auto& b : *buildings)
            if (b.id() == buildingType) return b.level();
    return 0;
}

int getTotalBuildingWorkerCount(const Player& p) { return p.charInfo ? p.charInfo->buildingworkercount() : 0; }

int getBusyBuildingWorkerCount(const Player& p) {
    const auto* buildings = buildingsOf(p);
    if (!buildings) return 0;
    const int total = getTotalBuildingWorkerCount(p);
    int busy = 0;
    for (const auto& b : *buildings) {
        // Stopping at the total keeps the free worker count from going negative when more
        // buildings are upgrading than there are workers.
        if (busy >= total) break;
        if (upgrading(b)) ++busy;
    }
    return busy;
}

int getFreeBuildingWorkerCount(const Player& p) {
    return getTotalBuildingWorkerCount(p) - getBusyBuildingWorkerCount(p);
}

int getOutsideFieldNum(const Player& p) {
    const int c = getCommandCenterLevel(p);
    // The divisions drop fractions. Level 25 gives 14 + 2 + 1 = 17 fields and level 0 gives 2; the
    // first term stops growing at level 66, the second at 60.
    return std::min(c / 2 + 2, 35) + std::min(c / 10, 6) + (c >= 3 ? 1 : 0);
}

int getOutsideFreeFieldNum(const Player& p) {
    const auto* buildings = buildingsOf(p);
    // Ids below the command center's are taken as outside fields, so the order of the ids matters.
    // A field counts as used even at level 0.
    const auto fields = buildings ? std::count_if(buildings->begin(), buildings->end(),
                                                  [](const auto& b) { return b.id() < BType::CommandCenter; })
                                  : 0;
    return getOutsideFieldNum(p) - static_cast<int>(fields);
}

int getFreeTechQueueIdlenessNum(const Player& p) {
    int researching = 0;
    if (p.charInfo)
        for (const auto& t : p.charInfo->technologies().techs())
            if (t.upgradestarttime() != 0 && t.upgradeendtime() != 0) ++researching;
    return queueLength(p) - researching;
}

int getFreeItemsBuildQueueIdlenessNum(const Player& p) {
    const int jobs = p.charInfo ? p.charInfo->itemsinbuild().itemsinbuild_size() : 0;
    return queueLength(p) - jobs;
}

// Waiting jobs count as well as started ones, across all factories; getTankCreatingQueueLength
// counts only started jobs of one factory.
int getTotalTankCreatingQueueLen(const Player& p) {
    if (!p.charInfo) return 0;
    const auto& jobs = p.charInfo->buildingtanks().buildingtanks();
    return static_cast<int>(std::count_if(jobs.begin(), jobs.end(), [](const auto& j) { return j.isupgrade() == 0; }));
}

int getTankCreatingQueueLength(const Player& p, int factoryInstId) {
    if (!p.charInfo) return 0;
    const auto& jobs = p.charInfo->buildingtanks().buildingtanks();
    return static_cast<int>(std::count_if(jobs.begin(), jobs.end(), [&](const auto& j) {
        return j.factoryinstid() == factoryInstId && j.isupgrade() == 0 && j.starttime() > 0;
    }));
}

// The pointer leads into the player's own record, so it must not be kept across changes to the
// list of tank jobs.
const proto::TankInBuildProto* getTankCreateItem(const Player& p, int tankId, std::int64_t startTime,
                                                 int factoryInstId) {
    if (!p.charInfo) return nullptr;
    for (const auto& j : p.charInfo->buildingtanks().buildingtanks())
        if (j.tankinfo().id() == tankId && j.starttime() == startTime && j.factoryinstid() == factoryInstId &&
            j.isupgrade() == 0)
            return &j;
    return nullptr;
}

// Unbuilt factories count here but not in the free number below. With one built and one level 0
// factory, a queue length of 3 and 2 jobs, the capacity is 6 while 1 slot is free.
int getPlaneFactoryQueueCapacity(const Player& p) { return tankFactoryCount(p, false) * queueLength(p); }

int getFreePlaneFactoryQueueIdlenessNum(const Player& p) {
    return tankFactoryCount(p, true) * queueLength(p) - getTotalTankCreatingQueueLen(p);
}

int getFreeSpeedupTime(const Player& p) {
    // Without VIP data the answer is 0, not the figure of the VIP 0 row.
    if (!p.charInfo || !p.charInfo->has_vip()) return 0;
    return UtilTools::VIP::row(p.charInfo->vip().level()).freeSpeedUpTime * 60;
}

double getResCapacityByIDAndLevel(const Player& p, int buildingType, int level) {
    return withProtection(p, baseCap(buildingType, level));
}

double getResourceCapacity(const Player& p, int buildingInstId) {
    const auto* buildings = buildingsOf(p);
    if (buildings)
        for (const auto& b : *buildings)
            if (b.instid() == buildingInstId) return getResCapacityByIDAndLevel(p, b.id(), b.level());
    engine::log().warn("getResourceCapacity: invaild instId {}", buildingInstId);
    return 0;
}

double getProtectedResourceCapacity(const Player& p) {
    const auto* buildings = buildingsOf(p);
    double cap = 0;
    int storages = 0;
    if (buildings)
        for (const auto& b : *buildings) {
            if (b.id() != BType::Storage) continue;
            cap += baseCap(b.id(), b.level());
            // Only the first two storages in record order are protected, whatever the levels of
            // later ones.
            if (++storages == 2) break;
        }
    return withProtection(p, cap);
}

double getAllBuildingsResourceCapacity(const Player& p, int resourceType) {
    const auto* buildings = buildingsOf(p);
    if (!buildings) return 0;
    // The bonus is the same for every building, so it is asked for once.
    double cap = 0;
    // Storages and the command center count towards every resource type. The single condition adds
    // a building once even if it matches twice.
    for (const auto& b : *buildings)
        if (b.id() == resourceType || b.id() == BType::Storage || b.id() == BType::CommandCenter)
            cap += baseCap(b.id(), b.level());
    return withProtection(p, cap);
}

std::int64_t getGold(const Player& p) {
    // Widening the first operand makes the addition 64-bit, so two large int balances cannot
    // overflow.
    return p.charInfo ? static_cast<std::int64_t>(p.charInfo->gold1()) + p.charInfo->gold2() : 0;
}

int getGoldRecoveryProsperityNeed(const Player& p) {
    if (!p.charInfo) return 0;
    const double missing = static_cast<double>(p.charInfo->totalprosperity()) - p.charInfo->curprosperity();
    // Whole points times 2 %: work in hundredths so that 1000 points cost exactly 20.
    return static_cast<int>(std::ceil(missing * 2 / 100));
}

}  // namespace korvane::PlayerRules
