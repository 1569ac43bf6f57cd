#pragma once
// The shared utility table's game rules: the VIP table, build and research times, gold prices of time,
// the build-worker offer, and the world and game lookups. The figures that vary are read from the player
// record at each call; a missing record counts as VIP 0 with nothing built.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <google/protobuf/repeated_field.h>
#include <nlohmann/json.hpp>

#include "proto/ExternalCommonProtocol.pb.h"

namespace engine {
class Node;
}

namespace korvane::UtilTools {

// A row's field as a number: a number, or a text holding one; 0 when missing or not a number.
double rowNumber(const nlohmann::json& row, std::string_view field);

// `level` of the first record of that id in a record list (technologies, skills, buildings); 0 for none.
template <class List>
int levelOf(const List& records, int id) {
    for (const auto& r : records)
        if (r.id() == id) return r.level();
    return 0;
}

// ---- VIP table ----
struct VipRow {
    int waitingQueueCount;     // places of one production queue
    int buyBuildingSeatCount;  // most build workers
    int troopCount;            // most troops of one kind on the march
    int vipExp;                // experience at which the level is reached
    int freeSpeedUpTime;       // minutes
    int buyPVPTokenTimeLimit;  // arena challenges bought per day
};

namespace VIP {
inline constexpr int BuildingSeat3CountPrice = 1;
inline constexpr int BuildingSeat4CountPrice = 50;
inline constexpr int BuildingSeatCountPrice = 500;
inline constexpr int maxBuildCountVipLevel = 9;
inline constexpr int maxVipLevel = 12;
// The row of a VIP level; levels outside 0 to 12 take the nearest row.
const VipRow& row(int vipLevel);
// Price of worker number n (the third costs 1, the fourth 50, any other 500).
int workerPrice(int workerNumber);
}  // namespace VIP

// The signed-in player's VIP level, 0 without a record or a VIP record.
int currentVipLevel();

// ---- Fixed figures ----
inline constexpr int TankSlotPrice = 200;
inline constexpr int SparePartSlotPrice = 400;
inline constexpr int ArenaChallengeTimePrice = 20;
inline constexpr int sweepVipLevel = 3;
inline constexpr int resRate = 1;
inline constexpr int resCapRate = 1;
namespace timeInterval {
inline constexpr int timeGreen = 14400;
inline constexpr int timeBlue = 86400;
inline constexpr int timePurple = 172800;
}  // namespace timeInterval
enum class BuildMsgType : int { CAN_BUY = 1, VIP_UP = 2, MAX_LEVEL = 3 };

// ---- Time and price rules ----
// Building upgrade time after the refine technology and the VIP level; not rounded.
double getRealNeedTime(double seconds);
// Research time after the science centre and the VIP level; not rounded.
double getRealTechNeedTime(double seconds);
// One gold per started minute; 0 for no time or a negative one.
int timeOfGold(std::optional<double> seconds);
// `reqGold` of the first row with that `id` and `currentLevel`.
std::optional<int> getReqGoldOfBuilding(const nlohmann::json& upgradeRows, int buildingId, int level);
// True while the building can still be upgraded; none when no row has that id. The level may be a number or
// its decimal text.
std::optional<bool> checkIsMaxLevel(const nlohmann::json& buildingRows, int buildingId, const nlohmann::json& level);
// Buildings whose two upgrade times are both set: the busy build workers.
int getBuildCount(const google::protobuf::RepeatedPtrField<proto::BuildingProto>* buildings);
BuildMsgType getBuildMsgType();

// What the offer of one more build worker shows: the answer, the workers owned, how many more the VIP level
// allows and the price of the next one.
struct BuildWorkerOffer {
    BuildMsgType type = BuildMsgType::MAX_LEVEL;
    int owned = 0;
    int buyable = 0;
    int price = 0;
};
BuildWorkerOffer buildWorkerOffer();

// ---- World map ----
inline constexpr int kWorldSize = 600;
struct CellPos {
    int x;
    int y;
    int cellKey;
};
inline constexpr CellPos SuperCastlePos{300, 300, 300300};
inline constexpr int SuperCastleOccTime = 21600;
inline constexpr int SuperCastlePreTime = 3600;
inline constexpr int SuperCastleProTime = 600;

// District 1 to 9 of a cell (corners 1 to 4, edges 5 to 8, centre 9); none off the map.
std::optional<int> getPositionDistrictId(int x, int y);
// True when no base may stand on the cell (by its "tile" and "ground" layer ids).
bool isTileReserved(int x, int y);
inline bool troopLineIsNpc(int playerId, int guildId) { return playerId == 0 && guildId == 0; }
// The units of an NPC troop ("MineTroopsInfo"), slots 1 to 6 in order; none without a row.
std::optional<std::vector<proto::TroopUnitProto>> getTroopInfoWithStaticId(int troopId);

// The remembered world-map position; x -1 and no y while none is remembered.
struct RememberedPos {
    int x = -1;
    std::optional<int> y;
};
void setCurrentPos(int x, int y);
RememberedPos getCurrentPos();

// ---- Game lookups ----
// The player's first building record of that type.
const proto::BuildingProto* getInfoById(int buildingType);
// `name` of the first row with that `id`.
std::optional<std::string> getNameById(const nlohmann::json& rows, int id);

struct EquipBonusText {
    std::string text;             // the bonus's text
    std::string shown;            // "+10%"
    std::optional<double> value;  // none for an experience card
};
// The bonus of an equipment row at a level, plus a suit bonus; none for a type without a bonus.
std::optional<EquipBonusText> getEquipType(const nlohmann::json& row, int level, double suit = 0);
// The equipment row's bonus (mdl::EquipBuffType) and figure: its base field plus its grow field times
// `growLevels`; none for a type without a bonus.
struct EquipBonus {
    int type;
    double figure;
};
std::optional<EquipBonus> equipBonusFigure(const nlohmann::json& row, double growLevels);

int getRealPhotoId(int photo);
std::optional<std::string> getSubPhoto(int subPhoto);
std::string getWorldPlayerPicNameByLv(int level, std::optional<double> prosperity = std::nullopt,
                                      std::optional<double> fullProsperity = std::nullopt);
// Runs `call` once on the node after that many seconds (a delay, then the call, as an action of the node).
void delayTimeGuideEvent(const std::shared_ptr<engine::Node>& node, std::function<void()> call, float seconds = 1);
// Logs "Invalid guideName :" and the name for a guide without a sub-guide number.
std::optional<int> guideName2GuideType(std::string_view guideName);

// First (value, key) of a list for which the test holds; keys are positions from 1.
template <class List, class Test>
auto findByCondition(const List& list, Test test) -> std::optional<std::pair<typename List::const_pointer, int>> {
    int key = 1;
    for (const auto& value : list) {
        if (test(value, key)) return std::make_pair(&value, key);
        ++key;
    }
    return std::nullopt;
}

// ---- Small constant tables ----
namespace DefaultKey {
inline constexpr std::string_view MUSIC = "music";
inline constexpr std::string_view EFFECT = "sound";
inline constexpr std::string_view BUILDINGSNAME = "name";
inline constexpr std::string_view GUILDMAILREMIND = "guildMailRemind";
inline constexpr std::string_view SKIPBATTLE = "skipBattle";
}  // namespace DefaultKey
namespace resType {
enum Value : int { RESBUFFER = 1, RESWAREHOUSE = 2, RESBUILDING = 3 };
}
namespace buildingGray {
enum Value : int { WAREHOUSE_1 = 6, MANUFACTORY = 7, WAREHOUSE_2 = 13 };
}
namespace isUpgrade {
enum Value : int { isCreateNew = 0, isGradeNew = 1 };
}
namespace chooseType {
enum Value : int { all = 0, white = 1, green = 2, blue = 3, purple = 4, orange = 5 };
}
// By equipment quality 1 to 8.
inline constexpr std::array<std::string_view, 8> equipExpKey{
    "WhiteEquipExp",  "GreenEquipExp", "BlueEquipExp",  "PurpleEquipExp",
    "OrangeEquipExp", "RedEquipExp",   "BlackEquipExp", "DiamondEquipExp",
};
inline constexpr std::array<std::string_view, 8> equipEatedExpKey{
    "WhiteEquipEatedExp",  "GreenEquipEatedExp", "BlueEquipEatedExp",  "PurpleEquipEatedExp",
    "OrangeEquipEatedExp", "RedEquipEatedExp",   "BlackEquipEatedExp", "DiamondEquipEatedExp",
};

// ---- Tank build rows ----
// The "TankBuildConfig" rows, each with its tank's `name`, `color` and `icon` copied in from
// "TankPropertyConfig"; empty until the main scene sets them.
const nlohmann::json& tankBuildConfig();
// Builds them again from the loaded tables (the main scene does so each time it is created).
void setTankBuildConfig();

void resetRules();  // tests: forget the remembered position and the tank build rows

}  // namespace korvane::UtilTools
