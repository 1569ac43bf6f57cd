// The war map's data side: edge points, the fort table and its one-way links, the score tally and the
// legion colours, on the shipped sample table and map layout.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"
#include "src/features/cross_war/CrossWarConstants.h"
#include "src/features/cross_war/CrossWarDataHelper.h"
#include "src/features/cross_war/CrossWarLegionColorManager.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::CrossWarDataHelper;
using korvane::CrossWarLegionColorManager;
using Brief = korvane::proto::CrossRoomMapNodeBriefProto;

// Player, GConfig and CrossWarDataHelper are reached through static calls and not through the
// fixture, so a test sets the map size, fort points and legion it needs before reading them back.
// Tables and an empty player record are there from the start.
class CrossWarDataTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        // setOwnLegion writes through this pointer without a null check, so the record has to
        // exist before a test calls it.
        korvane::Player::instance().charInfo = std::make_shared<korvane::proto::CharInfoProto>();
    }
    void TearDown() override {
        // The record and the tables belong to the whole process and would otherwise be seen by the
        // next test. They go before the base class's teardown, the reverse of SetUp.
        korvane::Player::instance().charInfo.reset();
        korvane::GConfig::reset();
        ViewsTest::TearDown();
    }
    static void setOwnLegion(int id) { korvane::Player::instance().charInfo->set_guildid(id); }

    // Guild 0 stands for a fort that nobody holds. After the guild come colour, name and server,
    // while entry() below takes score, colour, server and name, so arguments cannot be carried
    // over in order.
    static Brief brief(int fort, int guild, int colour = 0, const char* name = "", int server = 0) {
        Brief b;
        b.set_nodeid(fort);
        b.set_lastwinnerguildid(guild);
        b.set_colorid(colour);
        b.set_lastwinnerguildname(name);
        b.set_lastwinnerserverid(server);
        return b;
    }
    static CrossWarDataHelper::GuildEntry entry(int score, int colour, int server, const char* name) {
        return {score, colour, server, name};
    }
};

TEST_F(CrossWarDataTest, EdgePointsLieOnTheBorderOfTheDominantAxisSeenFromTheCentreFort) {
    CrossWarDataHelper::setMapSize({2000, 1500});
    // Fort 56 is the highest id set in this test, which makes its point, the middle of the map,
    // the centre for the edge points below.
    CrossWarDataHelper::setRawPos(56, 1000, 750);
    struct Case {
        engine::Vec2 fort, edge;
    };
    // An edge point lies on the ray from the centre through the fort. For (900, 100) the offset is
    // (-100, -650): y dominates, the ray is stretched by 750/650 to reach y 0, and x becomes 1000
    // - 115.385 = 884.615. For (1100, 850) the offset is (100, 100); y wins the tie, the factor is
    // 7.5 and x ends at 1000 + 750.
    const Case cases[] = {
        {{1600, 900}, {2000, 1000}}, {{900, 100}, {884.615f, 0}}, {{1000, 1300}, {1000, 1500}},
        {{200, 750}, {0, 750}},      {{1100, 850}, {1750, 1500}},  // a diagonal (a tie) goes to the vertical border, unclamped on x
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fort.x << "," << c.fort.y);
        CrossWarDataHelper::setRawPos(3, c.fort.x, c.fort.y);
        const auto raw = CrossWarDataHelper::getRawPos(3);
        ASSERT_TRUE(raw);
        EXPECT_EQ(*raw, c.fort);
        const auto edge = CrossWarDataHelper::getRawPos(3, true);
        ASSERT_TRUE(edge);
        EXPECT_NEAR(edge->x, c.edge.x, 0.01);
        EXPECT_NEAR(edge->y, c.edge.y, 0.01);
    }
    EXPECT_EQ(CrossWarDataHelper::maxId(), 56);
    // The centre fort has no direction: it keeps its own point. A fort without a point has neither.
    EXPECT_EQ(CrossWarDataHelper::getRawPos(56, true), engine::Vec2(1000, 750));
    EXPECT_FALSE(CrossWarDataHelper::getRawPos(12));
    EXPECT_FALSE(CrossWarDataHelper::getRawPos(12, true));
}

TEST_F(CrossWarDataTest, EdgePointsWaitForTheFortWithTheHighestId) {
    CrossWarDataHelper::setMapSize({2000, 1500});
    CrossWarDataHelper::setRawPos(3, 1600, 900);
    CrossWarDataHelper::setRawPos(10, 1000, 750);  // the highest id so far is the centre
    // Fort 3's point was set before the centre's, yet its edge point has to reflect the centre
    // that came later: the offset (600, 150) stretched by 1000/600 gives x 2000.
    EXPECT_NEAR(CrossWarDataHelper::getRawPos(3, true)->x, 2000, 0.01);
    CrossWarDataHelper::setRawPos(2, 1, 1);  // a lower id does not move it
    EXPECT_EQ(CrossWarDataHelper::maxId(), 10);
    CrossWarDataHelper::reset();
    CrossWarDataHelper::setRawPos(3, 1600, 900);
    EXPECT_EQ(CrossWarDataHelper::getRawPos(3, true), engine::Vec2(1600, 900));  // it is its own centre
}

TEST_F(CrossWarDataTest, MoveTargetsKeepTheirWrittenOrderAndSkipWhatIsNoNumber) {
    struct Case {
        const char* text;
        std::vector<int> ids;
    };
    // Pieces between the bars count as a whole: "4a" is dropped and not read as 4, and the empty
    // pieces in "9|x||2|" vanish without leaving a 0.
    const Case cases[] = {{"5", {5}}, {"3|4|7", {3, 4, 7}}, {"9|x||2|", {9, 2}}, {"", {}}, {"4a|12", {12}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CrossWarDataHelper::parseMoveTargets(c.text), c.ids);
    }
    // From the table: a fort's own row, in its order.
    const auto* row = korvane::GConfig::getConfig("LegionBattleConfig").byKey(33);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(CrossWarDataHelper::getBaseMoveTargets(33),
              CrossWarDataHelper::parseMoveTargets((*row)["moveFortID"].get<std::string>()));
    // An id without a row yields an empty list, so a caller can loop over the result without
    // asking first.
    EXPECT_TRUE(CrossWarDataHelper::getBaseMoveTargets(999).empty());
}

TEST_F(CrossWarDataTest, TheSampleMapHasAllFiftySevenFortsWithLinksBetweenThem) {
    using korvane::CrossWarConstants::kFortCount;
    std::set<int> edges;
    bool oneWay = false;
    for (int id = 0; id < kFortCount; ++id) {
        SCOPED_TRACE(id);
        const int type = CrossWarDataHelper::fortType(id);
        EXPECT_GE(type, 1);
        EXPECT_LE(type, 4);
        if (type == 1) edges.insert(id);
        EXPECT_GT(CrossWarDataHelper::fortScore(id), 0);
        EXPECT_FALSE(CrossWarDataHelper::fortName(id).empty());
        const auto& targets = CrossWarDataHelper::getBaseMoveTargets(id);
        EXPECT_FALSE(targets.empty());
        for (int t : targets) {
            EXPECT_NE(t, id);
            EXPECT_GE(t, 0);
            EXPECT_LT(t, kFortCount);
            const auto& back = CrossWarDataHelper::getBaseMoveTargets(t);
            // One target that does not list this fort in return is enough. Code that walks the map
            // must therefore not take a way out for a way back.
            if (std::find(back.begin(), back.end(), id) == back.end()) oneWay = true;
        }
    }
    EXPECT_FALSE(edges.empty());
    EXPECT_TRUE(oneWay);
    EXPECT_EQ(korvane::GConfig::getConfig("LegionBattleConfig").size(), static_cast<std::size_t>(kFortCount));

    // Every fort can be reached from every edge fort by the links.
    for (int start : edges) {
        std::set<int> seen{start};
        std::vector<int> todo{start};
        while (!todo.empty()) {
            const int f = todo.back();
            todo.pop_back();
            for (int t : CrossWarDataHelper::getBaseMoveTargets(f)) {
                // insert().second is true only when a fort is met for the first time, so a fort
                // goes on the stack at most once and the walk ends although links may lead in
                // circles.
                if (seen.insert(t).second) todo.push_back(t);
            }
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(kFortCount)) << "from " << start;
    }
}

TEST_F(CrossWarDataTest, TheMapLayoutPlacesEveryFortOnceInsideTheMap) {
    const auto root = engine::ui::LayoutReader::load("CrossWarLayer.csb");
    auto* scroll = dynamic_cast<engine::ui::ScrollView*>(root->getChildByName("scroll").get());
    ASSERT_NE(scroll, nullptr);
    const auto map = scroll->getInnerContainerSize();
    const auto& content = scroll->getInnerContainer()->getChildren();
    std::set<int> forts;
    bool picture = false;
    for (const auto& child : content) {
        picture = picture || child->getName() == "spMap";
        // With start position 0, rfind can match only at the very front, so this is a prefix test
        // that passes over the picture and other nodes.
        if (child->getName().rfind("crossWarMilitaryBase", 0) != 0) continue;
        SCOPED_TRACE(child->getName());
        // The tag serves as the fort's id and must equal the number in the name, so that a lookup
        // by either reaches the same fort.
        EXPECT_EQ(child->getName(), "crossWarMilitaryBase" + std::to_string(child->getTag()));
        EXPECT_TRUE(forts.insert(child->getTag()).second);
        const auto p = child->getPosition();
        EXPECT_GT(p.x, 0);
        EXPECT_LT(p.x, map.width);
        EXPECT_GT(p.y, 0);
        EXPECT_LT(p.y, map.height);
    }
    EXPECT_TRUE(picture);
    EXPECT_EQ(forts.size(), static_cast<std::size_t>(korvane::CrossWarConstants::kFortCount));
    EXPECT_EQ(*forts.begin(), 0);
    EXPECT_EQ(*forts.rbegin(), korvane::CrossWarConstants::kLastFortId);
    EXPECT_GT(map.width, 640);
    EXPECT_GT(map.height, 960);
}

// Sample scores: fort 1 (an edge fort) 10, fort 0 15, fort 32 25.
TEST_F(CrossWarDataTest, TheTallyFollowsFortsChangingHands) {
    ASSERT_EQ(CrossWarDataHelper::fortScore(1), 10);
    ASSERT_EQ(CrossWarDataHelper::fortScore(32), 25);
    auto tally = CrossWarDataHelper::getStatistics();
    const std::vector<Brief> first = {brief(1, 7, 3, "Iron", 11), brief(32, 7, 3, "Iron", 11), brief(0, 0)};
    // Fort 1 brings 10 and fort 32 brings 25, which makes 35. Fort 0 comes with guild 0 and gets
    // no entry.
    tally.updateWithCrossRoomMapNodeBriefs(first);
    EXPECT_EQ(tally.getResult(),
              (std::map<std::int64_t, CrossWarDataHelper::GuildEntry>{{7, entry(35, 3, 11, "Iron")}}));

    // Legion 9 takes fort 1: 7 keeps the rest and its colour, 9's entry is made from the brief.
    const std::vector<Brief> taken = {brief(1, 9, 20, "Bolt", 12)};
    // An update may name just some forts: fort 32 is not mentioned and stays with 7. Only fort 1's
    // points move, so 7 drops to 35 - 10 = 25 and 9 starts with 10.
    tally.updateWithCrossRoomMapNodeBriefs(taken);
    EXPECT_EQ(tally.getResult(), (std::map<std::int64_t, CrossWarDataHelper::GuildEntry>{
                                     {7, entry(25, 3, 11, "Iron")}, {9, entry(10, 20, 12, "Bolt")}}));
    EXPECT_EQ(tally.ownerOf(1), 9);

    // 9 takes another fort under another name and colour: the colour follows, the name stays.
    const std::vector<Brief> more = {brief(0, 9, 21, "Renamed", 13)};
    // Fort 0 adds its 15 to 9's 10. The server also stays as first entered, 12 and not 13.
    tally.updateWithCrossRoomMapNodeBriefs(more);
    EXPECT_EQ(tally.getResult().at(9), entry(25, 21, 12, "Bolt"));

    // 7's last fort falls to nobody: 7 leaves the list and nobody gains.
    const std::vector<Brief> lost = {brief(32, 0)};
    // 25 - 25 leaves 0, and the entry is removed instead of staying with an empty score.
    tally.updateWithCrossRoomMapNodeBriefs(lost);
    EXPECT_EQ(tally.getResult(),
              (std::map<std::int64_t, CrossWarDataHelper::GuildEntry>{{9, entry(25, 21, 12, "Bolt")}}));
    EXPECT_EQ(tally.ownerOf(32), 0);
    EXPECT_EQ(tally.ownerOf(40), 0);  // never seen

    // A new tally for a new room starts empty.
    EXPECT_TRUE(CrossWarDataHelper::getStatistics().getResult().empty());
}

TEST_F(CrossWarDataTest, FoldingTheSameBriefsAgainChangesNothing) {
    google::protobuf::RepeatedPtrField<Brief> briefs;
    for (const auto& b :
         {brief(1, 7, 3, "Iron", 11), brief(33, 7, 3, "Iron", 11), brief(48, 9, 5, "Bolt", 12), brief(56, 0)}) {
        *briefs.Add() = b;
    }
    auto once = CrossWarDataHelper::getStatistics();
    once.updateWithCrossRoomMapNodeBriefs(briefs);
    auto twice = CrossWarDataHelper::getStatistics();
    twice.updateWithCrossRoomMapNodeBriefs(briefs);
    // Points may move only when a fort's holder differs from the remembered one; adding them on
    // each brief would bring legion 7 to 70 here.
    twice.updateWithCrossRoomMapNodeBriefs(briefs);
    EXPECT_EQ(twice.getResult(), once.getResult());
    EXPECT_EQ(once.getResult().at(7).score, 35);
    EXPECT_EQ(once.getResult().at(9).score, 50);
}

TEST_F(CrossWarDataTest, OnlyTheOwnLegionOfAPlayerInALegionIsGreen) {
    const auto colours = CrossWarLegionColorManager::create();
    struct Case {
        int own, colour;
        std::optional<std::int64_t> legion;
        std::optional<std::uint32_t> shown;
    };
    // The own legion is tested before the colour id, which is why the unknown id 99 still gives
    // green. For other legions 1 and 57 have a colour while their neighbours 0 and 58 have none,
    // and the answer is then nullopt and not some default.
    const Case cases[] = {
        {0, 5, 0, 0x696969},             // outside a legion, legion 0 is not "own"
        {0, 5, std::nullopt, 0x696969},  // no legion given
        {12, 5, 12, 0x00FF00},           // the own legion, whatever its colour id
        {12, 99, 12, 0x00FF00},
        {12, 5, 13, 0x696969},
        {12, 5, std::nullopt, 0x696969},
        {12, 1, 13, 0xFFDEAD},
        {12, 57, 13, 0xFFE4E1},
        {12, 20, 13, 0xE066FF},
        {12, 51, 13, 0xE066FF},  // 20 and 51 share a colour
        {12, 0, 13, std::nullopt},
        {12, 58, 13, std::nullopt},
        {12, -3, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " " << c.colour << " " << c.legion.value_or(-1));
        // The manager was created once, before any legion was set, so its answer has to follow the
        // player's current legion at each call.
        setOwnLegion(c.own);
        EXPECT_EQ(colours->getColorWithColoridFromServer(c.colour, c.legion), c.shown);
    }
    // Without a player record nothing is own.
    korvane::Player::instance().charInfo.reset();
    EXPECT_EQ(colours->getColorWithColoridFromServer(5, 0), 0x696969u);
}

}  // namespace
