#pragma once
// The signed-in player as the server last reported it. `charInfo` is the enter-game record itself,
// shared with whoever parsed it, and patched field by field by the update operations below; the message
// dispatcher is their only regular caller. Every operation on the record does nothing before the first
// enter-game; those that keep the lists beside it (castle holders, legion names, counts) work without it.
//
// Lists keep their wire shapes. Entries are found by their key field (the first match counts); a count or
// end time of 0 or less removes an entry. Production jobs have no id and are found by their content and
// start time. Job times are ms since the epoch; the server clock is whole seconds.
//
// The stores beside the record (MailStore.h, TalkManager.h, LegionInfo.h, ActivityList.h) are owned by Player and
// reach it only through the small views and senders it sets at construction, so they build and test on their own;
// their requests and the model's are wired by the message layer's installNetPorts (src/net/NetPorts.cpp). The
// family stores (SocialStore.h, TroopStore.h, QuestStore.h, ProductionStore.h, PartsStore.h, EquipmentStore.h,
// GeneralStore.h) keep their family's part of the record itself and take that family's messages; Player keeps
// the character's own values and the finders screens use. The branches that feed the record and the stores
// register straight in the dispatcher's table (PlayerBranches.h); tests run them through a table of their own
// (playertest::runPlayerBranch, tests/src/core/model/PlayerFixture.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ProtocolForward.h"
#include "src/core/model/ActivityList.h"
#include "src/core/model/LegionInfo.h"
#include "src/core/model/EquipmentStore.h"
#include "src/core/model/GeneralStore.h"
#include "src/core/model/MailStore.h"
#include "src/core/model/PartsStore.h"
#include "src/core/model/ProductionStore.h"
#include "src/core/model/QuestStore.h"
#include "src/core/model/SocialStore.h"
#include "src/core/model/TroopStore.h"
#include "src/core/model/TalkManager.h"

namespace korvane {

using CharInfoProto = proto::CharInfoProto;

// New minus old for the events, in 64 bits and wrapping, so that no pair of values from the wire overflows.
constexpr std::int64_t changeOf(std::int64_t newValue, std::int64_t oldValue) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(newValue) - static_cast<std::uint64_t>(oldValue));
}

// One equipment-shard kind of the bag.
struct EquipmentShard {
    int id = 0;
    int num = 0;
};

// The equipment-shard index: bag items of usage type "equipment shards", in the order first seen, with a
// lookup by item id to the same entries. Both always hold the same entries.
struct EquipmentShardIndex {
    std::vector<std::shared_ptr<EquipmentShard>> list;
    std::unordered_map<int, std::shared_ptr<EquipmentShard>> byId;

    void set(int id, int num);  // num <= 0 removes the entry
    void clear();
};

// Services of other subsystems the model calls. Unset hooks keep what they were given (startup steps) or
// only log, so the model runs without a screen layer.
struct PlayerHooks {
    // The start-up popup queue: lower priorities first, equal priorities in the order added.
    std::function<void(int priority, std::function<void()> step)> popChainPush;
    // A short floating notice with the text of this id.
    std::function<void(int textId)> showNotice;
    // Whether a modal of that name is open on the current scene; opens the message box with a text id at a z
    // order.
    std::function<bool(std::string_view name)> hasModal;
    std::function<void(int textId, int zOrder)> openMessageBox;
    // Asks the server for the normal activity list.
    std::function<void()> requestNormalActivityList;
    // The selected server's id (part of per-player storage keys).
    std::function<int()> selectedServerId;
    // Asks the server for the names of these legions (one request, also for none).
    std::function<void(const std::vector<int>& guildIds)> seekGuildNames;
    // The empire castle war's feature switch; unset counts as off.
    std::function<bool()> isCastleEmpireWarOpen;
    // The world view rebuilds its castle holders, when it exists.
    std::function<void()> updateWorldOccupiedInfo;
    // The open chat screen rebuilds from the chat store; unset while no chat screen is open.
    std::function<void()> refreshChatScreen;
    // The guide manager above the model: made anew for every enter-game (with the selected server's id),
    // dropped by a reset, and asked to start a named guide.
    std::function<void(int serverId)> makeGuideManager;
    std::function<void()> dropGuideManager;
    std::function<void(std::string_view guide, const engine::Value& params)> startGuide;
};

class Player {
public:
    static Player& instance();

    // ---- Stores, made with the model and never replaced ----
    MailManager mailMgr;
    TalkManager talkMgr;
    PlayerLegion guildInfo;
    ActivityList activityList;
    // The family stores: each keeps its part of the record below and takes its family's messages.
    SocialStore social{*this};
    TroopStore troops{*this};
    QuestStore quests{*this};
    ProductionStore production{*this};
    PartsStore parts{*this};
    EquipmentStore equipment{*this};
    GeneralStore generals{*this};

    // ---- State ----
    // The enter-game record itself; absent before the first enter-game.
    std::shared_ptr<CharInfoProto> charInfo;
    // Whole seconds to add to the device clock; absent (counts as 0) before the first enter-game.
    std::optional<std::int64_t> serverTimeDelta;
    // Building instance id -> static type; follows added and removed buildings, never emptied.
    std::unordered_map<int, int> buildingInstIdToType;
    EquipmentShardIndex equipmentShards;
    bool hasUnreadMilitaryInfo = false;
    bool hasUnreadCivilianInfo = false;
    struct CoolDowns {
        std::int64_t addConcernCoolDown = 0;  // server seconds before which no follow request is sent
    } serverCoolDownTime;
    // Legion id -> legion name, filled by the legion messages; emptied only when another account enters.
    std::unordered_map<int, std::string> guildNameCache;
    // Position n - 1 holds the id of the legion holding castle n, 0 for none; absent before the first report.
    std::optional<std::vector<int>> mapEmpireNodeOccupiedInfo;
    // A copy of the last sale-activity list: id the activity, value its end (ms).
    std::optional<std::vector<proto::VariableValueProto>> saleActivities;
    // A copy of the last reward-count list: id the activity, value the rewards ready; the first entry is the
    // overall count. Absent before the first report.
    std::optional<std::vector<proto::VariableValueProto>> activityRewardCounts;

    PlayerHooks hooks;
    // Start-up steps given while no popChainPush hook is set, in the order given.
    std::vector<std::pair<int, std::function<void()>>> pendingStartupSteps;

    // The chapter story queued at the last enter-game waits in the start-up queue; a game reset dropped it
    // from there before it ran (a reconnect's reset comes after its enter-game).
    bool chapterStoryWaiting = false;
    bool chapterStoryDropped = false;
    // Queues the due chapter story again when a reset dropped it; true when it did.
    bool requeueDroppedChapterStory();
    // A reset empties the start-up queue: a chapter story waiting there is dropped.
    void onStartupQueueCleared();

    // ---- Enter-game and clock ----
    void onEnterGameRet(std::shared_ptr<CharInfoProto> enterGameChar);
    void init();
    void initEquipmentShardItems();
    std::int64_t getServerTime() const;
    std::int64_t getServerDay() const;
    // Seconds online today: what the enter-game reply counted, plus the time since it was made. 0 without a record.
    std::int64_t getTodayOnlineSeconds() const;
    const std::vector<std::shared_ptr<EquipmentShard>>& getAllEquipmentShardsData() const;

    // ---- Currencies (the change is what the event carries; the model stores the new total) ----
    void onEnergyChange(int curEnergy, std::int64_t delta);
    void onTokenChange(int curToken, std::int64_t delta);
    void onExpChange(int curExp, std::int64_t delta);
    void onSilverChange(int curSilver, std::int64_t delta);
    void onGold1Change(int curGold1, std::int64_t delta);
    void onGold2Change(int curGold2, std::int64_t delta);

    // ---- Buildings, research, skills, speed-ups ----
    void onBuildingUpgradeStarted(int instId, std::int64_t startTime, std::int64_t endTime);
    void onBuildingUpgradeFinished(int instId, int newLevel);
    void onBuildingUpgradeCanceled(int instId);
    void onBuildingAdded(int staticId, int instId, int level, int positionId);
    void onBuildingRemoved(int instId);
    void onTechUpgradeStarted(int techId, std::int64_t startTime, std::int64_t endTime);
    void onTechUpgradeFinished(int techId, int newLevel);
    void onTechUpgradeCanceled(int techId);
    // The old times are not compared: the new ones are stored whatever they were.
    void onTechUpgradeTimeChanged(int techId, std::int64_t startTime, std::int64_t endTime, std::int64_t newStartTime,
                                  std::int64_t newEndTime);
    void onPlayerSkillUpgradeFinished(int skillId, int newLevel);
    // New end minus old end in ms (normally negative); 0 when nothing changed. The start stays.
    std::int64_t onSpeedupSucceeded(int speedupType, std::int64_t target, std::int64_t endTime);

    proto::BuildingProto* findBuildingWithInstId(int instId) const;
    std::vector<proto::BuildingProto*> findBuildingsWithTypeId(int staticId) const;
    proto::TechProto* findTechWithId(int techId) const;
    proto::PlayerSkillProto* findPlayerSkillWithId(int skillId) const;

    // ---- Tank production ----
    proto::TankInBuildProto* findBuildingTanksWithStartTime(std::int64_t startTime) const {
        return production.findBuildingTanksWithStartTime(startTime);
    }

    // ---- Items, buffs, VIP, ranks, counters ----
    // Change of the count; keeps the equipment-shard index in step.
    std::int64_t onItemNumChanged(int itemId, int itemCount);
    void onBuffStatusChanged(int buffId, std::int64_t buffEndTime);
    proto::BuffProto* findBuffWithId(int buffId) const;
    bool isBuffInEffect(int buffId) const;
    // The level of the commander skill that raises the yield of this buff type (skill id - 12).
    std::optional<int> isBuffInSkill(int buffType) const;
    // Four fields; the gift indexes stay.
    void onVipChanged(const proto::VipProto& vip);
    // The whole record, gift indexes included.
    void onBuyVipBoxSucceeded(const proto::VipProto* vip);
    void onBuyEnergyCountChanged(int count, int lastDay);
    void onSpinDailySlotResult(int lastSpinDailySlotDay, int icon1Id, int icon2Id, int icon3Id);
    void onGrowthFundRewardGottenInfo(const proto::GrowthFundProto& growthFund);
    void onSaleActivities(const google::protobuf::RepeatedPtrField<proto::VariableValueProto>& values);
    bool hasSaleActivities() const;
    void onMilitaryRankUp(int newMilitaryRank);
    // The level is stored only when the first value is above 0.
    void onLeadershipUpgradeResult(int deltaOrSucceed, int newLeadershipLevel);

    // ---- Equipment and tank parts ----
    proto::EquipProto* findEquipWithInstId(int equipInstId) const { return equipment.findEquipWithInstId(equipInstId); }
    // The part and its place in the list.
    std::optional<std::pair<proto::SparePartProto*, int>> findSparePartWithInstId(int instId) const {
        return parts.findSparePartWithInstId(instId);
    }

    // ---- The world map's castles and legion names ----
    // Stores the holders and asks for the names of the distinct legions among them.
    void onMapEmpireNodeOccupiedInfo(std::vector<int> info);
    void onGuildNameList(const proto::GuildNameListProto& list);
    // Castle 37 only; whether its status changed.
    bool onEmpireMainBldgInfo(const proto::EmpireMainBldgNodeProto& info);
    proto::MovingTroopProto* findMovingTroopWithId(std::int64_t uniqid) const {
        return troops.findMovingTroopWithId(uniqid);
    }

    // ---- Names and legion (mail and chat go straight to their stores) ----
    void onHumanNameChanged(int status, const std::string& newName);
    void onGuildNameChanged(int retcode, const std::string& newName);
    void onGuildContribInfoChanged(const proto::GuildMemberContribRecordProto& record);
    void onGuildMember(const proto::GuildMemberProto& member);
    // Kind 1 military, other civil; a flag other than 0 means unread.
    void onGuildMiliCiviReadInfo(int kind, std::int64_t flag);
    // Leaves the legion: quit time one second after now, in ms; the legion record empties.
    void onLeftGuild();
    void onRMBPurchasesChanged(const proto::RMBPurchasesProto& purchases);
    void onActivityRewardCount(const google::protobuf::RepeatedPtrField<proto::VariableValueProto>& values);
    bool isInBlackList(int playerId) const { return social.isInBlackList(playerId); }
    // Whether the player leads the own legion (its full info names the player as owner).
    bool isGuildLeader() const;

    // Tests: back to the state of a fresh process. The hooks and the stores' wiring stay.
    void reset();

private:
    Player();

    // The account of the last enter-game, for the lists above that hold one account's data.
    AccountScope account_;

    void queueChapterStory();
    void pushStartupStep(int priority, std::function<void()> step);
    void notice(int textId);
};

}  // namespace korvane
