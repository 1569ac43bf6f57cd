// The legion score list: it shows exactly the rows it is handed, in their order, each with its legion's colour
// and line; a later, shorter list leaves only its own rows.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/features/cross_war/CrossWarStrongholdList.h"
#include "support/Screenshot.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::CrossWarStrongholdList;
using Entry = CrossWarStrongholdList::Entry;

// Each test gets its own fixture object, so it starts with a freshly created, empty panel. The
// tests fill it through refreshList and read back the rows the list actually built.
class StrongholdListTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // The pictures' folder, as the client's start-up searches it.
        engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res" / "UI").string() + "/");
        panel = CrossWarStrongholdList::create();
        view->addChild(panel);
    }
    // Each built row's line, top first.
    std::vector<std::string> lines() {
        // A row without a Text child named labName yields "?", so a broken row shows up as a text
        // mismatch instead of a null dereference.
        std::vector<std::string> out;
        for (auto* row : panel->list().getShowItems()) {
            auto* label = dynamic_cast<engine::ui::Text*>(row->getChildByName("labName").get());
            out.push_back(label ? label->getString() : "?");
        }
        return out;
    }
    // Rows are predictable from their index: entries(2) gives ids 100 and 101, names L0 and L1,
    // and last numbers 50 and 49.
    static std::vector<Entry> entries(int n) {
        std::vector<Entry> out;
        for (int k = 0; k < n; ++k) out.push_back({100 + k, 0x112233u, 2, "L" + std::to_string(k), 50 - k});
        return out;
    }
    std::shared_ptr<CrossWarStrongholdList> panel;
};

TEST_F(StrongholdListTest, RowsFollowTheGivenOrderWithTheirColourAndLine) {
    EXPECT_EQ(panel->title().getString(), korvane::TT(CrossWarStrongholdList::kTitleText).text());
    EXPECT_EQ(panel->getContentSize().width, CrossWarStrongholdList::kWidth);
    EXPECT_EQ(panel->getContentSize().height,
              engine::Director::instance().getVisibleSize().height - CrossWarStrongholdList::kFreeHeight);

    // The own legion first, whatever its score, then the others as the caller ordered them.
    panel->refreshList({{12, 0x00FF00u, 1, "Iron", 10}, {31, 0xFF0000u, 2, "Wolves", 30}, {44, 0x1E90FFu, 3, "", 20}});
    const std::vector<Entry> shown = {{12, 0x00FF00u, 1, "Iron", 10},
                                      {31, 0xFF0000u, 2, "Wolves", 30},
                                      {44, 0x1E90FFu, 3, "44", 20}};  // an empty name shows the legion id
    std::vector<std::string> expected;
    for (const auto& e : shown) expected.push_back(CrossWarStrongholdList::rowText(e));
    EXPECT_EQ(lines(), expected);
    // The expected lines come from rowText itself, so comparing them with the rows cannot prove
    // what they contain. These two searches pin down that the id standing in for the name and the
    // score 30 really appear.
    EXPECT_NE(expected[2].find("44"), std::string::npos);
    EXPECT_NE(expected[1].find("30"), std::string::npos);

    const auto rows = panel->list().getShowItems();
    // Must stop the test on a mismatch, because the loop below indexes colours, which has three
    // elements.
    ASSERT_EQ(rows.size(), 3u);
    // The packed colours split into bytes: 0x1E90FF becomes red 0x1E, green 0x90, blue 0xFF. Alpha
    // is listed but not compared.
    const engine::Color4B colours[] = {{0, 255, 0, 255}, {255, 0, 0, 255}, {0x1E, 0x90, 0xFF, 255}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        auto* square = dynamic_cast<engine::ui::Layout*>(rows[i]->getChildByName("imgColor").get());
        ASSERT_NE(square, nullptr);
        const auto c = square->getBackgroundColor();
        EXPECT_EQ(std::vector<int>({c.r, c.g, c.b}), std::vector<int>({colours[i].r, colours[i].g, colours[i].b}));
    }
}

TEST_F(StrongholdListTest, ALaterListReplacesTheRowsWhole) {
    panel->refreshList(entries(5));
    EXPECT_EQ(lines().size(), 5u);
    auto two = entries(2);
    // Without the new name, both rows would equal the first two of the five-row list, and rows
    // left over from it would pass unnoticed.
    two[0].guildname = "First";
    panel->refreshList(two);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0], CrossWarStrongholdList::rowText(two[0]));
    // Checks the list's data as well as its built rows.
    EXPECT_EQ(panel->list().dataCount(), 2u);
    panel->refreshList({});
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(panel->title().getString(), korvane::TT(CrossWarStrongholdList::kTitleText).text());
}

TEST_F(StrongholdListTest, ALongLineIsScaledIntoTheRow) {
    panel->refreshList({{7, 0xFFFFFFu, 12, std::string(80, 'W'), 999}});
    const auto rows = panel->list().getShowItems();
    ASSERT_EQ(rows.size(), 1u);
    auto* label = rows[0]->getChildByName("labName").get();
    // Content size ignores the node's own scale, so the drawn width is the product of the two. The
    // extra half unit above 200 allows for float rounding.
    EXPECT_LE(label->getContentSize().width * label->getScaleX(), 200.5f);
}

TEST_F(StrongholdListTest, AHeadlessScreenshotShowsTheBoardAndTheLegionColours) {
    engine::SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    engine::Director::instance().setRenderer(r);
    const auto visible = engine::Director::instance().getVisibleSize();
    panel->setPosition({visible.width - 130, visible.height - 20});
    panel->refreshList({{12, 0x00FF00u, 1, "Iron", 35}, {31, 0xFF0000u, 2, "Wolves", 60}, {44, 0x1E90FFu, 3, "", 20}});
    step(0.016f);
    const std::string file = testsupport::shootFrame(*r, "crosswar_score_list.png", [&] { step(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr);
    // RGBA32 lays each pixel out in memory as red, green, blue, alpha on any byte order, which the
    // channel indexing below relies on.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made a separate surface, so the loaded one is released before the assertion
    // that may leave the test.
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    // Each row's colour square, at the row's left.
    const auto rows = panel->list().getShowItems();
    ASSERT_EQ(rows.size(), 3u);
    // Picture pixels per world unit: a shot 1920 high of a view 960 high gives 2. The same factor
    // serves both axes.
    const float k = static_cast<float>(shot->h) / visible.height;
    const std::uint8_t expected[3][3] = {{0, 255, 0}, {255, 0, 0}, {0x1E, 0x90, 0xFF}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto at = rows[i]->getChildByName("imgColor")->convertToWorldSpace({10, 10});
        // World y grows upward while picture rows count from the top, hence the flip: with a
        // height of 960 and a factor of 1, y 930 lands on row 29.
        const int x = static_cast<int>(at.x * k), y = shot->h - 1 - static_cast<int>(at.y * k);
        ASSERT_TRUE(x >= 0 && x < shot->w && y >= 0 && y < shot->h);
        // Rows are stepped by pitch, in bytes, since a surface may pad its rows beyond four bytes
        // per pixel.
        const auto* p = static_cast<std::uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
        // Each channel may differ by up to 8, so slight rendering differences do not fail the
        // test.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], expected[i][c], 8);
    }
    SDL_FreeSurface(shot);
}

}  // namespace
