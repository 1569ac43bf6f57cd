/*
 * Holds the live player record and applies server updates to it in place. onEnterGameRet takes
 * over a whole record, sets the server clock offset, lets init fill the data derived from it and
 * then queues the chapter story; later updates patch single fields or list entries. The building
 * type map and the equipment shard index repeat parts of the record, so a handler that changes
 * buildings or items must update them too. Entering with another account or server clears the
 * account-bound stores, while reset clears them whatever the account.
 */
#include "src/core/model/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Enums.h"
#include "src/core/model/GuideTables.h"
#include "src/core/model/PlayerListOps.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"

namespace korvane {

using google::protobuf::RepeatedPtrField;
using namespace listops;

namespace {

std::int64_t deviceSeconds() { return static_cast<std::int64_t>(std::floor(engine::Clock::current().wallSeconds())); }

// C++ division truncates toward zero, so a remainder with differing signs needs one less: -7 / 2
// gives -3, and this returns -4. Negating both the argument and the result turns it into a
// division that rounds up, which several callers below use.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Ids that travel in 64-bit fields (a speed-up target) but name 32-bit keys.
std::optional<int> asId(std::int64_t v) {
    // An id outside the int range yields nothing, because a narrowing cast could turn it into the
    // id of some other entry.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

// Buildings and technologies share the upgrade fields; both times 0 means idle.
template <class R>
void setUpgradeTimes(R* r, std::int64_t startTime, std::int64_t endTime) {
    // Callers pass a lookup result straight in, so a null pointer means the entry is unknown and
    // the update is dropped.
    if (!r) return;
    r->set_upgradestarttime(startTime);
    r->set_upgradeendtime(endTime);
}

template <class R>
void finishUpgrade(R* r, int newLevel) {
    if (!r) return;
    r->set_level(newLevel);
    setUpgradeTimes(r, 0, 0);
}

bool isEquipmentShardItem(int itemId) {
    const ItemConfigRow* row = tableRows<ItemConfigRow>().byKey(std::int64_t{itemId});
    return row && row->Type == mdl::ItemUsageType::equipmentShards;
}

}  // namespace

// ---- Shard index ----

void EquipmentShardIndex::set(int id, int num) {
    // The list and the map share one entry object per id, so changing the number through the map
    // also changes what readers of the list see. A number of 0 or less removes the id from both.
    auto it = byId.find(id);
    if (num > 0) {
        if (it != byId.end()) {
            it->second->num = num;
            return;
        }
        auto entry = std::make_shared<EquipmentShard>(EquipmentShard{id, num});
        list.push_back(entry);
        byId.emplace(id, std::move(entry));
        return;
    }
    if (it == byId.end()) return;
    // The list is cleaned first because the map entry supplies the pointer to compare with, and
    // erasing that entry ends the iterator.
    std::erase(list, it->second);
    byId.erase(it);
}

void EquipmentShardIndex::clear() {
    list.clear();
    byId.clear();
}

// ---- Enter-game and clock ----

Player& Player::instance() {
    static Player player;
    return player;
}

Player::Player() {
    // These callbacks read charInfo when they are called, not when they are wired. One wiring in
    // the constructor therefore stays good when the record is replaced or reset.
    auto cid = [this]() -> std::optional<int> { return charInfo ? std::optional<int>(charInfo->cid()) : std::nullopt; };
    talkMgr.playerView().cid = cid;
    talkMgr.playerView().isInBlackList = [this](int playerId) { return isInBlackList(playerId); };
    auto& guild = guildInfo.playerView();
    guild.cid = cid;
    guild.guildId = [this]() -> std::optional<int> {
        return charInfo ? std::optional<int>(charInfo->guildid()) : std::nullopt;
    };
    guild.serverTime = [this] { return static_cast<double>(getServerTime()); };
    guild.castleHolders = [this] { return mapEmpireNodeOccupiedInfo; };
    guild.cacheGuildName = [this](int guildId, const std::string& name) { guildNameCache[guildId] = name; };
}

void Player::onEnterGameRet(std::shared_ptr<CharInfoProto> enterGameChar) {
    // The old record is given up even when the reply holds none, so after the error below charInfo
    // is empty and updates to the record do nothing.
    charInfo = std::move(enterGameChar);
    if (!charInfo) {
        engine::log().error("Player: enter-game reply without a player record");
        return;
    }
    // currentTime is in milliseconds and the offset in whole seconds: a record time of 205900 with
    // the device at second 200 gives 205 - 200 = 5. A device clock that runs ahead gives a
    // negative offset.
    if (charInfo->has_currenttime()) serverTimeDelta = floorDiv(charInfo->currenttime(), 1000) - deviceSeconds();
    else engine::log().warn("Player: enter-game record without currentTime; the server clock stays as it was");
    if (charInfo->has_parts() && charInfo->parts().parts_size() > 1) parts.sortParts();
    // init calls the hook that makes the guide manager, so it runs before a story that will start
    // a guide is queued.
    init();
    queueChapterStory();
}

void Player::init() {
    if (!charInfo) return;
    for (const auto& b : charInfo->buildings().buildings()) buildingInstIdToType[b.instid()] = b.id();
    if (charInfo->has_playerskills()) {
        auto* skills = charInfo->mutable_playerskills()->mutable_skills();
        std::stable_sort(skills->pointer_begin(), skills->pointer_end(),
                         [](const auto* a, const auto* b) { return a->id() < b->id(); });
    }
    initEquipmentShardItems();
    hasUnreadMilitaryInfo = false;
    hasUnreadCivilianInfo = false;
    serverCoolDownTime = CoolDowns{};
    // Without the hook the server id is 0. The separator in the key below keeps pairs apart: cid
    // 12 on server 3 gives "12&3", while cid 1 on server 23 gives "1&23".
    const int serverId = hooks.selectedServerId ? hooks.selectedServerId() : 0;
    // The stores that hold one account's data drop it when another account or server enters.
    const std::string account = std::to_string(charInfo->cid()) + "&" + std::to_string(serverId);
    mailMgr.onEnterGame(account);
    guildInfo.onEnterGame(account);
    activityList.onEnterGame(account);
    // enter() also stores the key, so it is asked just once per enter-game; a second call with the
    // same key would report no change.
    if (account_.enter(account)) {
        guildNameCache.clear();
        saleActivities.reset();
        activityRewardCounts.reset();
    }
    // Made after the record is in place: its storage key holds the player's cid.
    if (hooks.makeGuideManager) hooks.makeGuideManager(serverId);
}

void Player::initEquipmentShardItems() {
    // Clearing first drops shards that the new record no longer lists.
    equipmentShards.clear();
    if (!charInfo) return;
    for (const auto& item : charInfo->items().items())
        if (isEquipmentShardItem(item.id())) equipmentShards.set(item.id(), item.num());
}

void Player::queueChapterStory() {
    // Both flags start false, so each early return below leaves no story waiting or dropped.
    chapterStoryDropped = false;
    chapterStoryWaiting = false;
    if (!charInfo || !charInfo->has_storyquests() || !charInfo->storyquests().has_storychapterstatus()) return;
    const auto& status = charInfo->storyquests().storychapterstatus();
    const int chapter = status.id();
    const std::int64_t state = status.value();
    // State 0 leads to the chapter's opening guide and state 2 to its ending guide; other states
    // have no story to queue.
    if (state != 0 && state != 2) return;
    const std::string guide(state == 0 ? GuideName::Chapter : GuideName::ChapterEnded);
    // The opening of chapter 1 comes before every other start-up popup; the other stories after them.
    const int priority = chapter == 1 && state == 0 ? 1 : 100;
    // The flag is set before the push. If the hook ran the step at once, setting it afterwards
    // would mark a finished story as still waiting.
    chapterStoryWaiting = true;
    pushStartupStep(priority, [this, guide, chapter] {
        chapterStoryWaiting = false;
        if (hooks.startGuide) hooks.startGuide(guide, engine::Value::record({{"chapterId", chapter}}));
    });
}

bool Player::requeueDroppedChapterStory() {
    // True means that a dropped story was found. queueChapterStory reads the chapter status
    // afresh, so the story queued now follows the present state and not the one at the time of the
    // drop.
    if (!chapterStoryDropped) return false;
    queueChapterStory();
    return true;
}

void Player::onStartupQueueCleared() {
    // Only a story that was queued and has not started counts as dropped; one that already ran has
    // cleared the waiting flag itself.
    if (!chapterStoryWaiting) return;
    chapterStoryWaiting = false;
    chapterStoryDropped = true;
}

void Player::pushStartupStep(int priority, std::function<void()> step) {
    // Until the hook is set, steps are kept with their priority in order of arrival.
    if (hooks.popChainPush) hooks.popChainPush(priority, std::move(step));
    else pendingStartupSteps.emplace_back(priority, std::move(step));
}

// Before the first offset is known, this is simply the device's time.
std::int64_t Player::getServerTime() const { return deviceSeconds() + serverTimeDelta.value_or(0); }

// The added 28800 seconds are 8 hours, so the day number changes 8 hours before a multiple of
// 86400: second 57599 is still day 0 and second 57600 is day 1.
std::int64_t Player::getServerDay() const { return floorDiv(getServerTime() + 28800, 86400); }

std::int64_t Player::getTodayOnlineSeconds() const {
    if (!charInfo) return 0;
    // The online time is in milliseconds and is rounded up: 1500 gives 2. The seconds since the
    // record's own time are then added, plus one. With a record time of 100000 ms and a server
    // time of 110, the result is 2 + 110 + 1 - 100 = 13.
    const std::int64_t counted = -floorDiv(-static_cast<std::int64_t>(charInfo->todayonlinetime()), 1000);
    return counted + getServerTime() + 1 - floorDiv(static_cast<std::int64_t>(charInfo->currenttime()), 1000);
}

const std::vector<std::shared_ptr<EquipmentShard>>& Player::getAllEquipmentShardsData() const {
    return equipmentShards.list;
}

// ---- Currencies ----

void Player::onEnergyChange(int curEnergy, std::int64_t) {
    // The value is the new total and replaces the stored one, so a repeated message changes
    // nothing further. The second argument is not used. The five currency handlers below work the
    // same way.
    if (charInfo) charInfo->set_energy(curEnergy);
}
void Player::onTokenChange(int curToken, std::int64_t) {
    if (charInfo) charInfo->set_token(curToken);
}
void Player::onExpChange(int curExp, std::int64_t) {
    if (charInfo) charInfo->set_exp(curExp);
}
void Player::onSilverChange(int curSilver, std::int64_t) {
    if (charInfo) charInfo->set_silver(curSilver);
}
void Player::onGold1Change(int curGold1, std::int64_t) {
    if (charInfo) charInfo->set_gold1(curGold1);
}
void Player::onGold2Change(int curGold2, std::int64_t) {
    if (charInfo) charInfo->set_gold2(curGold2);
}

// ---- Buildings, research, skills, speed-ups ----

proto::BuildingProto* Player::findBuildingWithInstId(int instId) const {
    // The presence test keeps the mutable accessors from creating an empty building list. The
    // result points into the record, so use it at once and do not keep it across a removal or a
    // new enter-game.
    if (!charInfo || !charInfo->has_buildings()) return nullptr;
    return findFirst(charInfo->mutable_buildings()->mutable_buildings(),
                     [&](const auto& b) { return b.instid() == instId; });
}

std::vector<proto::BuildingProto*> Player::findBuildingsWithTypeId(int staticId) const {
    // A type can occur several times, unlike an instance id, so all matches are collected; none
    // gives an empty vector.
    std::vector<proto::BuildingProto*> found;
    if (!charInfo || !charInfo->has_buildings()) return found;
    for (auto& b : *charInfo->mutable_buildings()->mutable_buildings())
        if (b.id() == staticId) found.push_back(&b);
    return found;
}

proto::TechProto* Player::findTechWithId(int techId) const {
    if (!charInfo || !charInfo->has_technologies()) return nullptr;
    return findFirst(charInfo->mutable_technologies()->mutable_techs(),
                     [&](const auto& t) { return t.id() == techId; });
}

proto::PlayerSkillProto* Player::findPlayerSkillWithId(int skillId) const {
    if (!charInfo || !charInfo->has_playerskills()) return nullptr;
    return findFirst(charInfo->mutable_playerskills()->mutable_skills(),
                     [&](const auto& s) { return s.id() == skillId; });
}

void Player::onBuildingUpgradeStarted(int instId, std::int64_t startTime, std::int64_t endTime) {
    setUpgradeTimes(findBuildingWithInstId(instId), startTime, endTime);
}

void Player::onBuildingUpgradeFinished(int instId, int newLevel) {
    finishUpgrade(findBuildingWithInstId(instId), newLevel);
}

void Player::onBuildingUpgradeCanceled(int instId) { setUpgradeTimes(findBuildingWithInstId(instId), 0, 0); }

void Player::onBuildingAdded(int staticId, int instId, int level, int positionId) {
    if (!charInfo) return;
    auto* b = charInfo->mutable_buildings()->add_buildings();
    b->set_id(staticId);
    b->set_instid(instId);
    b->set_level(level);
    b->set_positionid(positionId);
    b->set_upgradestarttime(0);
    b->set_upgradeendtime(0);
    // The type map must follow the record here and in onBuildingRemoved, since init fills it only
    // at enter-game.
    buildingInstIdToType[instId] = staticId;
}

void Player::onBuildingRemoved(int instId) {
    if (!charInfo) return;
    // The map entry goes even when the record has no building list.
    buildingInstIdToType.erase(instId);
    if (charInfo->has_buildings())
        removeFirst(charInfo->mutable_buildings()->mutable_buildings(),
                    [&](const auto& b) { return b.instid() == instId; });
}

void Player::onTechUpgradeStarted(int techId, std::int64_t startTime, std::int64_t endTime) {
    setUpgradeTimes(findTechWithId(techId), startTime, endTime);
}

void Player::onTechUpgradeFinished(int techId, int newLevel) { finishUpgrade(findTechWithId(techId), newLevel); }

void Player::onTechUpgradeCanceled(int techId) { setUpgradeTimes(findTechWithId(techId), 0, 0); }

void Player::onTechUpgradeTimeChanged(int techId, std::int64_t, std::int64_t, std::int64_t newStartTime,
                                      std::int64_t newEndTime) {
    // The old times and the third argument serve no purpose here: the new pair replaces whatever
    // the technology holds.
    setUpgradeTimes(findTechWithId(techId), newStartTime, newEndTime);
}

void Player::onPlayerSkillUpgradeFinished(int skillId, int newLevel) {
    if (auto* s = findPlayerSkillWithId(skillId)) s->set_level(newLevel);
}

std::int64_t Player::onSpeedupSucceeded(int speedupType, std::int64_t target, std::int64_t endTime) {
    // What the target names depends on the type: a building's instance id, a technology's id, or
    // the start time of a tank job. The start time is looked up in its full 64 bits, while ids
    // must first fit an int. The result stays 0 when nothing matches or the type is not handled.
    std::int64_t change = 0;
    const auto id = asId(target);
    switch (speedupType) {
        case mdl::SpeedupType::Building:
            if (auto* b = id ? findBuildingWithInstId(*id) : nullptr) {
                // The change is worked out before the new end time is stored, because it needs the
                // old one.
                change = changeOf(endTime, b->upgradeendtime());
                b->set_upgradeendtime(endTime);
            }
            break;
        case mdl::SpeedupType::Plane:
            if (auto* job = findBuildingTanksWithStartTime(target)) {
                change = changeOf(endTime, job->endtime());
                job->set_endtime(endTime);
            }
            break;
        case mdl::SpeedupType::Tech:
            if (auto* t = id ? findTechWithId(*id) : nullptr) {
                change = changeOf(endTime, t->upgradeendtime());
                t->set_upgradeendtime(endTime);
            }
            break;
        default: break;
    }
    return change;
}

// ---- Items, buffs, VIP, ranks, counters ----

std::int64_t Player::onItemNumChanged(int itemId, int itemCount) {
    if (!charInfo) return 0;
    const std::int64_t change = upsertCount(
        charInfo->mutable_items()->mutable_items(), itemId, itemCount, [](const auto& i) { return i.num(); },
        [](auto& i, int n) { i.set_num(n); });
    // The index takes the same absolute count as the item list, so a shard item that falls to 0
    // also leaves the shard list.
    if (isEquipmentShardItem(itemId)) equipmentShards.set(itemId, itemCount);
    return change;
}

void Player::onBuffStatusChanged(int buffId, std::int64_t buffEndTime) {
    if (!charInfo) return;
    auto* buffs = charInfo->mutable_buffeffects()->mutable_buffs();
    // An end time of 0 or less removes the buff. The return right after the deletion matters, as
    // the loop would otherwise go on over a shortened list.
    for (int i = 0; i < buffs->size(); ++i) {
        if (buffs->Get(i).buffid() != buffId) continue;
        buffs->Mutable(i)->set_buffendtime(buffEndTime);
        if (buffEndTime <= 0) buffs->DeleteSubrange(i, 1);
        return;
    }
    // The end of a buff that is not listed must not add an entry.
    if (buffEndTime <= 0) return;
    auto* b = buffs->Add();
    b->set_buffid(buffId);
    b->set_buffendtime(buffEndTime);
}

proto::BuffProto* Player::findBuffWithId(int buffId) const {
    if (!charInfo || !charInfo->has_buffeffects()) return nullptr;
    return findFirst(charInfo->mutable_buffeffects()->mutable_buffs(),
                     [&](const auto& b) { return b.buffid() == buffId; });
}

bool Player::isBuffInEffect(int buffId) const {
    // With an end time of 10500 ms the bound is 11, so the buff still counts in second 10 and no
    // longer in second 11.
    const auto* b = findBuffWithId(buffId);
    // server second < end / 1000 with the fraction kept, that is below the end rounded up to a second.
    return b && getServerTime() < -floorDiv(-b->buffendtime(), 1000);
}

std::optional<int> Player::isBuffInSkill(int buffType) const {
    if (!charInfo || !charInfo->has_playerskills()) return std::nullopt;
    // A skill matches the buff type that is 12 below its id: type 3 finds skill 15. The
    // subtraction is done in 64 bits so that it cannot overflow. An empty result means no such
    // skill, which differs from a skill at level 0.
    for (const auto& s : charInfo->playerskills().skills())
        if (std::int64_t{s.id()} - 12 == buffType) return s.level();
    return std::nullopt;
}

void Player::onVipChanged(const proto::VipProto& vip) {
    if (!charInfo) return;
    // Just these four fields are taken over and the rest of the stored message stays, whereas
    // onBuyVipBoxSucceeded replaces the whole message.
    auto* mine = charInfo->mutable_vip();
    mine->set_exp(vip.exp());
    mine->set_level(vip.level());
    mine->set_lastdayexp(vip.lastdayexp());
    mine->set_lastexpday(vip.lastexpday());
}

void Player::onBuyVipBoxSucceeded(const proto::VipProto* vip) {
    if (charInfo && vip) charInfo->mutable_vip()->CopyFrom(*vip);
}

void Player::onBuyEnergyCountChanged(int count, int lastDay) {
    if (!charInfo) return;
    charInfo->set_buyenergycount(count);
    charInfo->set_lastbuyenergyday(lastDay);
}

void Player::onSpinDailySlotResult(int lastSpinDailySlotDay, int, int, int) {
    if (charInfo) charInfo->set_lastspindailyslotday(lastSpinDailySlotDay);
}

void Player::onGrowthFundRewardGottenInfo(const proto::GrowthFundProto& growthFund) {
    if (charInfo) charInfo->mutable_growthfundation()->CopyFrom(growthFund);
}

void Player::onSaleActivities(const RepeatedPtrField<proto::VariableValueProto>& values) {
    // An empty list is stored as present but empty, and hasSaleActivities answers false for that
    // as well as for no list at all.
    saleActivities.emplace(values.begin(), values.end());
    if (hooks.requestNormalActivityList) hooks.requestNormalActivityList();
    else engine::log().warn("Player: no request sender for the normal activity list");
}

bool Player::hasSaleActivities() const { return saleActivities && !saleActivities->empty(); }

void Player::onMilitaryRankUp(int newMilitaryRank) {
    if (charInfo) charInfo->set_militaryrank(newMilitaryRank);
}

void Player::onLeadershipUpgradeResult(int deltaOrSucceed, int newLeadershipLevel) {
    // A result of 0 or less leaves the level as it was.
    if (charInfo && deltaOrSucceed > 0) charInfo->set_leadershiplevel(newLeadershipLevel);
}

// Takes the part at this place out of the list, keeping the record and the order of the others.

void Player::reset() {
    // Hooks and callback wiring are left alone, so the object can take another enter-game straight
    // away.
    charInfo.reset();
    chapterStoryWaiting = false;
    chapterStoryDropped = false;
    serverTimeDelta.reset();
    buildingInstIdToType.clear();
    equipmentShards.clear();
    hasUnreadMilitaryInfo = false;
    hasUnreadCivilianInfo = false;
    serverCoolDownTime = CoolDowns{};
    guildNameCache.clear();
    mapEmpireNodeOccupiedInfo.reset();
    saleActivities.reset();
    activityRewardCounts.reset();
    // With the last account forgotten, the next enter-game counts as the first one and reports no
    // change of account.
    account_.reset();
    // Steps still waiting belong to the old record, so they must not run for the next one.
    pendingStartupSteps.clear();
    mailMgr.reset();
    talkMgr.clean();
    guildInfo.reset();
    activityList.reset();
    if (hooks.dropGuideManager) hooks.dropGuideManager();
}

}  // namespace korvane
