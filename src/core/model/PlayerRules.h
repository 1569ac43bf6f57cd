#pragma once
#include <string_view>
// Rules the client works out from the player record: bonuses, troop composition, buildings and queues,
// storage caps, inventory and social queries. Each is recomputed from the current record and the data
// tables on every call; nothing derived is kept. All read nothing before the first enter-game.
// They are free functions taking `const Player&` (the combat power in PlayerPower.h), in core beside the model;
// UtilTools::buildCountTips, which opens a box, is the UI's (src/ui/UtilToolsViews.h).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/core/model/Player.h"

namespace korvane::PlayerRules {

// ---- Bonuses ----
struct BuffEntry {
    double rateInc = 0;  // fraction over a base of 1
    int from = 0;        // mdl::BuffFrom
    bool operator==(const BuffEntry&) const = default;
};
using BuffList = std::optional<std::vector<BuffEntry>>;  // never an empty list

// The bonuses that apply now to a kind of effect (mdl::BuffType). The tile is read by the collect rate
// only and defaults to the base tile.
BuffList getBuff(const Player& p, int buffType, std::optional<int> x = std::nullopt,
                 std::optional<int> y = std::nullopt);
double sumRates(const BuffList& buffs);
// The secretary rate of a yield type 1 to 5; none without that secretary.
std::optional<double> isBuffInSecretary(const Player& p, int buffType);
// The "secretaryUpgrade" row of a secretary at a level, found by its "secretaryConfig" row's type; null
// without either row.
const nlohmann::json* secretaryUpgradeRow(int secretaryId, int level);
// The own legion's technology bonus as a fraction; 0 outside a legion or without the legion record.
double getGuildTechBuffAsDoublePercent(const Player& p, int guildTechType);

// ---- Troops ----
struct AutoTroopUnit {
    int slotid = 0;  // 0 to 5
    int tankid = 0;
    int tankcount = 0;
    bool operator==(const AutoTroopUnit&) const = default;
};
struct BestGeneral {
    int staticid = -1;  // the card's instance id
    int level = -1;
    bool operator==(const BestGeneral&) const = default;
};

int getMaxUnitCountPerSlot(const Player& p);
std::vector<AutoTroopUnit> getMaxPowerTroopFromBase(const Player& p);
std::vector<AutoTroopUnit> getMaxLoadTroopFromBase(const Player& p);
BestGeneral getBestGeneral(const Player& p);
bool isGeneralFree(const proto::GeneralCardProto& card);
std::vector<proto::GeneralCardProto> getGeneralsInfoByStaticId(const Player& p, int staticId);
std::optional<proto::GeneralCardProto> getFreeGeneralInstByStaticId(const Player& p, int staticId);
const proto::MovingTroopProto* getTroopFromUniqid(const Player& p, std::int64_t uniqid);
int getTankNumAtBase(const Player& p, int tankId);

// ---- Buildings, workers, queues, capacity ----
inline constexpr int kCommandCenterInstId = 6;

int getCommandCenterLevel(const Player& p);
inline int getCommandCenterInstId() { return kCommandCenterInstId; }
// A list of levels for the resource fields, tank factories and storages; one level (0 for none) otherwise.
std::variant<int, std::vector<int>> getBuildingCurrentLv(const Player& p, int buildingType);
bool isMultiInstanceBuilding(int buildingType);
int getTotalBuildingWorkerCount(const Player& p);
int getBusyBuildingWorkerCount(const Player& p);
int getFreeBuildingWorkerCount(const Player& p);
int getOutsideFieldNum(const Player& p);
int getOutsideFreeFieldNum(const Player& p);
int getFreeTechQueueIdlenessNum(const Player& p);
int getFreeItemsBuildQueueIdlenessNum(const Player& p);
int getTotalTankCreatingQueueLen(const Player& p);
int getTankCreatingQueueLength(const Player& p, int factoryInstId);
const proto::TankInBuildProto* getTankCreateItem(const Player& p, int tankId, std::int64_t startTime,
                                                 int factoryInstId);
int getPlaneFactoryQueueCapacity(const Player& p);
int getFreePlaneFactoryQueueIdlenessNum(const Player& p);
int getFreeSpeedupTime(const Player& p);  // seconds
// Storage cap of one building; 0 with a log line for an instance id the record lacks.
double getResourceCapacity(const Player& p, int buildingInstId);
double getResCapacityByIDAndLevel(const Player& p, int buildingType, int level);
double getProtectedResourceCapacity(const Player& p);
double getAllBuildingsResourceCapacity(const Player& p, int resourceType);
std::int64_t getGold(const Player& p);
int getGoldRecoveryProsperityNeed(const Player& p);

// ---- Inventory and equipment ----
int getItemNum(const Player& p, int itemId);
int getSkillBookNum(const Player& p);
int getUpgradeLeadershipItemNum(const Player& p);
int getGeneralComposeItemNum(const Player& p);
int getCanUseItemNum(const Player& p);
int getMaxEquipsNum(const Player& p);
int getCurrentEquipsNum(const Player& p);
int getEquipPackFreePosition(const Player& p);
// Whether opening the boxes would overflow the equipment store; none without a box count.
std::optional<bool> isBoxOpenEquipsFull(const Player& p, std::optional<int> boxItemId, std::optional<int> boxCount);
// Free equipment draws ready, 0 to 7.
int getCountOfEquips(const Player& p);
double solveFreeTimesOfEquips(const Player& p, std::int64_t lastDrawTimeMs, int intervalSeconds);

// ---- Social, purchase and progress ----
bool isConcerned(const Player& p, int playerId);
bool isFriend(const Player& p, int playerId);
std::optional<std::vector<proto::BriefPlayerProto>> getConcernerNotFriend(const Player& p);
std::optional<std::vector<proto::BriefPlayerProto>> getFollowerNotFriend(const Player& p);
const proto::BriefPlayerProto* getFriendBaseInfo(const Player& p, int playerId);
// "toGet", "toGive" or none.
std::optional<std::string> getBlessStatus(const Player& p, int friendId);
int getReceivedBlessingNum(const Player& p);
bool isInBlackList(const Player& p, int playerId);
bool isPaidPlayer(const Player& p);
// Whether the purchase counter of that id was bought at least once.
bool hasPurchasedCounterId(const Player& p, int counterId);
// A store product id (without its time stamp) bought at least once: "….gold3" is counter 3, "giftpack60"
// counter 10060, a plain number itself.
bool hasPurchasedProductId(const Player& p, std::string_view productId);
// "invalid", "claimed" or "ready".
std::string getWeeklyCardStatus(const Player& p);
bool instanceIsFinished(const Player& p, int instanceId);
std::optional<proto::VariableValueProto> getStoryQuestChapterData(const Player& p);
int getQuestFinishedNum(const Player& p);
int getGender(const Player& p);
// Consecutive sign-in days whose reward is not claimed yet.
int unclaimedSignInDays(const Player& p);
// rmbPurchases becomes the purchase record of the server message.
void onRMBPurchasesChanged(Player& p, const proto::RMBPurchasesProto& purchases);
// The legion's unread report marks: id 1 the military reports, any other id the civilian ones.
void onGuildMiliCiviReadInfo(Player& p, int id, int value);
// Normal + report + system unread mail.
int getUnreadMailNum(const Player& p);
// Whether the own legion's leader is the player; false without a legion record.
bool isLeader(const Player& p);
// The activity button's badge from the claimable counts (the first entry is the overall count).
int getActRewardNum(const Player& p, const std::vector<proto::VariableValueProto>& activityRewardCounts);

}  // namespace korvane::PlayerRules
