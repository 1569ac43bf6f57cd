// The legion news: both logs asked for on opening, the newest first two rows a frame, records without a
// kind left out, the lines of the kinds, names kept as text, replies for the other tab, and the jumps of
// the military lines to their tiles through the world view.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/features/legion/LegionNewsLayer.h"
#include "src/features/legion/LegionNewsLines.h"
#include "src/ui/SceneViews.h"
#include "src/ui/widgets/StyledRichText.h"
#include "tests/src/features/legion_welfare/WelfareFixture.h"
#include "tests/src/ui/WorldViewsDouble.h"

namespace {

using korvane::LayerManager;
using korvane::LegionNewsLayer;
using korvane::SceneType;
using korvane::TT;
using welfaretest::WelfareTest;
namespace proto = korvane::proto;
namespace legion = korvane::legion;
using News = proto::GuildNewsInfoProto;

using FakeWorld = viewstest::WorldViewsDouble;

// Fixture for the news page and its lines. Tests build records, feed them as a server reply for
// one log, then open the page and step frames to see which rows it takes. The wording itself is
// checked apart from the page, by laying out the markup that newsLine returns and joining its
// runs. Replies are often fed before the page opens, so what the page shows first is the log
// already held by then.
class NewsTest : public WelfareTest {
protected:
    // Records share one time unless a test passes another, so where the time is left out the order
    // shown comes from the place in the message.
    static News record(int kind, std::int64_t time = 1'700'000'000'000) {
        News n;
        n.set_infotype(kind);
        n.set_time(time);
        return n;
    }
    // Both logs travel in the same message type; the id decides which log the records land in.
    // Tests add the oldest record first, and the page shows the last one added at the top.
    static void feedLog(int id, const std::vector<News>& records) {
        proto::MilitaryInfosProto m;
        for (const auto& r : records) *m.add_infos() = r;
        feed(id, m);
    }
    // The registered name is spelt "LegoinNewsLayer" and has to match as it stands. A layer of
    // another type under that name gives null here, not a wrong pointer.
    std::shared_ptr<LegionNewsLayer> openNews() {
        return std::dynamic_pointer_cast<LegionNewsLayer>(LayerManager::createLayer("LegoinNewsLayer"));
    }
    // What a line's runs say, without their markup.
    static std::string lineText(const legion::NewsLine& line) {
        // The markup goes through the same rich text class and line width a row is measured by, so
        // a wrapped line comes back in several pieces. They are joined with nothing between them,
        // which restores the sentence.
        auto rich = korvane::StyledRichText::create();
        rich->setLimitWidth(LegionNewsLayer::kLineWidth);
        rich->showStringSimpleStyle(line.markup);
        std::string out;
        // Lines first, then the entries in each; an entry without an element has no text to add
        // and is passed over.
        for (const auto& l : rich->textArea().lines)
            for (const auto& e : l.entries)
                if (e.element) out += e.element->string;
        return out;
    }
    // A kind number means something only together with its log: kind 6 is a hand-out to a member
    // in the civil log and an attack in the military one.
    static std::string civil(const News& r) { return lineText(legion::newsLine(legion::NewsLog::Civil, r)); }
};

TEST_F(NewsTest, OpeningAsksForBothLogsAndShowsTheMilitaryOneNewestFirstTwoAFrame) {
    std::vector<News> log;
    // An odd count, so that the last batch is a single record and the fill has to stop at the end
    // of the log and not at a full pair.
    for (int k = 0; k < 9; ++k) {
        auto r = record(6, 1'700'000'000'000 + k * 60'000);
        r.set_attackername("A" + std::to_string(k));
        log.push_back(r);
    }
    // Fed before opening: the first two rows can then be there at once, without a frame passing.
    feedLog(svr::S2C_GUILD_MILITARY_INFO, log);
    auto page = openNews();
    ASSERT_TRUE(page);
    EXPECT_EQ(count(svr::C2S_GUILD_GET_MILITARY_INFO), 1u);
    EXPECT_EQ(count(svr::C2S_GUILD_GET_CIVILIAN_INFO), 1u);
    // The request carries no choice of its own, just the value 0.
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_GUILD_GET_CIVILIAN_INFO).value(), 0);
    EXPECT_EQ(page->page(), 1);
    // Rows after opening and after each of five frames: 2 on opening, then 4, 6, 8, then the ninth
    // alone, and one more frame to show that nothing is added past the end.
    const std::size_t rows[] = {2, 4, 6, 8, 9, 9};
    EXPECT_EQ(page->shown().size(), rows[0]);
    for (std::size_t f = 1; f < std::size(rows); ++f) {
        step(1.0f / 60);
        EXPECT_EQ(page->shown().size(), rows[f]) << "frame " << f;
    }
    EXPECT_EQ(page->list()->getItems().size(), 9u);
    // The log was fed as A0 to A8 and comes out reversed, A8 on top.
    EXPECT_EQ(page->shown().front().attackername(), "A8");
    EXPECT_EQ(page->shown().back().attackername(), "A0");
    // Record k is k minutes after the first, so the top row, k = 8, must show the time eight
    // minutes on.
    EXPECT_EQ(text(*page->list()->getItem(0), "labTime"), legion::newsTime(1'700'000'000'000 + 8 * 60'000));
}

// A long log: records are still taken two a frame, but rows exist for those in sight only, each as tall as
// its line, filled once while they stay in sight; the oldest record shows at the list's end.
TEST_F(NewsTest, ALongLogBuildsTheRowsInSightEachAsTallAsItsLine) {
    std::vector<News> log;
    for (int k = 0; k < 600; ++k) {
        auto r = record(6, 1'700'000'000'000 + k * 60'000);
        // Every fifth line carries names long enough to wrap over several lines.
        std::string longName;
        // Eight times ten characters: a name of 80 characters, used for both attacker and
        // defender, so the sentence cannot fit on one line.
        for (int w = 0; w < 8; ++w) longName += "Iron Wolf ";
        // k % 5 == 4 picks 4, 9, and so on up to 599. The newest record therefore wraps and its
        // neighbour 598 does not, which the height checks below depend on.
        r.set_attackername(k % 5 == 4 ? longName : "A" + std::to_string(k));
        r.set_defendername(k % 5 == 4 ? longName : "D");
        log.push_back(r);
    }
    feedLog(svr::S2C_GUILD_MILITARY_INFO, log);
    auto page = openNews();
    // Opening takes 2 records and each frame 2 more, so 600 are in after 299 frames; the 300th is
    // one to spare.
    for (int f = 0; f < 300; ++f) step(1.0f / 60);
    ASSERT_EQ(page->shown().size(), 600u);
    // Nothing may still be waiting, or the row counts below would be those of a half-filled list.
    EXPECT_EQ(page->queued(), 0u);
    EXPECT_LT(page->list()->getItems().size(), 30u);
    // The counter goes up when a row is filled. Staying under 30 after 300 frames shows that rows
    // in sight are not filled again each frame.
    const std::size_t fills = page->rowFills();
    EXPECT_LT(fills, 30u);
    // Rows follow one another by their own heights: a wrapped line's row is taller and the next one starts
    // below it.
    auto* tall = page->rowOf(0);  // the newest record, k = 599, wraps
    // Record 598, with the short names; its height of 64 is that of a row whose line does not
    // wrap.
    auto* next = page->rowOf(1);
    ASSERT_TRUE(tall && next);
    EXPECT_GT(tall->getContentSize().height, 64.f);
    EXPECT_EQ(next->getContentSize().height, 64.f);
    // The y axis points up, so the tall row's origin is its lower edge and maxY is the upper edge
    // of the row below. The gap between them must be the list's own margin, whatever the heights
    // are.
    EXPECT_NEAR(tall->getBoundingBox().origin.y - next->getBoundingBox().maxY(), page->list()->getItemsMargin(), 0.5f);
    // The oldest row is far out of sight and need not exist until the list is scrolled there, so
    // the jump comes before the lookup.
    page->list()->jumpToBottom();
    // Rows are looked up by their place in the shown order, so 599 is the record fed first, k = 0.
    auto* oldest = page->rowOf(599);
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(text(*oldest, "labTime"), legion::newsTime(1'700'000'000'000));
    EXPECT_LT(page->list()->getItems().size(), 30u);
    // A new reply starts a new fill: only the rows in sight are filled again.
    const std::size_t before = page->rowFills();
    feedLog(svr::S2C_GUILD_MILITARY_INFO, log);
    for (int f = 0; f < 300; ++f) step(1.0f / 60);
    EXPECT_LT(page->rowFills() - before, 30u);
    EXPECT_EQ(page->shown().size(), 600u);
}

TEST_F(NewsTest, ARecordWithoutAKindIsLeftOut) {
    // The kind is never set here, while record(0) sets it to 0; both must be left out, as must a
    // negative one.
    News none;
    none.set_time(5);
    feedLog(svr::S2C_GUILD_CIVILIAN_INFO, {record(1), record(0), none, record(-2), record(3)});
    auto page = openNews();
    // The reply was for the civil log, which is page 2; the page opens on 1.
    page->switchToPage(2);
    for (int f = 0; f < 3; ++f) step(1.0f / 60);
    // Five records fed, two with a kind above 0. The times of those two are equal, yet 3 comes
    // before 1: the later place in the message wins.
    ASSERT_EQ(page->shown().size(), 2u);
    EXPECT_EQ(page->shown()[0].infotype(), 3);
    EXPECT_EQ(page->shown()[1].infotype(), 1);
}

TEST_F(NewsTest, CivilLinesByKind) {
    // Kind 4 reports a building by id and level. Id 2 is the welfare building; the id 3 has no
    // line and gives the text "null", just as the unknown kind 13 does below.
    auto building = [](int id, int level) {
        auto r = record(4);
        r.set_buildingid(id);
        r.set_level(level);
        return r;
    };
    EXPECT_EQ(civil(building(3, 2)), "null");
    EXPECT_EQ(civil(building(2, 4)), "The welfare building reached level 4.");
    EXPECT_EQ(civil(record(13)), "null");
    auto tech = record(5);
    tech.set_techid(2);
    tech.set_level(3);
    EXPECT_EQ(civil(tech), "The technology Hit reached level 3.");
    auto welfare = record(6);
    welfare.set_name1("Bolt");
    welfare.set_instanceid(20001);
    const auto welfareLine = legion::newsLine(legion::NewsLog::Civil, welfare);
    // The colour sits in the markup beside the item's name and must not reach the text, so the raw
    // markup and the laid-out line are both checked.
    EXPECT_NE(welfareLine.markup.find("Supply Box@@color=purple"), std::string::npos);
    EXPECT_EQ(lineText(welfareLine), "Bolt received Supply Box from the legion.");
    // Income: without an item row the item text is the plain one.
    auto income = record(7);
    // No item has this id, so the line says "supplies" and drops the count of 5 although it is
    // set.
    income.set_instanceid(424242);
    income.set_level(5);
    income.set_buildingid(3);
    EXPECT_EQ(civil(income), "The legion received supplies from Castle 3.");
    income.set_instanceid(9002);
    EXPECT_EQ(civil(income), "The legion received 5 Building Speed-up 5 min from Castle 3.");
    // With the level cleared the item's name is dropped too, although 9002 is a known item: a
    // count is needed to name it. The missing building leaves its place in the sentence empty.
    income.clear_buildingid();
    income.clear_level();
    EXPECT_EQ(civil(income), "The legion received supplies from .");
    // Here the count stands before the item's name: level 3 of item 20001 reads "3 Supply Box".
    auto reward = record(8);
    reward.set_level(3);
    reward.set_instanceid(20001);
    EXPECT_EQ(civil(reward), "The legion won a ranking reward: 3 Supply Box.");
}

TEST_F(NewsTest, NamesStayTextWhateverTheyHold) {
    auto join = record(1);
    // The name uses the markup's own signs: backticks, @@ and a colour and flag. It has to come
    // out character for character, with no run of its own.
    join.set_name1("`x@@color=red,flag=1`");
    const auto line = legion::newsLine(legion::NewsLog::Civil, join);
    EXPECT_EQ(lineText(line), "`x@@color=red,flag=1` joined the legion.");
    auto attack = record(6);
    // Were this name read as markup, its "flag=2" could pass the attacker's run off as the
    // defender's, and a tap would go to the wrong tile.
    attack.set_attackername("Eve`@@flag=2");
    attack.set_defendername("Rook");
    auto rich = korvane::StyledRichText::create();
    rich->showStringSimpleStyle(legion::newsLine(legion::NewsLog::Military, attack).markup);
    // One entry per tappable run, as flag, colon and text, so a single comparison checks which
    // name belongs to which flag.
    std::vector<std::string> flags;
    for (const auto& l : rich->textArea().lines)
        for (const auto& e : l.entries)
            if (e.element && e.element->flag) {
                // A run may be laid out in pieces; pieces of one flag in a row are one run.
                const std::string head = *e.element->flag + ":";
                // A piece is appended when the last entry starts with the same flag and colon;
                // otherwise it starts a new entry. "1:Eve" followed by another piece of flag 1
                // grows, while flag 2 opens "2:Rook".
                if (!flags.empty() && flags.back().rfind(head, 0) == 0) flags.back() += e.element->string;
                else flags.push_back(head + e.element->string);
            }
    EXPECT_EQ(flags, (std::vector<std::string>{"1:Eve`@@flag=2", "2:Rook"}));
}

TEST_F(NewsTest, AReplyForTheOtherTabWaitsUntilItIsTapped) {
    feedLog(svr::S2C_GUILD_MILITARY_INFO, {record(1), record(2)});
    // Both logs are held before opening, so the later civil reply replaces one that was already
    // there.
    feedLog(svr::S2C_GUILD_CIVILIAN_INFO, {record(1)});
    auto page = openNews();
    for (int f = 0; f < 2; ++f) step(1.0f / 60);
    ASSERT_EQ(page->shown().size(), 2u);
    // The civil log grows from one record to three while the military page is open: the rows on
    // show must not change, neither in number nor in content.
    feedLog(svr::S2C_GUILD_CIVILIAN_INFO, {record(1), record(2), record(3)});
    EXPECT_EQ(page->shown().size(), 2u);
    EXPECT_EQ(page->shown().front().infotype(), 2);  // still the military log
    // The tap helper lifts the wait masks left by the opening requests before it taps.
    tap(*page->child("btnLab2"));
    for (int f = 0; f < 2; ++f) step(1.0f / 60);
    EXPECT_EQ(page->page(), 2);
    // Three rows, not one: the tab shows the newest reply and not the one held when the page was
    // opened.
    ASSERT_EQ(page->shown().size(), 3u);
    EXPECT_EQ(page->shown().front().infotype(), 3);
    // A military reply meanwhile leaves the civil page alone.
    feedLog(svr::S2C_GUILD_MILITARY_INFO, {record(4)});
    EXPECT_EQ(page->shown().size(), 3u);
}

TEST_F(NewsTest, MilitaryRunsJumpToTheirTilesThroughTheWorldView) {
    // The double takes the world layer's registered name, so the page finds it when it asks for
    // the world and the jumps can be read from it.
    LayerManager::add<FakeWorld>("GameWorldLayer", "");
    LayerManager::createLayer("GameWorldLayer", view);
    auto world = std::dynamic_pointer_cast<FakeWorld>(LayerManager::live("GameWorldLayer"));
    ASSERT_TRUE(world);
    auto attack = record(6);
    attack.set_attackername("Steel");
    attack.set_defendername("Rook");
    attack.set_attackerx(312);
    attack.set_attackery(325);
    attack.set_defenderx(290);
    attack.set_defendery(310);
    // A copy of the attack with the defender moved: the attacker stays at (312, 325) and the
    // defender goes to (40, 41), so the two tiles cannot be mistaken for each other.
    auto defend = attack;
    defend.set_infotype(7);
    defend.set_defenderx(40);
    defend.set_defendery(41);
    auto castle = record(3);
    castle.set_castleid(2);  // Castle 2 stands on (165, 165)
    struct Case {
        News record;
        std::string flag;
        // Empty where the run leads nowhere.
        std::optional<std::pair<int, int>> tile;
    };
    // The flag counts the runs of the sentence, not the sides. For kind 6 flag 1 is the attacker,
    // for kind 7 it is the defender, so the two tiles change places. The castle line has a tile
    // for flag 1 alone.
    const Case cases[] = {{attack, "1", std::pair{312, 325}}, {attack, "2", std::pair{290, 310}},
                          {defend, "1", std::pair{40, 41}},   {defend, "2", std::pair{312, 325}},
                          {castle, "1", std::pair{165, 165}}, {castle, "2", std::nullopt}};
    for (const auto& c : cases) {
        // Kind and flag as one number: 72 is kind 7, flag 2.
        SCOPED_TRACE(c.record.infotype() * 10 + std::stoi(c.flag));
        feedLog(svr::S2C_GUILD_MILITARY_INFO, {c.record});
        // The double outlives the cases, so what the previous jump left in it is cleared.
        world->tiles.clear();
        world->shown.clear();
        auto page = openNews();
        page->tapRun(0, c.flag);
        // A run without a tile leaves the page open, so it is removed by hand for the next case to
        // start from a new one.
        if (!c.tile) {
            EXPECT_TRUE(world->tiles.empty());
            EXPECT_TRUE(LayerManager::live("LegoinNewsLayer"));
            LayerManager::removeLayer("LegoinNewsLayer");
            continue;
        }
        ASSERT_EQ(world->tiles.size(), 1u);
        EXPECT_EQ(world->tiles[0], *c.tile);
        // A jump has three effects: the tile is passed on, the world scene is shown and the news
        // page closes, leaving the world layer alone on the stack.
        EXPECT_EQ(world->shown, std::vector<SceneType>{SceneType::kWorld});
        EXPECT_FALSE(LayerManager::live("LegoinNewsLayer"));
        EXPECT_EQ(LayerManager::stack(), std::vector<std::string>{"GameWorldLayer"});
    }
    // The castle's line names its tile too.
    EXPECT_EQ(lineText(legion::newsLine(legion::NewsLog::Military, castle)),
              "The castle Castle 2 (165,165) is under attack. Defend it!");
}

TEST_F(NewsTest, ANeutralCityAttackNamesTheCityOrTheAttacker) {
    auto npc = record(8);
    npc.set_castleid(1);
    npc.set_attackername("Raiders");
    // Takes npc by reference, so each call words the record as it stands after the latest change.
    const auto line = [&] { return lineText(legion::newsLine(legion::NewsLog::Military, npc)); };
    EXPECT_EQ(line(), "The castle Castle 1 was attacked by Raiders.");
    // A known attacker id wins over the attacker's name: "Outpost 2" replaces "Raiders". An id
    // that matches no city falls back to the name.
    npc.set_attackerid(2);
    EXPECT_EQ(line(), "The castle Castle 1 was attacked by Outpost 2.");
    npc.set_attackerid(999);  // no such city
    EXPECT_EQ(line(), "The castle Castle 1 was attacked by Raiders.");
    // A civil line is never tappable.
    auto page = openNews();
    page->switchToPage(2);
    page->tapRun(0, "1");
    EXPECT_TRUE(LayerManager::live("LegoinNewsLayer"));
}

}  // namespace
