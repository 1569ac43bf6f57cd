#pragma once
// One sender per request. Each builds its body, serialises it and hands it to the common send path,
// which puts up the "ack" wait mask and passes the message to the network module. Senders never wait
// for the answer: it comes back later as a server message and reaches the screens as an event.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace google::protobuf {
class Message;
}

namespace korvane {

// One troop unit as the troop screens fill it: position 0 to 5, tank type, tank count.
struct TroopUnit {
    int slotid = 0;
    int tankid = 0;
    int tankcount = 0;
};
// The chosen general: its card's instance id and level; -1 and -1 when none is chosen.
struct TroopGeneral {
    int staticid = -1;
    int level = -1;
};
using Troop = std::vector<TroopUnit>;

namespace ProtoBuilder {

inline constexpr std::int64_t kIntMax = 2147483647;

// Where requests go: by default the network module's SendMessage. Tests put a recorder here.
using Transport = std::function<void(int msgid, std::optional<std::string_view> body)>;
void setTransport(Transport transport);

// Load-time: the request counter starts at a whole number drawn from 1 to kIntMax.
void load();
// Tests: default transport, and the counter at `counterStart` (drawn anew when absent).
void reset(std::optional<std::int64_t> counterStart = std::nullopt);

// The common send path: the "ack" mask (5 s), then the network module.
void sendMessageWrapper(int msgid, std::optional<std::string_view> buffer = std::nullopt);
// The same without the mask (the world map's background refresh, the login on connect).
void sendWithoutWrapper(int msgid, std::optional<std::string_view> buffer = std::nullopt);
// Serialises and sends through the common path; a body that does not serialise is logged and not sent.
// Returns whether it went out.
bool sendBody(int msgid, const google::protobuf::Message& body);
// Adds 1 to the request counter (never wrapped) and returns it.
std::int64_t getCheckFlag();

// Troop block: n, then (slotid, tankid, tankcount) per unit, then the general's instance id and level;
// with `withBenefitSlot`, an absent slot puts 999 in the level's place and ends the list.
void appendTroopBlock(std::vector<int>& values, const Troop& troop, const TroopGeneral& general,
                      bool withBenefitSlot = false, std::optional<int> benefitSlot = std::nullopt);

// ---- buildings, research and production ----
// `usingGold`: false or absent for the plain upgrade; anything else (a gold price, 0 included) for gold.
void sendC2SStartUpgradeBuilding(int instid, const engine::Value& usingGold = false);
void sendC2SUpgradeBuildingUseGlod(int instId);
void sendC2SSpeedUpUpgradeBuilding(int instid);
void sendC2SCancelUpgradeBuilding(int instid);
void sendC2SRemoveBuilding(int instid);
void sendC2SAddBuilding(int buildingType, int posid);
void sendC2SBuyBuildingWorker();
void sendC2SStartUpgradeTech(int techId);
void sendC2SCancelUpgradeTech(int techId);
void sendC2SSpeedUpUpgradeTech(int techId);
void sendC2SStartCreateTank(int tankid, int tankcount, int factoryInstId);
void sendC2SSpeedUpCreateTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                              std::int64_t opStartTime);
void sendC2SCancelCreateTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                             std::int64_t opStartTime);
void sendC2SStartUpgradeTank(int producedTankId, int tankcount, int factoryInstId);
void sendC2SSpeedUpUpgradeTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                               std::int64_t opStartTime);
void sendC2SCancelUpgradeTank(std::int64_t tankid, std::int64_t tankcount, std::int64_t factoryInstId,
                              std::int64_t opStartTime);
void sendC2SCreateItemBuild(int itemMadeId, int count);
void sendC2SSpeedUpItemBuild(std::int64_t itemMadeId, std::int64_t opStartTime);
void sendC2SCancelItemBuild(std::int64_t itemMadeId, std::int64_t opStartTime);
void sendC2SUpgradeSecretary(int id);
// Nothing is sent while the secretary or the general is absent.
void sendC2SSecretaryAddGeneral(std::optional<int> secretaryId, int posId, std::optional<int> generalInstId);
void sendC2SSecretaryRemoveGeneral(std::optional<int> secretaryId, int posId, std::optional<int> generalInstId);

// ---- troops, world map, campaign and arena ----
void sendC2SGetMapAreaInfo(int x, int y);
void sendC2SGetMapAreaInfoWithoutWrapper(int x, int y);
void sendC2SGetNodeDetailedInfo(int x, int y);
void sendC2SGetMapNearByNodes(int centerx, int centery);
void sendC2SGetMapNodeSpyReport(int x, int y);
void sendC2SSendTroopToNode(int x, int y, const Troop& troop, const TroopGeneral& general,
                            std::optional<int> benefitSlot = std::nullopt);
void sendC2SSpeedUpTroop(std::int64_t troopid);
void sendC2SReturnTroopNow(std::int64_t troopid);
void sendC2SGetTroopLine(std::int64_t uniqid);
void sendC2SSetStaticTroopTemplate(int staticTroopType, const Troop& troop, const TroopGeneral& general);
void sendC2SRepairTank(int tankid, bool usegold);
void sendC2SMovePlayerBase(int newx, int newy);
void sendC2SFreeMoveBase();
void sendC2SGetComingAttackTroops();
void sendC2SGetFavoriteList();
void sendC2SAddOrUpdateFavorite(int x, int y, int tag);
void sendC2SRemoveFromFavorite(int x, int y);
void sendC2SEnterInstance(int instanceid, bool skipViewBattle, const Troop& troop, const TroopGeneral& general);
void sendC2SClaimChapterStarReward(int chapterid, int starType);
void sendC2SChapterBuyEnterTime(int chapterId);
void sendC2SGetLadderPvPOpponent();
void sendC2SStartLadderPVPBattle(int targetPlayerId, int targetPlayerPvPRank);
void sendC2SBuyPVPToken(int numToBuy);
void sendC2SGetPvPLadderSelfInfo();
void sendC2SClaimDailyPvPLadderPoint();
void sendC2SGetBaseDefenseTroop();

// ---- items, shop, VIP and activities ----
void sendC2SBuyItem(int refId, std::int64_t itemcount);
void sendC2SUseItem(std::int64_t itemid, std::int64_t useCount, std::optional<std::int64_t> target = std::nullopt);
// The count is 1 when absent.
void sendC2SBuyAndUseItem(std::int64_t refId, std::int64_t itemId, std::optional<std::int64_t> useCount = std::nullopt,
                          std::optional<std::int64_t> target = std::nullopt);
void sendC2SUseItem2(int itemid, int useCount, const std::string& newName);
void sendC2SBuyVipBox(int refId);
void sendC2SBuyEnergy();
// No body without a product id.
void sendC2SGetBill(const std::optional<std::string>& productid);
void sendC2SGetCoupon(const std::string& couponString);
void sendC2SNormalActivityGetList();
void sendC2SNormalActivityGetItemList(int activityId);
void sendC2SNormalActivityGetReward(int activityId, std::int64_t itemId);
// Nothing is sent for an empty list.
void sendC2SNormalBatchActivityItems(const std::vector<int>& ids);
void sendC2SBuyLimitedTimeGiftPack(int id);
void sendC2SSpinDailySlot();
void sendC2SClaimDailySlotReward();
void sendC2SSpin3X3Slot(int slotId);
void sendC2SClaim3X3SlotReward(int slotId);
void sendC2SDrawTreasureBox(int drawType, int useGold);
void sendC2SBuyGrowthFund();
void sendC2SGetGrowthFunReward(int lv);
void sendC2SClaimMonthlyCard();
void sendC2SClaimWeeklyCard();
void sendC2SClaimCumulativeSignReward();
void sendC2SClaimConsecutiveSignReward(int day);
void sendC2SGetGrowthFundRewardSucceed();

// ---- equipment, tank parts, generals and commander ----
void sendC2SDressEquip(int equipInstId, int positionId);
void sendC2SUndressEquip(int equipInstId);
void sendC2SAutoDressEquip4Position(int positionId);
void sendC2SStrengthenEquip(int equipInstId, const std::vector<int>& foodEquipInstIds);
void sendC2SSellEquip(const std::vector<int>& equipInstIds);
void sendC2SDrawEquip(int boxQuality, int count);
void sendC2SBuyEquipMaxCount();
void sendC2SCombineEquipment(int itemid);
void sendC2SDressSparePart(int instId);
void sendC2SUnDressSparePart(int instId);
void sendC2SStrengthenSparePart(int instId, int rememberMetalCount);
void sendC2SIncreaseStarSparePart(int instId, int guaranteePlanCount);
void sendC2STransformSparePart(int instId);
void sendC2SDecomposeSparePart(int instId);
void sendC2SDecomposeSpareShard(int shardItemId, int count2Decompose);
void sendC2SCombineSparePart(int shardItemId, bool useUniversalShard);
void sendC2SDrawGeneralCard(int drawType, int count);
void sendC2SDecomposeGeneralCard(int instId);
void sendC2SBatchDecomposeGeneralCard(int batchType, int qualityOrStaticId);
void sendC2SStrengthenGeneralCard(int instId);
void sendC2SComposeGeneralCard(const std::vector<int>& generalCardInstIds);
void sendC2SUpgradePlayerSkill(int skillid, int usingGold);
void sendC2SUpgradeMilitaryRank();
void sendC2SUpgradeLeadershipLevel();
void sendC2SIncreaseRankExp(int incrType);
void sendC2SRecoverProsperity();
void sendC2SChangePhoto(int photo, int subphoto);
void sendC2SChangeName(const std::string& name);

// ---- mail, chat, friends and rankings ----
inline constexpr std::size_t kMailReceiversMax = 6;
void sendC2SGetMailList(std::optional<int> boxid = std::nullopt);
void sendC2SGetMailDetailInfo(std::int64_t mailid);
void sendC2SGetMailReward(std::int64_t mailid);
void sendC2SRemoveMail(std::int64_t mailid);
void sendC2SBatchDeleteMails(const std::vector<int>& mailTypes2Remove);
// Sends to the first six receivers; returns true (and logs) when it had to leave some out.
bool sendC2SSendMail(const std::vector<int>& receiverids, const std::string& title, const std::string& descript);
void sendC2SShareMailReport(std::int64_t mailid);
void sendC2SGetSharedMailDetailInfo(std::int64_t mailid);
void sendC2SGetGlobalPVPHistoryList();
void sendC2SGetGlobalPVPMailDetailInfo(std::int64_t mailid);
void sendC2STalk(int channelType, const std::string& chatMsg, int targetPlayerId);
void sendC2SAdd2BlockList(int playerid, int level, int playerIcon, const std::string& name);
void sendC2SRemoveFromBlackList(int playerid);
void sendC2SGetRelation();
// The five guarded social requests send only for a player id that is a whole number.
void sendC2SSocialAddConcern(const engine::Value& targetPlayerId);
void sendC2SSocialRemoveConcern(const engine::Value& targetPlayerId);
void sendC2SSocialDenyConcern(const engine::Value& targetPlayerId);
void sendC2SSocialBless(const engine::Value& targetPlayerId);
void sendC2SSocialGetBless(const engine::Value& targetPlayerId);
void sendC2SSocialBlessBatch();
void sendC2SSocialGetBlessBatch();
void sendC2SSearchPlayerByName(const std::string& name, bool isExactMatch);
void sendC2SGetOtherPlayerInfo(int playerid);
void sendC2SGetRankingList(int rankListType, int startPos, int count);
void sendC2SGetBlackList();
void sendC2SSocialOtherPlayerInfo(int playerid);
void sendC2SSocialConcernNote(int playerid);

// ---- legion and legion wars ----
void sendC2SCreateGuild(const std::string& name, int joinType, int createType);
void sendC2SJoinGuild(int guildid);
void sendC2SQuitGuild(int guildid);
void sendC2SGetGuildRankingListByPower(int startPos, int count);
void sendC2SGetGuildBriefInfo(int guildId);
void sendC2SSeekGuildName(const std::vector<int>& guildids);
void sendC2SGetSelfGuildFullInfo();
void sendC2SGetGuildMilitaryInfo();
void sendC2SGetGuildCivilianInfo();
void sendC2SGuildUpgradeBuilding(int bldgType);
void sendC2SMakeGuildContrib(int targetType, int materialType);
void sendC2SClaimGuildWelfareReward();
void sendC2SGetGuildItems();
void sendC2SGuildLeaderTransferItem(int targetPlayerId, int itemid, int itemcount);
void sendC2SProcessGuildJoinRequest(int targetPlayerId, int denyOrAccept);
void sendC2SModifyGuildJoinType(int joinType, int joinReqLevel, int joinReqMaxPower);
void sendC2SUpdateGuildAnnounce(const std::string& s);
void sendC2SRemoveGuildMember(int targetPlayerId);
void sendC2SIncreaseGuildRank(int targetId);
void sendC2SDecreaseGuildRank(int targetId);
void sendC2SGuildLeaderTransfer(int targetId);
void sendC2SQuestBecomeLeader();
void sendC2SGetEmpireOccupiedInfo();
void sendC2SGetEmpireTroopsOnMap();
void sendC2SGetGuildComingAttackTroops();
void sendC2SGetAllGuildContribRecords();

// ---- character, guide, tasks and client state ----
void sendC2SCreateChar(const std::string& name, int sex);
void sendC2SGuideFinished(int stepid);
void sendC2SGuideChapterTalkFinished(int id, int flag);
// These two send only for an id that is a whole number.
void sendC2SSubguideFinished(const engine::Value& id);
void sendC2SSubmitStoryQuest(const engine::Value& id);
void sendC2SClaimQuestReward(int questId);
void sendC2SClaimDailyQuestGift(int giftIndex);
void sendClientEnterBackground();
void sendClientEnterForeground();
void sendClientEnterGameSucceeded();
void sendTestCommand(const std::string& command);

// ---- cross-server war ----
void sendC2SGetCrossRoomList(std::optional<int> flag = std::nullopt);
void sendC2SOpenCrossWarRoom(int roomid);
void sendC2SCloseCrossWarRoom();
void sendC2SGetCrossRoomNodeFullInfo(int roomId, int nodeIndex);
void sendC2SCrossRoomGetMilitaryInfo(int roomid);
void sendC2SSendTroopToCrossEdgeNode(int edgeNodeIndex, int roomid, const Troop& troop, const TroopGeneral& general,
                                     std::optional<int> benefitSlot = std::nullopt);
void sendC2SMoveTroopToCrossInternalNode(std::int64_t fromEdgeNodeIndex, std::int64_t toNodeIndex,
                                         std::int64_t roomid, std::int64_t troopUniqId);
// Tag 1 own troops, 2 the legion's, 4 the room's, 8 the listed ones; any other tag throws before sending.
// Returns a fresh request-counter value.
std::int64_t sendC2SGetCrossTroopsList(std::int64_t roomId, int tag, const std::vector<std::int64_t>& uniqidlist = {});
void sendC2SGetCrossRoomMapBriefInfo(int roomId);
void sendC2SRequestCrossWarStatus();

}  // namespace ProtoBuilder
}  // namespace korvane
