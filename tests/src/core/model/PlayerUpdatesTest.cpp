// The update operations of the player record.
#include <gtest/gtest.h>

#include <set>

#include "proto/ExternalCommonProtocol.pb.h"
#include "tests/src/core/model/PlayerFixture.h"

namespace playertest {
namespace {

using namespace korvane::proto;
using korvane::CharInfoProto;

// Drives the update operations of the player record by direct calls, with no message branch in
// between, and compares both what a call returns and what it leaves in the record. A test usually
// gets its record from enter, completed by a lambda, and then calls player or one of its parts
// such as production, equipment, generals or parts. The pointer from enter is the record the
// operations write to, so references into its lists follow later calls. Lookups and caches kept
// beside the record, such as the building map and the shard index, are checked together with it.
constexpr std::int64_t kMinute = 60'000;

// The type goes into id and the instance into instid, so swapped arguments go unnoticed where a
// test uses the same number for both. The record owns the returned entry; callers use the pointer
// to add upgrade times.
BuildingProto* addBuilding(CharInfoProto& r, int type, int inst, int level) {
    auto* b = r.mutable_buildings()->add_buildings();
    b->set_id(type);
    b->set_instid(inst);
    b->set_level(level);
    return b;
}

// (id, count) pairs of a tank list, in list order.
std::vector<std::pair<int, int>> stacks(const TanksProto& tanks) {
    std::vector<std::pair<int, int>> out;
    for (const auto& t : tanks.tanks()) out.emplace_back(t.id(), t.count());
    return out;
}

// Keeps the list order, because the part tests compare positions and not just membership.
std::vector<int> instIds(const SparePartsProto& parts) {
    std::vector<int> out;
    for (const auto& p : parts.parts()) out.push_back(p.instid());
    return out;
}

// Writes star even when it is 0 and leaves equippedpositionid unset, so a part made here starts
// out fitted to nothing.
SparePartProto part(int inst, int staticId, int level, int star = 0) {
    SparePartProto p;
    p.set_instid(inst);
    p.set_staticid(staticId);
    p.set_level(level);
    p.set_star(star);
    return p;
}

// The one test here without enter, so charInfo is null throughout. An operation has to check that
// before touching the record and answer with a neutral value: 0 for a change, nullptr for an
// entry.
TEST_F(PlayerTest, NothingChangesBeforeTheFirstEnterGame) {
    player.onGold1Change(5, 5);
    player.onBuildingAdded(8, 8, 1, 8);
    EXPECT_EQ(player.onItemNumChanged(9301, 3), 0);
    EXPECT_EQ(player.production.onBaseTankCountChanged(101, 3), 0);
    EXPECT_EQ(player.onSpeedupSucceeded(1, 8, 1), 0);
    EXPECT_EQ(player.generals.onAdded(1, 1, 1, 0, nullptr), nullptr);
    EXPECT_FALSE(player.charInfo);
    // The map and the shard list live outside the record, so a missing record alone does not keep
    // them empty; the building and item calls above have to stop before updating them.
    EXPECT_TRUE(player.buildingInstIdToType.empty());
    EXPECT_TRUE(player.getAllEquipmentShardsData().empty());
}

// ---- Buildings, research, skills, speed-ups ----

TEST_F(PlayerTest, BuildingUpgradeCycleAndTheInstanceMap) {
    auto r = enter([](CharInfoProto& c) { addBuilding(c, 6, 6, 4); });
    player.onBuildingUpgradeStarted(6, 1000, 2000);
    EXPECT_EQ(r->buildings().buildings(0).upgradeendtime(), 2000);
    // Finishing sets the level and also zeroes both times. With the 2000 left in place, the
    // building would still carry the end of an upgrade that is over.
    player.onBuildingUpgradeFinished(6, 5);
    const auto& cc = r->buildings().buildings(0);
    EXPECT_EQ(cc.level(), 5);
    EXPECT_EQ(cc.upgradestarttime(), 0);
    EXPECT_EQ(cc.upgradeendtime(), 0);
    player.onBuildingUpgradeStarted(99, 1, 2);  // unknown instance: nothing is created
    EXPECT_EQ(r->buildings().buildings_size(), 1);

    // The first argument is the type and the second the instance id, so the map gets 101 -> 1 and
    // 102 -> 1, and a search for type 1 finds both.
    player.onBuildingAdded(1, 101, 1, 3);
    player.onBuildingAdded(1, 102, 2, 4);
    EXPECT_EQ(player.buildingInstIdToType.at(101), 1);
    EXPECT_EQ(player.findBuildingsWithTypeId(1).size(), 2u);
    EXPECT_TRUE(player.findBuildingsWithTypeId(12).empty());
    // Removal has to reach the list and the map together; a lookup through either one must no
    // longer find 101.
    player.onBuildingRemoved(101);
    EXPECT_EQ(player.findBuildingWithInstId(101), nullptr);
    EXPECT_FALSE(player.buildingInstIdToType.contains(101));
    player.buildingInstIdToType[555] = 3;  // a stale entry of a building the list no longer has
    // No list entry has instance 555, so the map entry must be erased even when the search in the
    // list fails. Returning early on a missing building would leave 555 -> 3 behind.
    player.onBuildingRemoved(555);
    EXPECT_FALSE(player.buildingInstIdToType.contains(555));
}

TEST_F(PlayerTest, ResearchTimesAndSkills) {
    auto r = enter([](CharInfoProto& c) {
        auto* t = c.mutable_technologies()->add_techs();
        t->set_id(13);
        t->set_level(1);
        auto* s = c.mutable_playerskills()->add_skills();
        s->set_id(15);
        s->set_level(1);
    });
    player.onTechUpgradeStarted(13, 100, 900);
    // The old times of the message need not match.
    player.onTechUpgradeTimeChanged(13, 1, 2, 300, 700);
    EXPECT_EQ(r->technologies().techs(0).upgradestarttime(), 300);
    EXPECT_EQ(r->technologies().techs(0).upgradeendtime(), 700);
    player.onTechUpgradeFinished(13, 2);
    EXPECT_EQ(r->technologies().techs(0).level(), 2);
    EXPECT_EQ(r->technologies().techs(0).upgradeendtime(), 0);
    // The level comes from the message, so 1 jumps straight to 4. The next call names skill 16,
    // which the record does not hold, and it adds nothing: the list keeps its single entry.
    player.onPlayerSkillUpgradeFinished(15, 4);
    player.onPlayerSkillUpgradeFinished(16, 4);
    EXPECT_EQ(r->playerskills().skills_size(), 1);
    EXPECT_EQ(r->playerskills().skills(0).level(), 4);
}

// The first argument selects what is sped up: 1 a building, 2 a tank job, 3 a technology. The
// second is its key and the third the new end. The result is the new end minus the old one, so a
// shortened wait is negative, and 0 also stands for nothing found.
TEST_F(PlayerTest, SpeedUpsReturnTheChangeOfTheEnd) {
    // Times are in milliseconds, as kMinute is: the end lies 30 * 60'000 = 1'800'000 after the
    // start.
    const std::int64_t start = 1'700'000'000'000, end = start + 30 * kMinute;
    auto r = enter([&](CharInfoProto& c) {
        auto* b = addBuilding(c, 8, 8, 4);
        b->set_upgradestarttime(start);
        b->set_upgradeendtime(end);
        auto* t = c.mutable_technologies()->add_techs();
        t->set_id(3);
        t->set_upgradeendtime(end);
        // Tank jobs are looked up by start time alone here, so these two cannot be told apart by
        // key. The different counts and the queue order are all that separates them.
        for (int count : {5, 6}) {  // two jobs started in the same millisecond
            auto* j = c.mutable_buildingtanks()->add_buildingtanks();
            j->set_starttime(start);
            j->set_endtime(end);
            j->mutable_tankinfo()->set_id(101);
            j->mutable_tankinfo()->set_count(count);
        }
    });
    EXPECT_EQ(player.onSpeedupSucceeded(1, 8, end - 10 * kMinute), -10 * kMinute);
    EXPECT_EQ(r->buildings().buildings(0).upgradestarttime(), start);
    EXPECT_EQ(r->buildings().buildings(0).upgradeendtime(), end - 10 * kMinute);

    // The first job in queue order takes the new end, and the second keeps the old one although
    // its start matches too.
    EXPECT_EQ(player.onSpeedupSucceeded(2, start, end - kMinute), -kMinute);
    EXPECT_EQ(r->buildingtanks().buildingtanks(0).endtime(), end - kMinute);
    EXPECT_EQ(r->buildingtanks().buildingtanks(1).endtime(), end);

    EXPECT_EQ(player.onSpeedupSucceeded(3, 3, end - 2 * kMinute), -2 * kMinute);

    // Comparing the whole serialized record catches a change in a field that no expectation below
    // names.
    const std::string before = r->SerializeAsString();
    EXPECT_EQ(player.onSpeedupSucceeded(4, 8, 1), 0);          // troops: not the model's
    EXPECT_EQ(player.onSpeedupSucceeded(1, 77, 1), 0);         // no such building
    EXPECT_EQ(player.onSpeedupSucceeded(2, start + 1, 1), 0);  // no such job
    // The key is 64 bits wide because it can be a start time. As a technology id it has to fit an
    // int: cut down to 32 bits, 1LL << 40 would turn into 0.
    EXPECT_EQ(player.onSpeedupSucceeded(3, 1LL << 40, 1), 0);  // not an id
    EXPECT_EQ(r->SerializeAsString(), before);
}

// ---- Tanks and queues ----

TEST_F(PlayerTest, BaseTankStacks) {
    // The count passed in is the new total, not a difference, and the result is the signed change:
    // 8 followed by 5 gives 5 - 8 = -3.
    auto r = enter();
    EXPECT_EQ(player.production.onBaseTankCountChanged(101, 0), 0);  // not held, nothing to take
    EXPECT_EQ(r->tanksatbase().tanks_size(), 0);
    EXPECT_EQ(player.production.onBaseTankCountChanged(101, 8), 8);
    EXPECT_EQ(player.production.onBaseTankCountChanged(102, 2), 2);
    EXPECT_EQ(player.production.onBaseTankCountChanged(101, 5), -3);
    EXPECT_EQ(stacks(r->tanksatbase()), (std::vector<std::pair<int, int>>{{101, 5}, {102, 2}}));
    // A total of 0 removes the stack instead of keeping an empty one, and the stack of 102 moves
    // up to the front.
    EXPECT_EQ(player.production.onBaseTankCountChanged(101, 0), -5);
    EXPECT_EQ(stacks(r->tanksatbase()), (std::vector<std::pair<int, int>>{{102, 2}}));
}

TEST_F(PlayerTest, RepairListAndItsEmptyingMessage) {
    auto r = enter();
    player.production.onRepairTankCountChanged(101, 4);
    player.production.onRepairTankCountChanged(102, 1);
    // A negative number takes the stack off the list; it is not stored as a count.
    player.production.onRepairTankCountChanged(102, -1);
    EXPECT_EQ(stacks(r->tankstorepair()), (std::vector<std::pair<int, int>>{{101, 4}}));
    // Tank id 0 is the emptying message: the whole list goes, the stack of 101 included, and the 7
    // is not stored anywhere.
    player.production.onRepairTankCountChanged(0, 7);
    EXPECT_EQ(r->tankstorepair().tanks_size(), 0);
}

TEST_F(PlayerTest, TankJobsAreFoundByTheirContentInQueueOrder) {
    auto r = enter();
    // Same key twice (the end time is not part of it), then a refit with the same key.
    player.production.onCreateTanksStarted(101, 5, 8, 1000, 2000);
    // The key is made of the first four arguments. This job differs from the one before in its end
    // alone, so both match the same key and the queue order decides.
    player.production.onCreateTanksStarted(101, 5, 8, 1000, 3000);
    player.production.onUpgradeTanksStarted(101, 5, 8, 1000, 4000);
    // A reference to the live queue, so the sizes and elements read below follow each call without
    // being fetched again.
    const auto& q = r->buildingtanks().buildingtanks();
    ASSERT_EQ(q.size(), 3);
    EXPECT_EQ(q[2].isupgrade(), 1);

    player.production.onTankJobEnded(101, 4, 8, 1000, 2000);  // another count: not this job
    EXPECT_EQ(q.size(), 3);
    // The end passed is 0 while the queued jobs end at 2000 and 3000, yet a job is found. The end
    // of 3000 left at the front shows that the earlier entry went.
    player.production.onTankJobEnded(101, 5, 8, 1000, 0);
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q[0].endtime(), 3000);
    // A refit message with the same key takes the first job in queue order, whatever its kind.
    player.production.onTankJobEnded(101, 5, 8, 1000, 0);
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q[0].isupgrade(), 1);

    // A moved job changes its key: the old start no longer finds it.
    player.production.onTanksCreateUpgradeTimeChanged(101, 5, 8, 1000, 4000, 1500, 3500);
    player.production.onTankJobEnded(101, 5, 8, 1000, 0);
    EXPECT_EQ(q.size(), 1);
    // The lookup returns the entry in the queue itself, not a copy, and finds it by the new start
    // of 1500.
    EXPECT_EQ(player.findBuildingTanksWithStartTime(1500), &q[0]);
    player.production.onTankJobEnded(101, 5, 8, 1500, 0);
    EXPECT_EQ(q.size(), 0);
}

TEST_F(PlayerTest, ItemJobsFollowTheSameRules) {
    auto r = enter();
    EXPECT_EQ(player.findBuildingTanksWithStartTime(1), nullptr);  // no tank queue at all
    player.production.onItemJobEnded(1, 2, 10, 20);                // nothing queued
    player.production.onItemBuildStarted(1, 2, 10, 20);
    // Same first three numbers as the job before, so the two share a key and differ in their end.
    player.production.onItemBuildStarted(1, 2, 10, 30);
    const auto& q = r->itemsinbuild().itemsinbuild();
    // Both jobs match 1, 2, 10, and the first takes the new times. Its start becomes 15, which
    // gives it a key of its own.
    player.production.onItemBuildTimeChanged(1, 2, 10, 20, 15, 25);
    EXPECT_EQ(q[0].starttime(), 15);
    EXPECT_EQ(q[1].starttime(), 10);
    // Start 10 now matches the second job alone, so that one goes and the moved job stays. The end
    // passed as 0 plays no part in the match.
    player.production.onItemJobEnded(1, 2, 10, 0);
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q[0].starttime(), 15);
}

// ---- Items, buffs, VIP, counters ----

TEST_F(PlayerTest, ItemCountsAndTheShardIndex) {
    auto r = enter();
    EXPECT_EQ(player.onItemNumChanged(9001, 0), 0);
    EXPECT_EQ(r->items().items_size(), 0);
    // Works with totals like the tank stacks: 0 to 10 returns 10, 10 to 3 returns -7, and 3 to 0
    // returns -3 and drops the entry.
    EXPECT_EQ(player.onItemNumChanged(9001, 10), 10);
    EXPECT_EQ(player.onItemNumChanged(9001, 3), -7);
    EXPECT_EQ(player.onItemNumChanged(9001, 0), -3);
    EXPECT_EQ(r->items().items_size(), 0);

    player.onItemNumChanged(9301, 2);
    player.onItemNumChanged(9302, 1);
    // A shard whose count falls to 0 leaves the index as well as the items. When it returns below
    // it is appended, so 9301 ends up behind 9302 although it was added first.
    player.onItemNumChanged(9301, 0);
    EXPECT_FALSE(player.equipmentShards.byId.contains(9301));
    player.onItemNumChanged(9301, 4);
    const auto& shards = player.getAllEquipmentShardsData();
    ASSERT_EQ(shards.size(), 2u);
    EXPECT_EQ(shards[0]->id, 9302);
    EXPECT_EQ(shards[1]->id, 9301);
    EXPECT_EQ(shards[1]->num, 4);
    // List and map must point at the same shard object; two separate copies could drift apart in
    // their counts.
    EXPECT_EQ(player.equipmentShards.byId.at(9301), shards[1]);
    player.onItemNumChanged(9001, 1);  // not a shard
    EXPECT_EQ(shards.size(), 2u);
}

TEST_F(PlayerTest, BuffsAndTheirEnd) {
    auto r = enter();
    const std::int64_t t = 1'700'000'000;
    player.onBuffStatusChanged(11, 0);  // ending a buff that is not listed adds nothing
    EXPECT_EQ(r->buffeffects().buffs_size(), 0);
    // Ends are in milliseconds while the clock is set in seconds. This end lies half a second
    // after t + 1, so buff 11 still counts at t + 1 and is over at t + 2.
    player.onBuffStatusChanged(11, (t + 1) * 1000 + 500);
    player.onBuffStatusChanged(6, (t + 2) * 1000);
    clock->setWall(t + 1);
    EXPECT_TRUE(player.isBuffInEffect(11));
    EXPECT_TRUE(player.isBuffInEffect(6));
    clock->setWall(t + 2);
    EXPECT_FALSE(player.isBuffInEffect(11));
    EXPECT_FALSE(player.isBuffInEffect(6));         // an end on the second itself no longer counts
    EXPECT_NE(player.findBuffWithId(11), nullptr);  // past ends stay until the server ends them
    // The second argument is normally the end time, but 0 and -1 end the buff, and its entry is
    // taken out of the list.
    player.onBuffStatusChanged(11, -1);
    EXPECT_EQ(player.findBuffWithId(11), nullptr);
    EXPECT_FALSE(player.isBuffInEffect(99));
}

TEST_F(PlayerTest, SkillBonusByBuffType) {
    enter([](CharInfoProto& c) {
        for (auto [id, level] : {std::pair{13, 2}, std::pair{15, 5}}) {
            auto* s = c.mutable_playerskills()->add_skills();
            s->set_id(id);
            s->set_level(level);
        }
    });
    // The result is the level of the skill behind the buff type: type 3 leads to skill 15 at level
    // 5, type 1 to skill 13 at level 2. Type 2 finds none and gives an empty optional, not a level
    // of 0.
    EXPECT_EQ(player.isBuffInSkill(3), 5);
    EXPECT_EQ(player.isBuffInSkill(1), 2);
    EXPECT_EQ(player.isBuffInSkill(2), std::nullopt);
}

TEST_F(PlayerTest, VipChangeKeepsTheGiftBoxesAndABoxPurchaseReplacesThem) {
    auto r = enter([](CharInfoProto& c) { c.mutable_vip()->mutable_freegiftindex()->add_values(1); });
    VipProto change;
    change.set_level(3);
    change.set_exp(500);
    change.mutable_freegiftindex()->add_values(9);
    // Level and experience are taken over, but the gift boxes in the message are not. Copying the
    // whole message would replace the stored 1 with 9.
    player.onVipChanged(change);
    EXPECT_EQ(r->vip().level(), 3);
    EXPECT_EQ(r->vip().freegiftindex().values(0), 1);
    player.onBuyVipBoxSucceeded(&change);
    EXPECT_EQ(r->vip().freegiftindex().values(0), 9);
    // A null message is allowed and leaves the VIP record as it was.
    player.onBuyVipBoxSucceeded(nullptr);
    EXPECT_EQ(r->vip().level(), 3);
}

TEST_F(PlayerTest, CountersAndSaleActivities) {
    auto r = enter([](CharInfoProto& c) { c.set_leadershiplevel(3); });
    // The first argument is the result code, where 1 means success. With 0 the level 9 is ignored;
    // the next call stores its 4.
    player.onLeadershipUpgradeResult(0, 9);
    EXPECT_EQ(r->leadershiplevel(), 3);
    player.onLeadershipUpgradeResult(1, 4);
    EXPECT_EQ(r->leadershiplevel(), 4);
    player.onBuyEnergyCountChanged(2, 19700);
    player.onMilitaryRankUp(3);
    player.onSpinDailySlotResult(19701, 1, 2, 3);
    EXPECT_EQ(r->buyenergycount(), 2);
    EXPECT_EQ(r->lastbuyenergyday(), 19700);
    EXPECT_EQ(r->militaryrank(), 3);
    EXPECT_EQ(r->lastspindailyslotday(), 19701);

    int requests = 0;
    player.hooks.requestNormalActivityList = [&] { ++requests; };
    EXPECT_FALSE(player.hasSaleActivities());
    VariableValuesProto sale;
    auto* v = sale.add_values();
    v->set_id(5);
    v->set_value(1234);
    player.onSaleActivities(sale.values());
    // v still points into the message, so this write would show up in the model if the list had
    // been kept by reference.
    v->set_value(0);  // a later change of the message is not the model's
    ASSERT_TRUE(player.hasSaleActivities());
    EXPECT_EQ((*player.saleActivities)[0].value(), 1234);
    EXPECT_EQ(requests, 1);
}

// ---- Equipment, generals, secretaries, parts ----

TEST_F(PlayerTest, EquipmentInTheStoreAndOnTroops) {
    auto r = enter();
    player.equipment.onAdded(1001, 7, 2, 1);
    // Refers to the entry inside the record, so the checks below see each update. It must not be
    // read once the item is removed.
    const auto& e = r->equips().equips(0);
    EXPECT_EQ(e.ownerpositionid(), 0);
    EXPECT_EQ(e.experience(), 0);
    EXPECT_EQ(e.starexp(), 0);
    // The 0 has to be written explicitly: an unset field also reads as 0, but presence tells the
    // two apart.
    EXPECT_TRUE(e.has_ownerpositionid());
    player.equipment.onDressed(3, 7);
    EXPECT_EQ(e.ownerpositionid(), 3);
    for (int bad : {0, 7, -1}) {
        player.equipment.onDressed(bad, 7);  // a troop has six places: the item stays where it is
        EXPECT_EQ(e.ownerpositionid(), 3) << bad;
    }
    player.equipment.onUnDressed(5, 7);  // the position of the message is ignored
    EXPECT_EQ(e.ownerpositionid(), 0);
    player.equipment.onLevelExpChanged(7, 4, 30);
    EXPECT_EQ(e.level(), 4);
    EXPECT_EQ(e.experience(), 30);
    player.equipment.onRemoved(7);
    EXPECT_EQ(r->equips().equips_size(), 0);
}

TEST_F(PlayerTest, EquipmentDrawTimesByBox) {
    auto r = enter([](CharInfoProto& c) { c.set_lastequipbox3drawtime(111); });
    // A draw time of 0 leaves the stored 111 alone, while the count of 6 is taken.
    player.equipment.onDrawed(3, 0, 6);
    EXPECT_EQ(r->lastequipbox3drawtime(), 111);
    EXPECT_EQ(r->cangetpurpleequipcount(), 6);
    // The time goes to box 2, but the 9 is not stored: the purple count changes with box 3 and not
    // with this box.
    player.equipment.onDrawed(2, 222, 9);
    EXPECT_EQ(r->lastequipbox2drawtime(), 222);
    EXPECT_EQ(r->lastequipbox1drawtime(), 0);
    EXPECT_EQ(r->cangetpurpleequipcount(), 6);
}

TEST_F(PlayerTest, StoreFullBoxShowsOnceWhileOpen) {
    enter();
    std::vector<std::pair<int, int>> opened;
    bool open = false;
    // Stands in for the screen: the box counts as open from openMessageBox until the test sets
    // open to false. That is why the call with 199 opens nothing.
    player.hooks.hasModal = [&](std::string_view name) { return open && name == "Popup11"; };
    player.hooks.openMessageBox = [&](int text, int z) {
        opened.emplace_back(text, z);
        open = true;
    };
    player.equipment.onAlmostFull(198);
    player.equipment.onAlmostFull(199);
    open = false;
    player.equipment.onFull(200);
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{9826, 9999}, {9827, 9999}}));
}

TEST_F(PlayerTest, GeneralCards) {
    auto r = enter();
    GeneralUsageProto troop;
    troop.set_usage(1);
    auto* card = player.generals.onAdded(500001, 1, 7, 0, &troop);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->generalusage().usage(), 1);
    player.generals.onAdded(500002, 1, 8, 0, nullptr);

    // The card is found by its instance, 7. The static id 999 is not taken over, and the null
    // usage clears the one set when the card was added.
    auto* changed = player.generals.onChanged(999, 3, 7, 42, 2, nullptr);
    ASSERT_EQ(changed, card);
    EXPECT_EQ(card->staticid(), 500001);
    EXPECT_EQ(card->level(), 3);
    EXPECT_EQ(card->movingtroopuniqid(), 42);
    EXPECT_EQ(card->secretarybrief(), 2);
    EXPECT_FALSE(card->has_generalusage());
    EXPECT_EQ(player.generals.onChanged(1, 1, 99, 0, std::nullopt, nullptr), nullptr);

    GeneralCardsProto drawn;
    drawn.set_nextgeneralcardinstid(9);
    drawn.set_todaydrawcardtimes(2);
    drawn.add_generalcards()->set_instid(50);
    player.generals.onDrawed(drawn);
    EXPECT_EQ(r->generalcards().nextgeneralcardinstid(), 9);
    // The size stays at 2, cards 7 and 8: the drawn card 50 from the message is not added here,
    // although the next instance id is taken from the same message.
    EXPECT_EQ(r->generalcards().generalcards_size(), 2);

    // Holds a repeated and an unknown instance. The second 7 and the 99 must find nothing, and
    // above all must not take card 8 with them.
    const std::vector<int> batch{7, 7, 99};
    player.generals.onBatchRemoved(batch);
    ASSERT_EQ(r->generalcards().generalcards_size(), 1);
    EXPECT_EQ(r->generalcards().generalcards(0).instid(), 8);
    player.generals.onRemoved(0, 0, 8, 0);
    EXPECT_EQ(r->generalcards().generalcards_size(), 0);
}

TEST_F(PlayerTest, SecretariesStaySortedById) {
    auto r = enter([](CharInfoProto& c) {
        for (int id : {1, 3, 5}) c.mutable_secretaries()->add_secretary()->set_id(id);
    });
    SecretaryProto s;
    s.set_id(4);
    // True means the secretary was new and got inserted, between 3 and 5. An id already present is
    // replaced in place and returns false.
    EXPECT_TRUE(player.generals.onSecretaryUpgraded(s));
    s.set_id(3);
    s.set_level(7);
    EXPECT_FALSE(player.generals.onSecretaryUpgraded(s));
    std::vector<std::pair<int, int>> got;
    for (const auto& x : r->secretaries().secretary()) got.emplace_back(x.id(), x.level());
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 0}, {3, 7}, {4, 0}, {5, 0}}));
    s.set_id(2);
    // This operation inserts unknown ids as well, and at their sorted place: 2 lands at index 1,
    // between 1 and 3.
    player.generals.onSecretaryGeneralChanged(s);
    EXPECT_EQ(r->secretaries().secretary(1).id(), 2);
}

// PartsConfig: 1, 2, 3 are tank type 1 slot 1 of quality 2, 3, 4; 5 is tank type 1 slot 2.
TEST_F(PlayerTest, TankPartsKeepTheirOrder) {
    auto r = enter([](CharInfoProto& c) {
        // Part 3 leads by quality 3. Then come the quality 2 parts of the same slot: 4 with star
        // 1, 2 at level 3, 5 at level 1. Part 1 belongs to slot 2 and goes last, although it was
        // sent first.
        for (const auto& p : {part(1, 5, 1), part(2, 1, 3), part(3, 2, 1), part(4, 1, 3, 1), part(5, 1, 1)})
            c.mutable_parts()->add_parts()->CopyFrom(p);
    });
    // Sorted at enter-game: slot kind, then quality, star and level, higher first.
    EXPECT_EQ(instIds(r->parts()), (std::vector<int>{3, 4, 2, 5, 1}));

    // Strengthened past its equals of the same kind; the record itself moves.
    const SparePartProto* moved = player.findSparePartWithInstId(5)->first;
    // The first argument is the result, with 1 for success. At level 4 part 5 passes part 2 at
    // level 3, but it stays behind part 4, because star is compared before level.
    player.parts.onStrengthened(1, 5, 4);
    EXPECT_EQ(instIds(r->parts()), (std::vector<int>{3, 4, 5, 2, 1}));
    EXPECT_EQ(player.findSparePartWithInstId(5)->first, moved);
    EXPECT_EQ(player.findSparePartWithInstId(5)->second, 2);
    player.parts.onStrengthened(0, 5, 9);  // failed: nothing changes
    EXPECT_EQ(moved->level(), 4);

    // Equal to the last part: appended. Otherwise after every equal part.
    player.parts.onAdded(part(6, 5, 1));
    player.parts.onAdded(part(7, 1, 3));
    EXPECT_EQ(instIds(r->parts()), (std::vector<int>{3, 4, 5, 2, 7, 1, 6}));

    // Star 2 takes part 7 past part 4 with star 1, but not past part 3, whose quality is higher.
    player.parts.onIncreaseStarResult(7, 1, 2);
    EXPECT_EQ(instIds(r->parts()), (std::vector<int>{3, 7, 4, 5, 2, 1, 6}));

    auto fitted = part(2, 1, 3);
    fitted.set_equippedpositionid(4);
    player.parts.onDressed(fitted);
    EXPECT_EQ(player.findSparePartWithInstId(2)->first->equippedpositionid(), 4);
    // The message still says position 4, yet the record must end up with 0: undressing uses the
    // message to find the part, not to set its place.
    player.parts.onUnDressed(fitted);
    EXPECT_EQ(player.findSparePartWithInstId(2)->first->equippedpositionid(), 0);
    player.parts.onRemoved(fitted);
    EXPECT_EQ(instIds(r->parts()), (std::vector<int>{3, 7, 4, 5, 1, 6}));
}

TEST_F(PlayerTest, FirstPartOfAnEmptyListIsAppended) {
    auto r = enter();
    // An empty list has no last part to compare with, so the insert must cope without one.
    player.parts.onAdded(part(1, 424242, 1));  // no data row: still kept
    EXPECT_EQ(instIds(r->parts()), (std::vector<int>{1}));
}

TEST_F(PlayerTest, RenameStoresOnlyOnSuccess) {
    auto r = enter([](CharInfoProto& c) { c.set_name("Old"); });
    std::vector<std::pair<int, std::string>> notices;
    // Notes the stored name at the moment of the notice. That pins the order on success: the
    // record already reads New when 22000 appears, so a screen refreshed by the notice shows the
    // right name.
    player.hooks.showNotice = [&](int text) { notices.emplace_back(text, player.charInfo->name()); };
    player.onHumanNameChanged(2, "Bad");
    player.onHumanNameChanged(1, "Taken");
    // Here 0 is the success code, unlike the leadership result, where 0 means failure.
    player.onHumanNameChanged(0, "New");
    EXPECT_EQ(r->name(), "New");
    EXPECT_EQ(notices, (std::vector<std::pair<int, std::string>>{{22002, "Old"}, {22001, "Old"}, {22000, "New"}}));
}

}  // namespace
}  // namespace playertest
