/*
 * Exercises PlayerLegion, the store of what the client knows about the player's legion, by feeding
 * it server messages and reading its queries. A full-info message is copied into a shared record
 * and its members are indexed by id; later updates patch that record in place, so pointers taken
 * earlier show the change. What the store needs from outside, such as the player's id, the time
 * and the castle holders, comes through callbacks that the fixture binds to its own fields.
 * Updates that patch the record need one to be loaded, so the tests on them call loadLegion()
 * first.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "src/core/model/Enums.h"
#include "src/core/model/LegionInfo.h"
#include "src/core/model/LegionNews.h"
#include "src/core/data/GConfig.h"
#include "support/TempDir.h"

using namespace korvane;
namespace Rank = mdl::GuildRank;

namespace {

constexpr int kSelf = 2;
constexpr int kLeader = 1;
constexpr int kGuild = 7;

// The name is built from the id, so a test can tell records apart by name. The offline time is in
// milliseconds, with two special values used below: 0 for offline at an unknown time and 1 for
// online.
proto::GuildMemberProto member(int id, int rank, std::int64_t offline = 0) {
    proto::GuildMemberProto m;
    m.set_playerid(id);
    m.set_playername("m" + std::to_string(id));
    m.set_guildrank(rank);
    m.set_lastofflinetime(offline);
    return m;
}

// Level 2 matters to the capacity test, which expects the 30 of that table row. Members 1 to 4 sit
// at positions 0 to 3, which the tests that call Get() rely on.
proto::GuildFullInfoProto legion() {
    proto::GuildFullInfoProto info;
    info.set_guildid(kGuild);
    info.set_name("Iron");
    info.set_level(2);
    info.set_ownerhumanid(kLeader);
    auto* detail = info.mutable_detail();
    *detail->add_members() = member(kLeader, Rank::SupremeLeader);
    *detail->add_members() = member(kSelf, Rank::JuniorSoldier);
    *detail->add_members() = member(3, Rank::SeniorCommander);
    *detail->add_members() = member(4, Rank::JuniorSoldier);
    for (auto [id, level] : {std::pair{1, 5}, std::pair{12, 3}}) {
        auto* tech = detail->add_techs();
        tech->set_techid(id);
        tech->set_level(level);
    }
    return info;
}

proto::GuildRankListProto ranking(const std::vector<std::pair<int, int>>& rankAndGuild) {
    proto::GuildRankListProto list;
    for (auto [rank, guild] : rankAndGuild) {
        auto* entry = list.add_list();
        entry->set_rank(rank);
        entry->mutable_guildinfo()->set_guildid(guild);
    }
    return list;
}

class LegionInfoStoreTest : public ::testing::Test {
protected:
    // The table is written and the search path set before a query reads it. The callbacks capture
    // this and read the fields when called, so a test can change guildId, now or holders midway.
    void SetUp() override {
        tables.write("LegionHallLvRef.json",
                     R"({"LegionHallLvRef":[{"level":1,"personNum":25},{"level":2,"personNum":30},)"
                     R"({"level":3,"personNum":35}]})");
        engine::FileUtils::instance().setSearchPaths({tables.str() + "/"});
        auto& v = guild.playerView();
        v.cid = [] { return std::optional<int>(kSelf); };
        v.guildId = [this] { return guildId; };
        v.serverTime = [this] { return now; };
        v.castleHolders = [this] { return holders; };
        v.cacheGuildName = [this](int id, const std::string& name) { names[id] = name; };
        v.sendC2SGetSelfGuildFullInfo = [this] { sent.push_back("full"); };
        v.sendC2SGetGuildBriefInfo = [this](int id) { sent.push_back("brief " + std::to_string(id)); };
    }
    // The config tables and the file search path are shared by the whole process, so leaving them
    // set would carry this test's table into the next one.
    void TearDown() override {
        GConfig::reset();
        engine::FileUtils::instance().reset();
    }

    // The message dies when this returns, which works because the store copies it.
    void loadLegion() {
        const auto info = legion();
        guild.onGetGuildFullInfo(&info);
    }

    testsupport::TempDir tables;
    PlayerLegion guild;
    std::optional<int> guildId = kGuild;
    // In seconds, while the members' offline times are in milliseconds.
    double now = 1'000'000;
    // Legion ids holding the castles, 0 for unheld; without a value there is no castle data.
    std::optional<std::vector<int>> holders;
    std::map<int, std::string> names;
    std::vector<std::string> sent;
};

TEST_F(LegionInfoStoreTest, FullInfoIsACopyWithAMemberIndexAndACachedName) {
    auto info = legion();
    guild.onGetGuildFullInfo(&info);
    info.set_name("changed");
    info.mutable_detail()->mutable_members(0)->set_playername("changed");

    ASSERT_NE(guild.fullInfo(), nullptr);
    EXPECT_EQ(guild.fullInfo()->name(), "Iron");
    EXPECT_EQ(names, (std::map<int, std::string>{{kGuild, "Iron"}}));
    EXPECT_EQ(guild.getGuildMemberNum(), 4);
    ASSERT_NE(guild.getMember(kLeader), nullptr);
    EXPECT_EQ(guild.getMember(kLeader)->playername(), "m1");
    // The index holds the very records of the member list.
    EXPECT_EQ(guild.getMember(3).get(), &guild.getAllMembers()->Get(2));
    EXPECT_EQ(guild.getMember(99), nullptr);
    EXPECT_EQ(guild.getMemberNumInDifferentGuildRank(),
              (std::map<int, int>{{Rank::JuniorSoldier, 2}, {Rank::SeniorCommander, 1}, {Rank::SupremeLeader, 1}}));

    guild.onGetGuildFullInfo(nullptr);  // an absent message changes nothing
    EXPECT_EQ(guild.fullInfo()->name(), "Iron");
}

// Capacity is looked up by hall level: 2 gives 30, 3 gives 35. Level 9 is stored although the
// table has no row for it, and the lookup then falls to 0.
TEST_F(LegionInfoStoreTest, HallUpgradeChangesTheMemberCapOtherBuildingsTheirLevels) {
    loadLegion();
    EXPECT_EQ(guild.getLegionMaxCapacity(), 30);
    guild.onGuildBuildingLevelChanged(mdl::GuildBLDGType::GuildHall, 3);
    EXPECT_EQ(guild.getLegionMaxCapacity(), 35);
    guild.onGuildBuildingLevelChanged(mdl::GuildBLDGType::GuildHall, 9);  // no row for it
    EXPECT_EQ(guild.getLegionMaxCapacity(), 0);

    guild.onGuildBuildingLevelChanged(mdl::GuildBLDGType::GuildTechBLDG, 4);
    guild.onGuildBuildingLevelChanged(mdl::GuildBLDGType::GuildWelfareBLDG, 5);
    guild.onGuildBuildingLevelChanged(8, 6);
    EXPECT_EQ(guild.fullInfo()->level(), 9);
    EXPECT_EQ(guild.fullInfo()->detail().techbuildinglevel(), 4);
    EXPECT_EQ(guild.fullInfo()->detail().welfarebuildinglevel(), 5);

    guild.onGuildExpLevelChanged(2, 1234);
    EXPECT_EQ(guild.fullInfo()->level(), 2);
    EXPECT_EQ(guild.fullInfo()->exp(), 1234);
}

TEST_F(LegionInfoStoreTest, LeavingEmptiesTheRecordInPlaceAndTheIndexStaysGood) {
    loadLegion();
    // Raises the flag so that its clearing by onLeftGuild can be seen.
    guild.onAttackIsComing(3);
    const auto record = guild.fullInfo();
    guild.onLeftGuild();

    EXPECT_EQ(guild.fullInfo(), record);  // the same object, seen empty by every holder
    EXPECT_FALSE(record->has_guildid());
    EXPECT_FALSE(record->has_detail());
    EXPECT_EQ(guild.getGuildMemberNum(), 0);
    EXPECT_FALSE(guild.getAttackComing());
    EXPECT_EQ(guild.getLegionMaxCapacity(), 0);
    // The index outlives the emptied member list, so a lookup by id still answers while the count
    // is 0. Code that asks whether someone is in the legion must not rely on getMember alone.
    ASSERT_NE(guild.getMember(3), nullptr);
    EXPECT_EQ(guild.getMember(3)->playername(), "m3");

    // A member update now starts a fresh member list; leaving again keeps the older index entries alive.
    guild.onGuildMember(member(5, Rank::JuniorSoldier));
    EXPECT_EQ(guild.getGuildMemberNum(), 1);
    guild.onLeftGuild();
    EXPECT_EQ(guild.getMember(3)->playername(), "m3");
    EXPECT_EQ(guild.getMember(5)->playername(), "m5");
}

// Without a record these updates create none, not even for a new member, and the queries fall back
// to fixed answers: null, 0, false, or -1 for the leader's offline time.
TEST_F(LegionInfoStoreTest, UpdatesThatNeedARecordDoNothingWithoutOne) {
    guild.onGuildExpLevelChanged(3, 10);
    proto::GuildTechProto tech;
    tech.set_techid(1);
    tech.set_level(9);
    guild.onGuildTechExpLevelChanged(tech);
    guild.onGuildBuildingLevelChanged(0, 4);
    guild.onGuildMember(member(5, 0));
    guild.onGuildLeaderChanged(5, 1);
    guild.onAttackIsComing(3);
    guild.onLeftGuild();
    EXPECT_EQ(guild.fullInfo(), nullptr);
    EXPECT_EQ(guild.getMember(5), nullptr);
    EXPECT_EQ(guild.getAllMembers(), nullptr);
    EXPECT_EQ(guild.getGuildMemberNum(), 0);
    EXPECT_EQ(guild.getLegionMaxCapacity(), 0);
    EXPECT_FALSE(guild.getAttackComing());
    EXPECT_EQ(guild.getLeaderOfflineTime(), -1);
    EXPECT_EQ(guild.getGuildTechBuffAsDoublePercent(1), 0);
}

TEST_F(LegionInfoStoreTest, TechnologyChangesOnlyListedTechnologiesAndGivesTheirBonus) {
    loadLegion();
    proto::GuildTechProto tech;
    tech.set_techid(mdl::GuildTechType::IncreaseHit);  // not listed
    tech.set_level(4);
    guild.onGuildTechExpLevelChanged(tech);
    EXPECT_EQ(guild.fullInfo()->detail().techs_size(), 2);
    EXPECT_DOUBLE_EQ(guild.getGuildTechBuffAsDoublePercent(mdl::GuildTechType::IncreaseHit), 0);

    // The message still carries level 4, so the first listed technology drops from level 5 to 4
    // and gives 0.04, one hundredth a level. The other one stays at level 3 and gives 0.3, a tenth
    // a level.
    tech.set_techid(mdl::GuildTechType::LoadRefine);
    tech.set_exp(77);
    guild.onGuildTechExpLevelChanged(tech);
    EXPECT_EQ(guild.fullInfo()->detail().techs(0).exp(), 77);
    EXPECT_DOUBLE_EQ(guild.getGuildTechBuffAsDoublePercent(mdl::GuildTechType::LoadRefine), 0.04);
    EXPECT_DOUBLE_EQ(guild.getGuildTechBuffAsDoublePercent(mdl::GuildTechType::IncreaseTroopAidSpeed), 0.3);
}

TEST_F(LegionInfoStoreTest, RankingRepliesMergeByRank) {
    const auto first = ranking({{0, 10}, {1, 11}});
    guild.onGetGuildRankList(&first);
    // Rank 1 is in both replies, so 21 takes the place of 11, while rank 0 stays and rank 2 is
    // added. Legion 11 can then no longer be found.
    const auto second = ranking({{1, 21}, {2, 22}});
    guild.onGetGuildRankList(&second);
    guild.onGetGuildRankList(nullptr);

    std::vector<std::pair<int, int>> held;
    for (const auto& e : guild.ranklist()->list()) held.emplace_back(e.rank(), e.guildinfo().guildid());
    EXPECT_EQ(held, (std::vector<std::pair<int, int>>{{0, 10}, {1, 21}, {2, 22}}));
    ASSERT_NE(guild.getGuildBrifByGuildId(22), nullptr);
    EXPECT_EQ(guild.getGuildBrifByGuildId(22)->rank(), 2);
    EXPECT_EQ(guild.getGuildBrifByGuildId(11), nullptr);
}

TEST_F(LegionInfoStoreTest, MemberUpdateReplacesInPlaceOrAppends) {
    loadLegion();
    // Holding the pointer across the update shows that the record is overwritten in place, not
    // swapped for another, so the index and earlier holders see the new rank.
    const auto before = guild.getMember(3);
    auto changed = member(3, Rank::JuniorCommander);
    changed.set_contribution(50);
    guild.onGuildMember(changed);
    EXPECT_EQ(guild.getMember(3), before);
    EXPECT_EQ(before->guildrank(), Rank::JuniorCommander);
    EXPECT_EQ(before->contribution(), 50);

    guild.onGuildMember(member(9, Rank::JuniorSoldier));
    EXPECT_EQ(guild.getGuildMemberNum(), 5);
    ASSERT_NE(guild.getMember(9), nullptr);
    // Position 4 is the fifth entry: a new member goes to the end, and the index points at that
    // very entry.
    EXPECT_EQ(guild.getMember(9).get(), &guild.getAllMembers()->Get(4));
}

TEST_F(LegionInfoStoreTest, RankOperationAndLeaderChangeSkipUnknownMembers) {
    loadLegion();
    // The second argument is the result: 0 applies the new rank, while 3 leaves it as it was.
    guild.onGuildRankOperationRet(1, 0, 4, Rank::SeniorSoldier);
    EXPECT_EQ(guild.getMember(4)->guildrank(), Rank::SeniorSoldier);
    guild.onGuildRankOperationRet(1, 3, 4, Rank::SeniorCommander);  // refused
    EXPECT_EQ(guild.getMember(4)->guildrank(), Rank::SeniorSoldier);

    engine::LogCapture log;
    guild.onGuildRankOperationRet(1, 0, 4, -1);  // the reply carried no new rank
    EXPECT_EQ(guild.getMember(4)->guildrank(), Rank::SeniorSoldier);
    guild.onGuildRankOperationRet(1, 0, 77, Rank::SeniorSoldier);
    EXPECT_TRUE(log.contains("member 77 is not known"));

    // The new leader comes first, the old one second. The new one becomes SupremeLeader, the old
    // one steps down to SeniorCommander, and the owner id and name follow.
    guild.onGuildLeaderChanged(3, kLeader);
    EXPECT_EQ(guild.fullInfo()->ownerhumanid(), 3);
    EXPECT_EQ(guild.getMember(3)->guildrank(), Rank::SupremeLeader);
    EXPECT_EQ(guild.getMember(kLeader)->guildrank(), Rank::SeniorCommander);
    EXPECT_EQ(guild.fullInfo()->detail().ownername(), "m3");

    guild.onGuildLeaderChanged(4, 88);  // the old leader is not known: the ranks stay
    EXPECT_EQ(guild.fullInfo()->ownerhumanid(), 4);
    EXPECT_EQ(guild.getMember(4)->guildrank(), Rank::SeniorSoldier);
    EXPECT_EQ(guild.fullInfo()->detail().ownername(), "m4");
    // With the new leader unknown there is no name to take, so the owner name stays m4. Member 4,
    // named as the old leader, keeps his rank too: the two ranks change together or not at all.
    guild.onGuildLeaderChanged(89, 4);
    EXPECT_EQ(guild.getMember(4)->guildrank(), Rank::SeniorSoldier);
    EXPECT_EQ(guild.fullInfo()->detail().ownername(), "m4");
    EXPECT_TRUE(log.contains("member 88 is not known"));
    EXPECT_TRUE(log.contains("member 89 is not known"));
}

TEST_F(LegionInfoStoreTest, AttackFlagFollowsTheValue) {
    loadLegion();
    guild.onAttackIsComing(3);
    EXPECT_TRUE(guild.getAttackComing());
    guild.onAttackIsComing(2);
    EXPECT_FALSE(guild.getAttackComing());
}

TEST_F(LegionInfoStoreTest, LeaderReplacementWaitsByOwnRank) {
    // The waits are 2, 4, 6 and 8 days, longer the lower the rank. -1 means the rank may not take
    // over, as for the leader himself and for the bare value 3.
    const struct {
        int rank;
        int wait;
    } cases[] = {{Rank::SeniorCommander, 172800}, {Rank::JuniorCommander, 345600}, {Rank::SeniorSoldier, 518400},
                 {Rank::JuniorSoldier, 691200},   {Rank::SupremeLeader, -1},       {3, -1}};
    loadLegion();
    for (const auto& c : cases) {
        guild.getMember(kSelf)->set_guildrank(c.rank);
        EXPECT_EQ(guild.getReplaceLeaderNeedWaitTime(), c.wait) << c.rank;
    }

    guild.getMember(kSelf)->set_guildrank(Rank::JuniorSoldier);
    // The leader went offline 691,199 s ago against a wait of 691,200 s, so 1 s is left. One
    // second later the rest is 0, and 0 already allows the change.
    guild.getMember(kLeader)->set_lastofflinetime(static_cast<std::int64_t>(now - 691199) * 1000);
    EXPECT_DOUBLE_EQ(guild.getReplaceLeaderRestWaitTime(), 1);
    EXPECT_FALSE(guild.canReplaceLeader());
    now += 1;
    EXPECT_DOUBLE_EQ(guild.getReplaceLeaderRestWaitTime(), 0);
    EXPECT_TRUE(guild.canReplaceLeader());

    guild.getMember(kLeader)->set_lastofflinetime(0);  // offline, time unknown: at once
    EXPECT_TRUE(guild.canReplaceLeader());
    guild.getMember(kLeader)->set_lastofflinetime(1);  // online now
    EXPECT_FALSE(guild.canReplaceLeader());

    // The leader himself may not take over.
    guild.playerView().cid = [] { return std::optional<int>(kLeader); };
    // Time 0 let another member take over at once, so the refusal here comes from who asks.
    guild.getMember(kLeader)->set_lastofflinetime(0);
    EXPECT_EQ(guild.getReplaceLeaderRestWaitTime(), -1);
    EXPECT_FALSE(guild.canReplaceLeader());
}

TEST_F(LegionInfoStoreTest, CastlesHeldAreThoseWhoseHolderIsThePlayersLegion) {
    // The result lists the matching holder ids, not the positions of castles, so two castles show
    // as 7 twice. No match gives an empty optional, not an empty list.
    holders = std::vector<int>{0, kGuild, 3, kGuild};
    EXPECT_EQ(guild.getOccupiedCastle(), (std::vector<int>{kGuild, kGuild}));
    holders = std::vector<int>{0, 3};
    EXPECT_EQ(guild.getOccupiedCastle(), std::nullopt);
    // Both sides are 0 here, so a plain comparison would count two castles for a player without a
    // legion.
    holders = std::vector<int>{0, 0};
    guildId = 0;  // no legion holds no castle, also while castles are unheld
    EXPECT_EQ(guild.getOccupiedCastle(), std::nullopt);
    guildId = kGuild;
    holders.reset();
    EXPECT_EQ(guild.getOccupiedCastle(), std::nullopt);
}

TEST_F(LegionInfoStoreTest, ResetDropsOnlyTheRecordAnotherAccountDropsEverything) {
    loadLegion();
    const auto rank = ranking({{0, 10}});
    guild.onGetGuildRankList(&rank);
    proto::MilitaryInfosProto mili;
    mili.add_infos()->set_name1("raid");
    guild.onGetGuildMilitaryInfo(mili);
    proto::CivilianInfosProto civi;
    civi.add_infos()->set_name1("donation");
    guild.onGetGuildCivilianInfo(civi);

    guild.reSet();
    EXPECT_EQ(guild.fullInfo(), nullptr);
    ASSERT_NE(guild.getMember(3), nullptr);
    EXPECT_EQ(guild.getMember(3)->playername(), "m3");
    EXPECT_NE(guild.getGuildBrifByGuildId(10), nullptr);
    EXPECT_EQ(guild.intelligence().miliInfo.size(), 1);
    EXPECT_EQ(guild.intelligence().civiInfo.Get(0).name1(), "donation");

    // The first key has no earlier one to differ from. loadLegion() then restores the record that
    // reSet() dropped, so that the repeated key has something to keep.
    EXPECT_FALSE(guild.onEnterGame("1&2"));
    loadLegion();
    EXPECT_FALSE(guild.onEnterGame("1&2"));  // a reconnect keeps all
    EXPECT_NE(guild.fullInfo(), nullptr);
    // A different key counts as another account and clears what reSet() leaves, the member index
    // included.
    EXPECT_TRUE(guild.onEnterGame("1&3"));
    EXPECT_EQ(guild.fullInfo(), nullptr);
    EXPECT_EQ(guild.getMember(3), nullptr);
    EXPECT_EQ(guild.ranklist(), nullptr);
    EXPECT_EQ(guild.intelligence().miliInfo.size(), 0);
}

TEST_F(LegionInfoStoreTest, RequestsGoThroughTheSenders) {
    guild.requestSelfGuildFullInfo();
    guild.requestGuildBrifByGuildId(42);
    EXPECT_EQ(sent, (std::vector<std::string>{"full", "brief 42"}));
}

}  // namespace
