// The opening comic: where typed characters stand, the wrapping of English lines, the speed-up while a line
// is typed, the pages, and the alarm scene on the staged world map.
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "src/core/app/Startup.h"
#include "src/features/guide/GuideWorldLayer.h"
#include "src/features/guide/NoviceAnimationLayer.h"
#include "src/core/world/MapBackGroundData.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::NoviceAnimationLayer;

// Rows hold 16 characters, 35 units apart and centred on x 320. A full row starts at 320 - 7.5 *
// 35 = 57.5, and the last four of 20 at 320 - 1.5 * 35 = 267.5. The newest row is at y 50 and each
// older one 40 higher, so the first of 33 characters stands at 130.
TEST(NoviceComicLayout, ChineseCharactersStandInRowsOfSixteenWithTheNewestRowLowest) {
    struct Case {
        std::size_t n, index;
        float x, y;
    };
    for (const Case c :
         {Case{20, 0, 57.5f, 90}, Case{20, 15, 582.5f, 90}, Case{20, 16, 267.5f, 50}, Case{20, 17, 302.5f, 50},
          Case{20, 18, 337.5f, 50}, Case{20, 19, 372.5f, 50}, Case{16, 0, 57.5f, 50}, Case{16, 15, 582.5f, 50},
          Case{1, 0, 320, 50}, Case{33, 0, 57.5f, 130}, Case{33, 32, 320, 50}}) {
        const auto at = NoviceAnimationLayer::cnPositions(c.n);
        ASSERT_EQ(at.size(), c.n);
        EXPECT_FLOAT_EQ(at[c.index].x, c.x) << c.n << " #" << c.index;
        EXPECT_FLOAT_EQ(at[c.index].y, c.y) << c.n << " #" << c.index;
    }
}

TEST(NoviceComicLayout, CharactersAndThePicturesPlace) {
    // The text is cut by character, not by byte: a Chinese character takes three bytes in UTF-8
    // and the letter one, yet each gives one entry.
    const auto chars = NoviceAnimationLayer::characters("边境a警报");
    ASSERT_EQ(chars.size(), 5u);
    EXPECT_EQ(chars[0], "边");
    EXPECT_EQ(chars[2], "a");
    EXPECT_EQ(chars[4], "报");
    // Centred when there are 150 units below it, else standing on y 150.
    EXPECT_EQ(NoviceAnimationLayer::picturePosition(600, 960), (engine::Vec2{320, 480}));
    // A picture 700 high, centred on 960, would leave only 130 units below it. It stands on 150
    // instead, and its middle is at 150 + 350 = 500.
    EXPECT_EQ(NoviceAnimationLayer::picturePosition(700, 960), (engine::Vec2{320, 500}));
    EXPECT_EQ(NoviceAnimationLayer::picturePosition(900, 960), (engine::Vec2{320, 600}));
}

// Runs the comic in a scene with the shipped pictures and map data, which the alarm scene's staged
// map needs.
class NoviceAnimationLayerTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
        korvane::buildTextureIndex();
        ASSERT_TRUE(korvane::MapBackGroundData::instance().load());
        comic = std::make_shared<NoviceAnimationLayer>();
        view->addChild(comic, 5);
    }
    std::shared_ptr<NoviceAnimationLayer> comic;
};

TEST_F(NoviceAnimationLayerTest, ATapOnlySpeedsUpTheLineBeingTyped) {
    EXPECT_EQ(comic->page(), 1);
    // The first line starts somewhere between 0.5 s and 1.15 s, so this tap comes too early and
    // must not change the speed.
    advance(0.5f);
    comic->onTap();  // before the first line
    EXPECT_FLOAT_EQ(comic->timelineSpeed(), 1);
    advance(0.65f);
    ASSERT_TRUE(comic->speedUp());
    comic->onTap();
    EXPECT_FLOAT_EQ(comic->timelineSpeed(), 10);
    const auto line = comic->storyLine(1, 1);
    // A line is typed at a tenth of a second a character, and ten times faster after the tap: with
    // a size of 49 the wait is 0.1 * 50 / 10 = 0.5 s, plus 0.05 s of slack.
    advance(0.1f * static_cast<float>(line.size() + 1) / 10 + 0.05f);
    EXPECT_FALSE(comic->speedUp());
    // The speed goes back by itself once the line is complete, or the pause after it would run ten
    // times too fast as well.
    EXPECT_FLOAT_EQ(comic->timelineSpeed(), 1);
    // The English line is wrapped: the newest line at y 40, the earlier one 40 higher, both centred.
    const auto& lines = comic->enLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[1]->getPosition().y, 40);
    EXPECT_FLOAT_EQ(lines[0]->getPosition().y, 80);
    EXPECT_FLOAT_EQ(lines[0]->getPosition().x, 320);
    advance(2.5f);
    comic->onTap();  // in the pause after the line
    EXPECT_FLOAT_EQ(comic->timelineSpeed(), 1);
    advance(1);
    // Turning the page clears the old page's lines.
    EXPECT_TRUE(comic->enLines().empty());
    EXPECT_EQ(comic->page(), 2);
}

TEST_F(NoviceAnimationLayerTest, TheSeventhPageIsTheLast) {
    // Ten turns from page 1 would lead to page 11; the page number stops at the last one instead.
    for (int i = 0; i < 10; ++i) comic->turnPage();
    EXPECT_EQ(comic->page(), NoviceAnimationLayer::kLastPage);
}

TEST_F(NoviceAnimationLayerTest, TheAlarmSceneShowsTheStagedMapAndTakesItAway) {
    // Counts the time spent in both waiting loops, whose limits end the test if a page never
    // comes.
    float t = 0;
    while (!comic->worldMap() && t < 200) advance(0.5f), t += 0.5f;
    ASSERT_NE(comic->worldMap(), nullptr);
    EXPECT_EQ(comic->page(), 5);
    // This pointer keeps the map alive after the comic drops it, so its parent can still be
    // checked at the end.
    auto map = comic->worldMap();
    EXPECT_TRUE(map->_fake);
    EXPECT_EQ(map->getParent(), comic.get());
    EXPECT_NE(map->redAlertFrame, nullptr);
    advance(4.1f);
    auto dialog = comic->getChildByName("comicDialog");
    ASSERT_NE(dialog, nullptr);
    advance(3);
    EXPECT_EQ(comic->getChildByName("comicDialog"), nullptr);
    ASSERT_TRUE(map->lineids.has_value());
    advance(11.2f);
    EXPECT_EQ(comic->page(), 6);
    // The red frame goes when the page turns, but the map itself stays for up to a second longer.
    EXPECT_EQ(map->redAlertFrame, nullptr);
    advance(1);
    EXPECT_EQ(comic->worldMap(), nullptr);
    EXPECT_EQ(map->getParent(), nullptr);
    while (comic->page() < 7 && t < 400) advance(0.5f), t += 0.5f;
    EXPECT_EQ(comic->page(), 7);
}

}  // namespace
