// Troops and the map, tasks, relations, names, the legion, mail and chat: the update operations and their
// branches.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "tests/src/core/model/PlayerFixture.h"
#include "proto/MessageIds.h"
#include "src/core/model/Enums.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/PlayerBranches.h"

namespace playertest {
namespace {

using namespace korvane::proto;
using engine::Value;
using engine::ValueList;

// Tests the world, task, relation, legion, mail and chat updates on two levels: some tests call
// the stores directly, others send an encoded message through its branch with run and look at the
// events that come out. Events reach the test through record, which listens on the global
// dispatcher and files the id and arguments in the order raised. So record has to come before run,
// and an id it was not given leaves no trace. Many event arguments pair a new value with the one
// it replaced, which shows that the branch read the old state before writing.
class PlayerWorldTest : public PlayerTest {
protected:
    // Every event of these ids, in order.
    void record(std::initializer_list<int> ids) {
        // Each listener captures this test object, so none may stay registered after the test
        // ends.
        for (int id : ids)
            korvane::globalDispatcher().addEventListener(
                id, korvane::EventDispatcher::ListenerId::token("world"),
                [this, id](korvane::EventDispatcher&, const ValueList& a) { events.emplace_back(id, a); });
    }
    // Encodes the message first, so the branch has to parse bytes just as it would for a received
    // one. A message with no field set becomes an empty body.
    bool run(int id, const google::protobuf::Message& body) { return runPlayerBranch(id, body.SerializeAsString()); }
    std::vector<std::pair<int, ValueList>> events;
};

// Units are given as slot, tank and count. Nothing merges equal slots and tanks, which lets a test
// build two units that one triple of a status record matches.
MovingTroopProto troop(std::int64_t uniqid, int status, std::initializer_list<std::tuple<int, int, int>> units = {}) {
    MovingTroopProto t;
    t.set_uniqid(uniqid);
    t.set_status(status);
    for (const auto& [slot, tank, count] : units) {
        auto* u = t.add_units();
        u->set_slotid(slot);
        u->mutable_tankinfo()->set_id(tank);
        u->mutable_tankinfo()->set_count(count);
    }
    return t;
}

// Builds the flat list of 64-bit numbers in which a troop status record is sent.
LongValuesProto longs(const std::vector<std::int64_t>& vs) {
    LongValuesProto m;
    for (auto v : vs) m.add_values(v);
    return m;
}

// Sets the value even when it is 0, which differs from a message without a value: an alarm of 0
// raises its event, while a story reward claim with no value does nothing.
IntValueProto intValuePlayerWorld(int v) {
    IntValueProto m;
    m.set_value(v);
    return m;
}

BriefPlayerProto brief(int id, const std::string& name = {}) {
    BriefPlayerProto b;
    b.set_id(id);
    b.set_name(name);
    return b;
}

// Takes any list whose entries have an id() and keeps its order, since the relation tests check
// where an entry ends up.
template <class List>
std::vector<int> idsOf(const List& list) {
    std::vector<int> out;
    for (const auto& e : list) out.push_back(e.id());
    return out;
}

// ---- Troops and the map ----

TEST_F(PlayerWorldTest, MessagesThatNeedTheRecordAreDroppedBeforeTheFirstEnterGame) {
    record({svr::S2C_TROOP_SENT_OUT, svr::S2C_GUILD_FULL_INFO, svr::S2C_TALK});
    engine::LogCapture log;
    EXPECT_FALSE(run(svr::S2C_TROOP_SENT_OUT, troop(7, 1)));
    EXPECT_FALSE(run(svr::S2C_GUILD_FULL_INFO, GuildFullInfoProto()));
    EXPECT_FALSE(run(svr::S2C_TALK, S2CTalkProto()));
    // One log line for each dropped message. The listeners registered above stay silent, so a drop
    // also suppresses the event.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(player.guildInfo.fullInfo(), nullptr);
    EXPECT_EQ(player.talkMgr.getLatestChatMsg(), nullptr);
}

TEST_F(PlayerWorldTest, TroopStatusChangeSetsUnitsAndReadsTheTailAfterThem) {
    enter();
    // The last two units share slot 2 and tank 105, so a single triple applies to both.
    player.troops.onSentOut(troop(7, 1, {{1, 101, 5}, {2, 105, 3}, {2, 105, 4}}));
    // status 2, times, loads, capacity, then (slot 2, tank 105, 0) and a triple matching no unit.
    const auto old = player.troops.onStatusChanged(
        std::vector<std::int64_t>{7, 2, 10, 20, 1, 2, 3, 4, 5, 600, 2, 2, 105, 0, 9, 999, 7, 880, 123456});
    // The result is the status before the change, 1, not the new 2.
    EXPECT_EQ(old, 1);
    const auto* t = player.findMovingTroopWithId(7);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->status(), 2);
    EXPECT_EQ(t->endtime(), 20);
    EXPECT_EQ(t->diamond(), 5);
    EXPECT_EQ(t->collectcapacity(), 600);
    ASSERT_EQ(t->units_size(), 3);  // units stay, also with count 0
    EXPECT_EQ(t->units(0).tankinfo().count(), 5);
    EXPECT_EQ(t->units(1).tankinfo().count(), 0);
    EXPECT_EQ(t->units(2).tankinfo().count(), 0);  // both units of that slot and tank
    // The tail has no fixed place. Counting from 0, index 10 holds the number of triples, here 2,
    // so the yield limit sits at 11 + 3 * 2 = 17 and the update time at 18.
    EXPECT_EQ(t->yieldlimit(), 880);
    EXPECT_EQ(t->lastresourceupdatetime(), 123456);
}

TEST_F(PlayerWorldTest, TroopWithoutUnitsReadsItsYieldLimitAtPosition12) {
    enter();
    player.troops.onSentOut(troop(7, 1));
    // With 0 triples at index 10 the limit follows directly at index 11, the twelfth number, and
    // the update time comes after it.
    EXPECT_EQ(player.troops.onStatusChanged(std::vector<std::int64_t>{7, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 450, 99}), 1);
    EXPECT_EQ(player.findMovingTroopWithId(7)->yieldlimit(), 450);
    EXPECT_EQ(player.findMovingTroopWithId(7)->lastresourceupdatetime(), 99);
}

TEST_F(PlayerWorldTest, EndingStatusesRemoveTheTroopAndReturnItsOldStatus) {
    for (std::int64_t ending : {6, 1000}) {
        enter();
        player.troops.onSentOut(troop(7, 4));
        player.troops.onSentOut(troop(8, 1));
        // An ending record carries just the troop and the status, so the ending must be recognised
        // before the times and loads are read.
        EXPECT_EQ(player.troops.onStatusChanged(std::vector<std::int64_t>{7, ending}), 4) << ending;
        EXPECT_EQ(player.findMovingTroopWithId(7), nullptr);
        EXPECT_EQ(player.charInfo->movingtroopsqueue().movingtroops_size(), 1);
    }
}

TEST_F(PlayerWorldTest, StatusRecordOfAnUnknownOrTruncatedTroopChangesNothing) {
    enter();
    player.troops.onSentOut(troop(7, 1, {{1, 101, 5}}));
    const auto before = player.charInfo->SerializeAsString();
    // The record is complete but names troop 8, which is not in the queue. The empty result tells
    // an unknown troop apart from an old status of 0.
    EXPECT_EQ(player.troops.onStatusChanged(std::vector<std::int64_t>{8, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}),
              std::nullopt);
    engine::LogCapture log;
    // Announces three triples but carries one: reading on would run past the end.
    EXPECT_EQ(player.troops.onStatusChanged(std::vector<std::int64_t>{7, 2, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 101, 0}),
              std::nullopt);
    // A negative number of triples has to be rejected like one that is too large; used in 11 + 3 *
    // n it would point back before the tail.
    EXPECT_EQ(player.troops.onStatusChanged(std::vector<std::int64_t>{7, 2, 0, 0, 0, 0, 0, 0, 0, 0, -1}), std::nullopt);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(player.charInfo->SerializeAsString(), before);

    record({svr::S2C_TROOP_STATUS_CHANGED});
    // The branch raises its event even though no troop was changed. The second argument is then an
    // empty value in place of the old status.
    ASSERT_TRUE(run(svr::S2C_TROOP_STATUS_CHANGED, longs({8, 6})));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, (ValueList{ValueList{8, 6}, Value()}));
}

TEST_F(PlayerWorldTest, SecondLayoutOfATypeReplacesTheFirstInPlace) {
    enter();
    for (int type : {1, 2, 1}) {
        StaticTroopProto s;
        s.set_type(type);
        // The slot marks which message an entry came from: the three passes give 10 + 0 = 10, 20 +
        // 1 = 21 and 10 + 2 = 12. Finding 12 at index 0 shows that the third message replaced the
        // first without moving it.
        s.add_units()->set_slotid(type * 10 + player.charInfo->statictrooptemplate().troops_size());
        player.troops.onStaticTroopSet(s);
    }
    const auto& troops = player.charInfo->statictrooptemplate().troops();
    ASSERT_EQ(troops.size(), 2);
    EXPECT_EQ(troops[0].type(), 1);
    EXPECT_EQ(troops[0].units(0).slotid(), 12);
}

TEST_F(PlayerWorldTest, CastleHoldersAskForTheDistinctLegionNames) {
    std::vector<std::vector<int>> asked;
    player.hooks.seekGuildNames = [&](const std::vector<int>& ids) { asked.push_back(ids); };
    // A 0 means no holder and is left out, and the repeated 12 is asked for once, which gives 12,
    // 7 in order of appearance. The second call has no holder at all and still asks, with an empty
    // list.
    player.onMapEmpireNodeOccupiedInfo({0, 12, 12, 7});
    player.onMapEmpireNodeOccupiedInfo({0, 0});
    EXPECT_EQ(asked, (std::vector<std::vector<int>>{{12, 7}, {}}));
    EXPECT_EQ(player.mapEmpireNodeOccupiedInfo, (std::vector<int>{0, 0}));

    GuildNameListProto names;
    for (int id : {12, 7}) names.add_guildids(id);
    // Ids and names are matched by position. There is one name for two ids, so the loop must not
    // read a name for index 1.
    names.add_names("Iron");
    player.onGuildNameList(names);  // the id without a name is skipped
    EXPECT_EQ(player.guildNameCache, (std::unordered_map<int, std::string>{{12, "Iron"}}));
}

TEST_F(PlayerWorldTest, OccupationMessageNeedsTheCastleWarSwitch) {
    record({svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO});
    IntValuesProto holders;
    holders.add_values(5);
    // The message counts as handled, since run returns true, but with the war closed it neither
    // stores the holders nor raises an event.
    ASSERT_TRUE(run(svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO, holders));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(player.mapEmpireNodeOccupiedInfo);

    int redraws = 0;
    player.hooks.isCastleEmpireWarOpen = [] { return true; };
    player.hooks.updateWorldOccupiedInfo = [&] { ++redraws; };
    ASSERT_TRUE(run(svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO, holders));
    EXPECT_EQ(redraws, 1);
    ASSERT_EQ(events.size(), 1u);
    // The holders travel as one argument that is itself a list, hence the nested ValueList.
    EXPECT_EQ(events[0].second, (ValueList{ValueList{5}}));
}

TEST_F(PlayerWorldTest, BaseMoveAttackAlarmAndMainBuildingBranches) {
    enter([](auto& r) {
        r.set_basex(3);
        r.set_basey(4);
        r.set_attackiscoming(true);
    });
    GuildFullInfoProto legion;
    legion.set_guildid(4);
    player.guildInfo.onGetGuildFullInfo(&legion);
    record({svr::S2C_PLAYER_BASE_MOVED, svr::S2C_ATTACK_IS_COMING, svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO});
    IntValuesProto moved;
    moved.add_values(30);
    moved.add_values(40);
    run(svr::S2C_PLAYER_BASE_MOVED, moved);
    EXPECT_EQ(player.charInfo->basex(), 30);
    // The value is not just a flag: the event carries both the boolean and the number, so 3 gives
    // true, 3 and 0 gives false, 0.
    run(svr::S2C_ATTACK_IS_COMING, intValuePlayerWorld(3));  // the legion's alarm; the base's stays
    EXPECT_TRUE(player.guildInfo.getAttackComing());
    run(svr::S2C_ATTACK_IS_COMING, intValuePlayerWorld(0));

    EmpireMainBldgNodeProto castle;
    castle.set_castleid(12);
    castle.set_status(2);
    // Castle 12 raises its event but is not stored in the record. Castle 37 below is.
    run(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, castle);
    EXPECT_FALSE(player.charInfo->has_empiremainbldginfo());
    castle.set_castleid(37);
    run(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, castle);
    run(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, castle);
    EXPECT_EQ(player.charInfo->empiremainbldginfo().status(), 2);

    ASSERT_EQ(events.size(), 6u);
    // The new position comes first, then the old one, so the branch must read 3, 4 before it
    // writes 30, 40.
    EXPECT_EQ(events[0].second, (ValueList{30, 40, 3, 4}));
    EXPECT_EQ(events[1].second, (ValueList{true, 3}));
    EXPECT_EQ(events[2].second, (ValueList{false, 0}));
    EXPECT_FALSE(events[3].second[1].asBool());
    // The second argument tells whether the message changed the stored castle: true for the first
    // message about 37, false for the identical one after it.
    EXPECT_TRUE(events[4].second[1].asBool());
    EXPECT_FALSE(events[5].second[1].asBool());
}

// ---- Tasks, story, chapters ----

QuestProto quest(int id, int cur, bool finished = false) {
    QuestProto q;
    q.set_questid(id);
    q.set_curvalue(cur);
    q.set_finished(finished);
    return q;
}

TEST_F(PlayerWorldTest, TaskProgressReplacesTheFirstOfItsIdOrAppends) {
    enter();
    QuestsProto added;
    *added.add_quests() = quest(1, 0);
    *added.add_quests() = quest(2, 0);
    *added.add_quests() = quest(1, 5);  // a duplicate id stays a second entry
    player.quests.onAddedNewList(added.quests());
    // Two entries have id 1. The first is replaced and the other keeps its 5, so progress must
    // stop at the first match.
    player.quests.onProgressChanged(quest(1, 9, true));
    player.quests.onProgressChanged(quest(3, 1));
    const auto& qs = player.charInfo->quests().quests();
    ASSERT_EQ(qs.size(), 4);
    EXPECT_EQ(qs[0].curvalue(), 9);
    EXPECT_TRUE(qs[0].finished());
    EXPECT_EQ(qs[2].curvalue(), 5);
    EXPECT_EQ(qs[3].questid(), 3);
    // Removes the first entry with id 1 and leaves its duplicate, so four entries become three.
    // Claiming 77, which is not listed, changes nothing.
    player.quests.onRewardClaimed(1);
    player.quests.onRewardClaimed(77);
    EXPECT_EQ(player.charInfo->quests().quests_size(), 3);
    EXPECT_EQ(player.charInfo->quests().quests(0).questid(), 2);
}

TEST_F(PlayerWorldTest, StoryRecordIsMadeByProgressAndReplacedByANewChapter) {
    enter();
    // The record has no story part yet; progress creates it instead of being lost.
    player.quests.onStoryProgressChanged(quest(50, 1));
    ASSERT_EQ(player.charInfo->storyquests().quests_size(), 1);
    QuestsProto chapter;
    *chapter.add_quests() = quest(60, 0);
    // The part is replaced as a whole, so quest 50 of the old chapter goes.
    player.quests.onStoryNewChapter(chapter);
    EXPECT_EQ(player.charInfo->storyquests().quests(0).questid(), 60);
    EXPECT_FALSE(player.charInfo->storyquests().has_storychapterstatus());

    ChapterProto c;
    for (int id : {1, 2, 1}) {
        c.set_id(id);
        // The values sent are 10 + 0 = 10, 20 + 1 = 21 and 10 + 2 = 12. The 12 at index 0 shows
        // chapter 1 updated where it stood.
        c.set_remainedtimes(id * 10 + player.charInfo->chapters().chapters_size());
        player.quests.onChapterStatusChanged(c);
    }
    ASSERT_EQ(player.charInfo->chapters().chapters_size(), 2);
    EXPECT_EQ(player.charInfo->chapters().chapters(0).remainedtimes(), 12);
}

TEST_F(PlayerWorldTest, TaskBranchesCarryTheOldValues) {
    enter([](auto& r) { r.set_todaydailyquestactivevalue(40); });
    record({svr::S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED, svr::S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED,
            svr::S2C_STORY_QUEST_REWARD_CLAIMED, svr::S2C_GUIDE_STEP_CHANGE});
    IntValuesProto points;
    points.add_values(60);
    points.add_values(3);
    run(svr::S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED, points);
    VariableValueProto status;
    status.set_id(2);
    status.set_value(0);
    run(svr::S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED, status);  // no status known yet
    status.set_value(2);
    // The previous status is now a known 0, so the event ends in 0. The first one ended in an
    // empty value, because unknown and 0 are kept apart.
    run(svr::S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED, status);
    run(svr::S2C_STORY_QUEST_REWARD_CLAIMED, IntValueProto());  // no value: nothing
    run(svr::S2C_GUIDE_STEP_CHANGE, intValuePlayerWorld(14));
    EXPECT_EQ(player.charInfo->guidestep(), 14);
    // One event for the points and two for the chapter status. The guide step is being listened
    // for as well, but its branch stores the step without raising an event.
    ASSERT_EQ(events.size(), 3u);
    // New points, the second number of the message, then the 40 held before. Reading the old value
    // after the write would give 60 twice.
    EXPECT_EQ(events[0].second, (ValueList{60, 3, 40}));
    EXPECT_EQ(events[1].second, (ValueList{2, 0, Value()}));
    EXPECT_EQ(events[2].second, (ValueList{2, 2, 0}));
}

// ---- Relations and blessings ----

TEST_F(PlayerWorldTest, RelationMergeMovesMentionedEntriesToTheEnd) {
    enter();
    BriefPlayersProto first;
    *first.add_concerns() = brief(1, "old");
    *first.add_concerns() = brief(2);
    *first.add_followers() = brief(10);
    *first.add_followers() = brief(11);
    player.social.onRelationInfo(first);  // adopted whole

    BriefPlayersProto merge;
    *merge.add_concerns() = brief(1, "new");
    *merge.add_friends() = brief(11);
    // Each entry in the message is taken out of the list that holds it and appended to the list
    // the message names. So 1 goes behind 2 with its new name, and 11 leaves the followers for the
    // friends. Those not mentioned, 2 and 10, stay.
    player.social.onConcernsInfo(merge);
    const auto& r = player.charInfo->relation();
    EXPECT_EQ(idsOf(r.concerns()), (std::vector<int>{2, 1}));
    EXPECT_EQ(r.concerns(1).name(), "new");
    EXPECT_EQ(idsOf(r.followers()), (std::vector<int>{10}));
    EXPECT_EQ(idsOf(r.friends()), (std::vector<int>{11}));
}

TEST_F(PlayerWorldTest, PlayersMoveBetweenTheThreeLists) {
    enter();
    BriefPlayersProto rel;
    *rel.add_concerns() = brief(1);
    *rel.add_friends() = brief(5);
    *rel.add_friends() = brief(6);
    player.social.onRelationInfo(rel);

    player.social.onBecomeFriend(9);  // not followed: nothing
    // Player 1 moves from the followed list to the friends, and its isfriend flag has to change
    // with it.
    player.social.onBecomeFriend(1);
    player.social.onRemoveConcern(5);  // a friend the player stops following becomes a follower only
    // The reverse path: 6 leaves the friends for the followed list and loses the flag. Moving the
    // entry unchanged would leave a followed player marked as a friend.
    player.social.onBecomeConcern(6);
    const auto& r = player.charInfo->relation();
    EXPECT_EQ(idsOf(r.concerns()), (std::vector<int>{6}));
    EXPECT_FALSE(r.concerns(0).isfriend());
    EXPECT_EQ(idsOf(r.friends()), (std::vector<int>{1}));
    EXPECT_TRUE(r.friends(0).isfriend());
    EXPECT_EQ(idsOf(r.followers()), (std::vector<int>{5}));
    EXPECT_FALSE(r.followers(0).isfriend());

    // Player 5 is already a follower, so the entry is refreshed with the new name and not added a
    // second time.
    player.social.onNewFollower(brief(5, "again"));
    player.social.onNewFollower(brief(7));
    player.social.onRemoveFollower(7);
    ASSERT_EQ(idsOf(r.followers()), (std::vector<int>{5}));
    EXPECT_EQ(r.followers(0).name(), "again");
}

TEST_F(PlayerWorldTest, BlessingsKeepTheFirstGiftAndReopenAReceivedOne) {
    enter([](auto& r) { r.mutable_blessings(); });
    BlessResultProto blessed;
    blessed.set_id(3);
    player.social.onBlessSucceed(blessed);
    const auto firstTime = player.charInfo->blessings().given(0).time();
    clock->advance(60);
    // A second blessing for the same player adds no entry and keeps the first time, although the
    // clock has moved by 60 seconds.
    player.social.onBlessSucceed(blessed);
    ASSERT_EQ(player.charInfo->blessings().given_size(), 1);
    EXPECT_EQ(player.charInfo->blessings().given(0).time(), firstTime);

    player.social.onReceiveBless(3);
    GetBlessResultProto got;
    got.set_id(3);
    player.social.onGetBlessSucceed(got);
    EXPECT_EQ(player.charInfo->blessings().received(0).status(), 1);
    clock->advance(60);
    // Received blessings behave differently from given ones: the entry is reused, but its status
    // goes from 1 back to 0 and its time becomes the current server time.
    player.social.onReceiveBless(3);
    ASSERT_EQ(player.charInfo->blessings().received_size(), 1);
    EXPECT_EQ(player.charInfo->blessings().received(0).status(), 0);
    EXPECT_EQ(player.charInfo->blessings().received(0).time(), player.getServerTime());

    BlessingsProto info;
    info.set_gotcount(4);
    // The info message replaces the whole part, so the given and received entries built up above
    // are gone.
    player.social.onBlessInfo(info);
    EXPECT_EQ(player.charInfo->blessings().SerializeAsString(), info.SerializeAsString());
}

// ---- Names, the legion, mail and chat ----

TEST_F(PlayerWorldTest, LegionRenameNoticesByCodeAndRank) {
    struct Case {
        int code;
        bool leader;
        std::vector<int> notices;
        bool stored;
    };
    // Code 0 stores the name for everyone, with notice 22003 for the leader and 22012 for other
    // members. Code 1 tells the leader alone, with 22004, and stores nothing. An unlisted code
    // such as 5 does neither.
    for (const Case& c : std::vector<Case>{{0, true, {22003}, true},
                                           {0, false, {22012}, true},
                                           {1, true, {22004}, false},
                                           {1, false, {}, false},
                                           {5, true, {}, false}}) {
        enter();
        std::vector<int> notices;
        // Set again in each pass, because the vector it writes to ends with the pass.
        player.hooks.showNotice = [&](int id) { notices.push_back(id); };
        GuildFullInfoProto info;
        info.set_guildid(4);
        info.set_name("Old");
        // 42 is the player's own id in this fixture, so an owner of 43 makes the player an
        // ordinary member.
        info.set_ownerhumanid(c.leader ? 42 : 43);
        player.guildInfo.onGetGuildFullInfo(&info);
        player.onGuildNameChanged(c.code, "New");
        EXPECT_EQ(notices, c.notices) << c.code << c.leader;
        EXPECT_EQ(player.guildInfo.fullInfo()->name(), c.stored ? "New" : "Old") << c.code << c.leader;
    }
}

TEST_F(PlayerWorldTest, ContributionRecordOfAKnownTypeIsReplacedInPlace) {
    enter();
    GuildMemberContribRecordProto rec;
    // The third record has the type of the first, so its 7 replaces the 5 at index 0 and the list
    // stays at two entries.
    for (auto [type, count] : {std::pair{1, 5}, {2, 6}, {1, 7}}) {
        rec.set_recordtype(type);
        rec.set_count(count);
        player.onGuildContribInfoChanged(rec);
    }
    const auto& records = player.charInfo->guildcontribrecords().records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].count(), 7);
    EXPECT_EQ(records[1].recordtype(), 2);
}

TEST_F(PlayerWorldTest, LeavingTheLegionAtServerSecond1000) {
    enter([](auto& r) {
        r.set_currenttime(1'000'000);
        r.set_guildid(9);
    });
    GuildFullInfoProto info;
    info.set_guildid(9);
    player.guildInfo.onGetGuildFullInfo(&info);
    record({svr::S2C_LEFT_GUILD});
    run(svr::S2C_LEFT_GUILD, intValuePlayerWorld(9));
    EXPECT_EQ(player.charInfo->guildid(), 0);
    // The record's time is 1'000'000 ms, which is server second 1000. The stored quit time is
    // (1000 + 1) * 1000 = 1'001'000 ms, one second later.
    EXPECT_EQ(player.charInfo->lastquitguildtime(), 1'001'000);
    // The legion record is emptied, not taken away: fullInfo still returns a pointer, to a message
    // with no field set.
    EXPECT_EQ(player.guildInfo.fullInfo()->ByteSizeLong(), 0u);
    ASSERT_EQ(events.size(), 1u);
}

TEST_F(PlayerWorldTest, FoundingRaisesItsEventBeforeAskingForTheRecord) {
    enter();
    std::vector<std::string> order;
    player.guildInfo.playerView().sendC2SGetSelfGuildFullInfo = [&] { order.push_back("request"); };
    korvane::globalDispatcher().addEventListener(
        svr::S2C_CREATE_GUILD_SUCCEEDED, korvane::EventDispatcher::ListenerId::token("order"),
        [&](korvane::EventDispatcher&, const ValueList&) {
            // Reads the legion id while the event is running. The 31 shows that the id is in the
            // record before listeners hear of it, and the request follows after them.
            order.push_back("event:" + std::to_string(player.charInfo->guildid()));
        });
    run(svr::S2C_CREATE_GUILD_SUCCEEDED, intValuePlayerWorld(31));
    EXPECT_EQ(order, (std::vector<std::string>{"event:31", "request"}));
}

TEST_F(PlayerWorldTest, LegionRecordsFillTheNameCacheAndRankRepliesDefaultTheirRank) {
    enter();
    record({svr::S2C_GUILD_RANK_OPERATION_RET});
    GuildFullInfoProto info;
    info.set_guildid(4);
    info.set_name("Iron");
    run(svr::S2C_GUILD_FULL_INFO, info);
    GuildBriefInfoProto other;
    other.set_guildid(5);
    other.set_name("Steel");
    // Full and brief legion records both feed the name cache, so 4 and 5 each get a name without a
    // separate request.
    run(svr::S2C_GUILD_BRIEF_INFO, other);
    EXPECT_EQ(player.guildNameCache, (std::unordered_map<int, std::string>{{4, "Iron"}, {5, "Steel"}}));

    IntValuesProto ret;
    // Three numbers and no rank. The event fills the missing fourth one with -1, so listeners can
    // count on four arguments.
    for (int v : {2, 0, 77}) ret.add_values(v);
    engine::LogCapture log;  // member 77 is not known: the store skips it
    run(svr::S2C_GUILD_RANK_OPERATION_RET, ret);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, (ValueList{2, 0, 77, -1}));
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(PlayerWorldTest, ChatFromABlacklistedSenderChangesNothing) {
    // The blacklist is part of the record and is matched by the sender's player id, 8.
    enter([](auto& r) { r.mutable_blacklist()->add_blockedplayers()->set_playerid(8); });
    int refreshes = 0;
    player.hooks.refreshChatScreen = [&] { ++refreshes; };
    record({static_cast<int>(korvane::EventChatUnreadNumChange), svr::S2C_TALK});
    S2CTalkProto talk;
    talk.set_channeltype(korvane::mdl::TalkChannelType::WORLDCHANNEL);
    talk.set_sendplayerid(8);
    talk.set_msg("hi");
    run(svr::S2C_TALK, talk);
    EXPECT_TRUE(player.talkMgr.getWorldChatList().empty());
    EXPECT_EQ(player.talkMgr.getLatestChatMsg(), nullptr);
    ASSERT_EQ(events.size(), 1u);  // only the message's own event: no unread change
    EXPECT_EQ(events[0].first, svr::S2C_TALK);

    talk.set_sendplayerid(9);
    run(svr::S2C_TALK, talk);
    EXPECT_EQ(player.talkMgr.getWorldChatList().size(), 1u);
    // The counter runs over both messages; it is not reset after the blocked one.
    EXPECT_EQ(refreshes, 2);
    // One event from the blocked message and two from the accepted one, the unread change and then
    // the message's own.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].first, korvane::EventChatUnreadNumChange);  // the store files it first
}

TEST_F(PlayerWorldTest, MailBranchesReachTheStore) {
    enter();
    record({svr::S2C_MAIL_LIST, svr::S2C_GLOBAL_PVP_GET_LIST});
    auto list = std::make_shared<MailListProto>();
    list->set_mailboxid(korvane::mdl::MailBoxId::Normal);
    run(svr::S2C_MAIL_LIST, *list);
    list->set_mailboxid(999);  // no such box: ignored with a log line
    engine::LogCapture log;
    run(svr::S2C_MAIL_LIST, *list);
    EXPECT_FALSE(log.lines().empty());
    run(svr::S2C_GLOBAL_PVP_GET_LIST, *list);
    // Both mail lists raise an event, the one with the unknown box included, and the battle list
    // adds the third.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].second[1].asInt(), 0);
    EXPECT_EQ(events[2].second, (ValueList{ValueList{}}));  // the brief list only
}

TEST_F(PlayerWorldTest, AnotherAccountEmptiesThePlayersOwnLists) {
    enter();
    // The name cache and the two activity lists belong to the player, not to the record, so a new
    // record does not clear them by itself.
    player.guildNameCache[4] = "Iron";
    VariableValuesProto counts;
    counts.add_values()->set_id(1);
    player.onActivityRewardCount(counts.values());
    counts.mutable_values(0)->set_id(2);  // the copy does not follow the message
    EXPECT_EQ(player.activityRewardCounts->at(0).id(), 1);
    player.onSaleActivities(counts.values());

    enter();  // the same account again keeps them
    EXPECT_EQ(player.guildNameCache.size(), 1u);
    ASSERT_TRUE(player.activityRewardCounts);

    // A different cid means another account. Clearing has to depend on that and not on entering,
    // or data would either leak to the next account or be lost each time the game is entered.
    enter([](auto& r) { r.set_cid(43); });
    EXPECT_TRUE(player.guildNameCache.empty());
    EXPECT_FALSE(player.activityRewardCounts);
    EXPECT_FALSE(player.saleActivities);
}

TEST_F(PlayerWorldTest, PurchaseAndTreasureBranches) {
    record({svr::S2C_DRAW_TREASURE_FREE_TIME_CHANGED, svr::S2C_VIP_CHANGE, svr::S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED,
            svr::S2C_SPIN_DAILY_SLOT_RESULT, svr::S2C_CROSS_WAR_STATUS});
    // These two messages do not touch the record, so they are not dropped while there is none.
    EXPECT_TRUE(run(svr::S2C_DRAW_TREASURE_FREE_TIME_CHANGED, intValuePlayerWorld(2)));  // before any record
    EXPECT_TRUE(runPlayerBranch(svr::S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED, ""));
    enter([](auto& r) { r.mutable_vip()->set_level(3); });
    VipProto vip;
    vip.set_level(5);
    run(svr::S2C_VIP_CHANGE, vip);
    EXPECT_EQ(player.charInfo->vip().level(), 5);
    IntValuesProto slot;
    // The event keeps the numbers at indexes 0, 1, 3 and 5. The 99s fill the places between them
    // that must not get through.
    for (int v : {20000, 1, 99, 2, 99, 3}) slot.add_values(v);
    run(svr::S2C_SPIN_DAILY_SLOT_RESULT, slot);
    EXPECT_EQ(player.charInfo->lastspindailyslotday(), 20000);
    CrossWarStatusInfo war;
    war.set_status(3);
    run(svr::S2C_CROSS_WAR_STATUS, war);
    EXPECT_EQ(player.charInfo->crosswaractive(), 3);

    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].second, (ValueList{2}));
    EXPECT_TRUE(events[1].second.empty());
    // The level goes from 3 to 5, and the event reports the gain of 2, which needs the old level
    // read before the record is updated.
    EXPECT_EQ(events[2].second[1].asInt(), 2);
    EXPECT_EQ(events[3].second, (ValueList{20000, 1, 2, 3}));
    // The status message is passed on whole as an argument, while the record keeps just its
    // status, in crosswaractive.
    EXPECT_TRUE(events[4].second[0].isMessage());
}

}  // namespace
}  // namespace playertest
