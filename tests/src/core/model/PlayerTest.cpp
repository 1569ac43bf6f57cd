// Enter-game, the server clock, the shard index and the start-up steps.
#include <gtest/gtest.h>

#include "proto/ExternalCommonProtocol.pb.h"
#include "tests/src/core/model/PlayerFixture.h"
#include "src/core/model/GuideTables.h"

namespace playertest {
namespace {

using korvane::CharInfoProto;

TEST_F(PlayerTest, ServerClockTakesWholeSecondsOfTheReply) {
    clock->setWall(1'700'000'000.7);
    // The fraction of .7 is cut off, not rounded.
    EXPECT_EQ(player.getServerTime(), 1'700'000'000);  // before any reply: the device clock

    // 10 s and 999 ms ahead: the fraction never rounds up.
    enter([](CharInfoProto& r) { r.set_currenttime(1'700'000'010'999); });
    ASSERT_TRUE(player.serverTimeDelta);
    // Both sides are cut to whole seconds before subtracting: 1'700'000'010 - 1'700'000'000 = 10.
    // The later reading after five more seconds is the device clock plus this stored difference.
    EXPECT_EQ(*player.serverTimeDelta, 10);
    EXPECT_EQ(player.getServerTime(), 1'700'000'010);
    clock->advance(5);
    EXPECT_EQ(player.getServerTime(), 1'700'000'015);
}

// 57'600 s is 16 x 3'600, so the second before still belongs to day 0 and 16:00 UTC opens day 1.
// No record is needed, as the device clock stands in for the server's.
TEST_F(PlayerTest, ServerDayTurnsAtSixteenUtc) {
    clock->setWall(57599.0);
    EXPECT_EQ(player.getServerDay(), 0);
    clock->setWall(57600.0);
    EXPECT_EQ(player.getServerDay(), 1);
}

TEST_F(PlayerTest, TodayOnlineSecondsCountOnFromTheReply) {
    EXPECT_EQ(player.getTodayOnlineSeconds(), 0);  // no record yet
    clock->setWall(1'700'000'000.0);
    // 90.5 s online when the reply was made at 1'700'000'000.4: a part second counts as a whole one.
    enter([](CharInfoProto& r) {
        r.set_currenttime(1'700'000'000'400);
        r.set_todayonlinetime(90'500);
    });
    EXPECT_EQ(player.getTodayOnlineSeconds(), 92);
    // No message arrives in between: the figure is worked out from the clock on each call, so 60 s
    // more give 92 + 60 = 152.
    clock->advance(60);
    EXPECT_EQ(player.getTodayOnlineSeconds(), 152);
}

// The model shares the object it is given instead of copying it. Many tests depend on this: they
// keep the pointer returned by `enter` and read updates through it.
TEST_F(PlayerTest, TheRecordIsTheReceivedObject) {
    auto record = enter();
    EXPECT_EQ(player.charInfo, record);
    player.onGold1Change(77, 77);
    EXPECT_EQ(record->gold1(), 77);
}

// States 0 and 2 lead to a step, 1 and 3 to none, which the table marks with an empty priority.
// Only chapter 1 in state 0 gets priority 1, the other steps get 100.
TEST_F(PlayerTest, ChapterStoryStepsByChapterAndState) {
    struct Case {
        int chapter, state;
        std::optional<int> priority;
        std::string_view guide;
    };
    const std::vector<Case> cases = {
        {1, 0, 1, korvane::GuideName::Chapter},
        {1, 2, 100, korvane::GuideName::ChapterEnded},
        {3, 0, 100, korvane::GuideName::Chapter},
        {3, 2, 100, korvane::GuideName::ChapterEnded},
        {2, 1, std::nullopt, {}},
        {2, 3, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << " state " << c.state);
        std::vector<std::pair<int, std::function<void()>>> pushed;
        // Has to be in place before `enter`, because the step is pushed while the record is taken
        // in.
        player.hooks.popChainPush = [&](int priority, std::function<void()> step) {
            pushed.emplace_back(priority, std::move(step));
        };
        enter([&](CharInfoProto& r) {
            auto* status = r.mutable_storyquests()->mutable_storychapterstatus();
            status->set_id(c.chapter);
            status->set_value(c.state);
        });
        if (!c.priority) {
            EXPECT_TRUE(pushed.empty());
            continue;
        }
        ASSERT_EQ(pushed.size(), 1u);
        EXPECT_EQ(pushed[0].first, *c.priority);
        // The step asks the guide hook when it runs, not at enter-game.
        std::vector<std::pair<std::string, int>> started;
        player.hooks.startGuide = [&](std::string_view guide, const engine::Value& params) {
            started.emplace_back(std::string(guide), static_cast<int>(params["chapterId"].asInt()));
        };
        pushed[0].second();
        // The hook refers to `started`, which ends with this round of the loop.
        player.hooks.startGuide = nullptr;
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].first, c.guide);
        EXPECT_EQ(started[0].second, c.chapter);
    }
}

// With no popChainPush hook set, the step is kept in pendingStartupSteps with its priority. The
// second enter-game adds nothing and does not clear what is already waiting.
TEST_F(PlayerTest, WithoutAQueueTheStepsWaitInOrder) {
    enter([](CharInfoProto& r) { r.mutable_storyquests()->mutable_storychapterstatus()->set_id(1); });
    enter();  // no story state: nothing more
    ASSERT_EQ(player.pendingStartupSteps.size(), 1u);
    EXPECT_EQ(player.pendingStartupSteps[0].first, 1);
}

TEST_F(PlayerTest, SecondEnterGameReplacesEverything) {
    std::vector<int> managers;  // the servers the guide managers were made for
    player.hooks.makeGuideManager = [&](int serverId) { managers.push_back(serverId); };
    auto first = enter([](CharInfoProto& r) {
        auto* b = r.mutable_buildings()->add_buildings();
        b->set_id(8);
        b->set_instid(8);
        auto* bag = r.mutable_items();
        auto* shard = bag->add_items();
        shard->set_id(9301);
        shard->set_num(4);
    });
    // Leaves traces of the first session that the second enter-game must wipe.
    player.serverCoolDownTime.addConcernCoolDown = 99;
    player.hasUnreadMilitaryInfo = player.hasUnreadCivilianInfo = true;

    auto second = enter([](CharInfoProto& r) {
        r.set_cid(7);
        // Deliberately out of order: the record is sorted by id when it is taken in, which the
        // comparison with 1, 13, 15 checks.
        for (int id : {15, 1, 13}) {
            auto* s = r.mutable_playerskills()->add_skills();
            s->set_id(id);
            s->set_level(id);
        }
        auto* b = r.mutable_buildings()->add_buildings();
        b->set_id(1);
        b->set_instid(101);
        auto* shard = r.mutable_items()->add_items();
        shard->set_id(9302);
        shard->set_num(2);
    });
    EXPECT_EQ(player.charInfo, second);
    EXPECT_EQ(player.serverCoolDownTime.addConcernCoolDown, 0);
    EXPECT_FALSE(player.hasUnreadMilitaryInfo);
    EXPECT_FALSE(player.hasUnreadCivilianInfo);
    std::vector<int> skills;
    for (const auto& s : second->playerskills().skills()) skills.push_back(s.id());
    EXPECT_EQ(skills, (std::vector<int>{1, 13, 15}));
    // The shard index is the new bag's alone; the instance map keeps growing.
    ASSERT_EQ(player.getAllEquipmentShardsData().size(), 1u);
    EXPECT_EQ(player.getAllEquipmentShardsData()[0]->id, 9302);
    EXPECT_FALSE(player.equipmentShards.byId.contains(9301));
    // Building 8 was only in the first record. Its entry survives, so this map can name buildings
    // the current list does not have.
    EXPECT_EQ(player.buildingInstIdToType.at(8), 8);
    EXPECT_EQ(player.buildingInstIdToType.at(101), 1);
    // A new guide manager for each enter-game, made after the record is in place; a reset drops it.
    EXPECT_EQ(managers, (std::vector<int>{0, 0}));
    int dropped = 0;
    // Set after both enter-games, so the count of one belongs to the reset alone.
    player.hooks.dropGuideManager = [&] { ++dropped; };
    player.reset();
    EXPECT_EQ(dropped, 1);
    // The hooks capture locals of this test and are cleared before those go out of scope.
    player.hooks = {};
}

// Of five entries one shard remains. An entry with count 0, an item that is no shard and an id
// without a data row are skipped, and the repeated 9302 updates its count from 3 to 6 instead of
// being listed twice.
TEST_F(PlayerTest, ShardIndexSkipsEmptyAndForeignItemsAndKeepsTheLaterCount) {
    enter([](CharInfoProto& r) {
        auto add = [&](int id, int num) {
            auto* i = r.mutable_items()->add_items();
            i->set_id(id);
            i->set_num(num);
        };
        add(9301, 0);  // shard with nothing left
        add(9302, 3);
        add(9001, 5);    // a speed-up item
        add(123456, 2);  // no data row
        add(9302, 6);    // listed twice: the later count
    });
    const auto& shards = player.getAllEquipmentShardsData();
    ASSERT_EQ(shards.size(), 1u);
    EXPECT_EQ(shards[0]->id, 9302);
    EXPECT_EQ(shards[0]->num, 6);
    // The list and the lookup by id share one object, so a count changed through either is seen in
    // both.
    EXPECT_EQ(player.equipmentShards.byId.at(9302), shards[0]);
}

TEST_F(PlayerTest, StoresReadTheModelThroughTheirViews) {
    // The views are fetched before there is a record and used after it. They read the model at
    // each call, so holding on to them across an enter-game works.
    auto& chat = player.talkMgr.playerView();
    auto& guild = player.guildInfo.playerView();
    EXPECT_EQ(chat.cid(), std::nullopt);
    enter([](CharInfoProto& r) {
        r.set_guildid(12);
        r.mutable_blacklist()->add_blockedplayers()->set_playerid(9);
    });
    EXPECT_EQ(chat.cid(), 42);
    EXPECT_TRUE(chat.isInBlackList(9));
    EXPECT_FALSE(chat.isInBlackList(10));
    EXPECT_EQ(guild.guildId(), 12);
    // Not yet known is reported as nullopt, which differs from a known but empty list.
    EXPECT_EQ(guild.castleHolders(), std::nullopt);
    player.mapEmpireNodeOccupiedInfo = std::vector<int>{0, 12};
    EXPECT_EQ(guild.castleHolders(), (std::vector<int>{0, 12}));
    // The view also writes: the name lands in the player's own cache.
    guild.cacheGuildName(12, "Iron");
    EXPECT_EQ(player.guildNameCache.at(12), "Iron");
}

}  // namespace
}  // namespace playertest
