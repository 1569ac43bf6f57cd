// March lines and planes: cells of a new line, a strip that stays gap-free as it flows, lines kept, hidden and
// removed by id and type, plane pictures by heading, planes placed by the server's clock before, during and
// after their march, and a tap on a plane reporting its troop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/RenderNodes.h"
#include "engine/scene/Sprite.h"
#include "src/features/cross_war/CrossWarConstants.h"
#include "src/features/cross_war/CrossWarPlaneController.h"
#include "src/features/cross_war/CrossWarTroopLinePainter.h"
#include "tests/src/features/cross_war/CrossWarMapFixture.h"

namespace {

using crosswarmaptest::CrossWarMapTest;
using korvane::CrossWarPlaneController;
using korvane::CrossWarTroopLinePainter;
namespace C = korvane::CrossWarConstants;

using LinesAndPlanesTest = CrossWarMapTest;

TEST(CrossWarLineCells, ANewLineStartsOneCellBehindItsStartAndEndsWithTheFirstCellPastItsEnd) {
    struct Case {
        float d, l;
        std::vector<float> bottoms;
    };
    for (const auto& c : std::vector<Case>{{30, 30, {-30, 0, 30}},  // one cell long: three cells
                                           {31, 30, {-30, 0, 30}},
                                           {100, 30, {-30, 0, 30, 60, 90}},
                                           {5, 30, {-30, 0}}})
        EXPECT_EQ(CrossWarTroopLinePainter::cellBottoms(c.d, c.l), c.bottoms) << c.d << " / " << c.l;
}

TEST(CrossWarLineCells, TheStripStaysGapFreeHoweverManyFramesPass) {
    for (const float l : {30.0f, 7.0f, 3.5f}) {
        const float d = 137;
        auto cells = CrossWarTroopLinePainter::cellBottoms(d, l);
        for (int frame = 0; frame < 400; ++frame) {
            CrossWarTroopLinePainter::flow(cells, d, l);
            auto sorted = cells;
            std::sort(sorted.begin(), sorted.end());
            for (std::size_t i = 1; i < sorted.size(); ++i)
                ASSERT_NEAR(sorted[i] - sorted[i - 1], l, 1e-3) << "cell " << l << ", frame " << frame;
            // The strip covers the whole line: its back at or behind the start, its front at or past the end.
            ASSERT_LE(sorted.front(), 0.0f);
            ASSERT_GE(sorted.back() + l, d);
        }
    }
}

TEST_F(LinesAndPlanesTest, LinesAreKeptByIdAndGoByIdTypeOrAllAtOnce) {
    auto painter = CrossWarTroopLinePainter::create();
    view->addChild(painter);
    EXPECT_EQ(painter->drawLine({10, 10}, {10, 10}, C::ColorTypeRed, "7"), std::nullopt);
    EXPECT_FALSE(painter->isLineExist("7"));
    EXPECT_TRUE(painter->getChildren().empty());

    EXPECT_EQ(painter->drawLine({0, 0}, {0, 300}, C::ColorTypeGreen, "41"), "41");
    const auto a = painter->drawLine({0, 0}, {300, 0}, C::ColorTypeMove);
    const auto b = painter->drawLine({0, 0}, {-300, 0}, C::ColorTypeMove);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);  // generated ids never repeat
    const auto* l = painter->line("41");
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->length, 300);
    EXPECT_FLOAT_EQ(painter->line(*a)->box->getRotation(), 90);  // turned clockwise toward +x
    EXPECT_FLOAT_EQ(painter->line(*b)->box->getRotation(), 270);

    painter->hideLineExceptWithType(C::ColorTypeMove);
    EXPECT_FALSE(painter->line("41")->box->isVisible());
    EXPECT_TRUE(painter->line(*a)->box->isVisible());
    painter->showAllHidenLine();
    EXPECT_TRUE(painter->line("41")->box->isVisible());
    painter->clearLineWithType(C::ColorTypeMove);
    EXPECT_EQ(painter->lines().size(), 1u);
    painter->removeLine("nothing");
    painter->removeLine("41");
    EXPECT_TRUE(painter->lines().empty());
    painter->drawLine({0, 0}, {0, 50}, C::ColorTypeYellow, "1");
    painter->clearAllLines();
    EXPECT_TRUE(painter->getChildren().empty());
}

TEST(CrossWarPlaneArt, HeadingsPickTheirSectorPictureAndMirroring) {
    struct Case {
        double degrees;
        int sector, picture;
        bool mirrored;
    };
    for (const auto& c : std::vector<Case>{{0, 1, 1, false},
                                           {22.5, 2, 2, true},
                                           {90, 3, 3, true},
                                           {135, 4, 4, true},
                                           {180, 5, 5, false},
                                           {200, 5, 5, false},
                                           {225, 6, 4, false},
                                           {250, 7, 3, false},
                                           {300, 8, 2, false},
                                           {340, 1, 1, false}}) {
        const double r = c.degrees * 3.14159265358979323846 / 180;
        const engine::Vec2 to{static_cast<float>(1000 * std::sin(r)), static_cast<float>(1000 * std::cos(r))};
        const int sector = CrossWarPlaneController::sectorOf({0, 0}, to);
        EXPECT_EQ(sector, c.sector) << c.degrees;
        EXPECT_EQ(CrossWarPlaneController::pictureOf(sector), c.picture) << c.degrees;
        EXPECT_EQ(CrossWarPlaneController::mirroredIn(sector), c.mirrored) << c.degrees;
    }
}

TEST_F(LinesAndPlanesTest, PlanesFlyByTheClockAndWaitAtTheEndsOfTheirMarch) {
    auto planes = CrossWarPlaneController::create();
    double now = 0;
    planes->setClock([&now] { return now; });
    view->addChild(planes);
    struct Case {
        double now;
        engine::Vec2 at;
    };
    // A march from (0, 0) to (200, 100) between 1000 and 3000 ms; one made late and one made early.
    for (const auto& c :
         std::vector<Case>{{0, {0, 0}}, {1000, {0, 0}}, {2000, {100, 50}}, {3000, {200, 100}}, {9000, {200, 100}}}) {
        now = c.now;
        auto& p = planes->newPlane({0, 0}, {200, 100}, 1000, 3000, "5");
        EXPECT_EQ(p.node->getPosition(), c.at) << c.now;
        now = 2000;
        planes->update(0);
        EXPECT_EQ(planes->getPlane("5")->node->getPosition(), (engine::Vec2{100, 50}));
    }
    // A march that starts and ends at once stands at its end from then on.
    now = 500;
    planes->newPlane({0, 0}, {0, 80}, 600, 600, "6");
    EXPECT_EQ(planes->getPlane("6")->node->getPosition(), (engine::Vec2{0, 0}));
    now = 600;
    planes->update(0);
    EXPECT_EQ(planes->getPlane("6")->node->getPosition(), (engine::Vec2{0, 80}));

    // The shadow is drawn behind its plane and mirrored with it (heading 90: sector 3).
    auto& east = planes->newPlane({0, 0}, {300, 0}, 0, 1, "7");
    auto shadow = std::dynamic_pointer_cast<engine::Sprite>(east.node->getChildByName("shadow"));
    ASSERT_NE(shadow, nullptr);
    EXPECT_LT(shadow->getLocalZOrder(), 0);
    EXPECT_TRUE(east.node->isFlippedX());
    EXPECT_TRUE(shadow->isFlippedX());
    EXPECT_FLOAT_EQ(east.node->getScale(), 0.5f);
    planes->removePlane("7");
    EXPECT_EQ(planes->getPlane("7"), nullptr);
    planes->removeAll();
    EXPECT_TRUE(planes->planes().empty());
}

TEST_F(LinesAndPlanesTest, TheDefaultClockIsTheServersNotTheDevices) {
    // The device clock is 100 s behind the server's: a march that ended 50 s ago by the server stands at its end.
    auto planes = CrossWarPlaneController::create();
    view->addChild(planes);
    auto& p = planes->newPlane({0, 0}, {0, 100}, kServerMs - 60'000, kServerMs - 50'000, "9");
    EXPECT_EQ(p.node->getPosition(), (engine::Vec2{0, 100}));
    EXPECT_NEAR(CrossWarPlaneController::serverNowMs(), static_cast<double>(kServerMs), 1.0);
}

TEST_F(LinesAndPlanesTest, ATapOnAPlaneReportsTheTroopTheCallerSetOnIt) {
    auto planes = CrossWarPlaneController::create();
    planes->setClock([] { return 0.0; });
    view->addChild(planes);
    std::vector<std::int64_t> tapped;
    planes->registerPlaneTouchedCallback([&tapped](std::int64_t troop) { tapped.push_back(troop); });
    planes->newPlane({200, 300}, {400, 300}, 0, 1000, "88").troopId = 880088;
    tap(*planes->getPlane("88")->node);
    EXPECT_EQ(tapped, std::vector<std::int64_t>{880088});
    planes->setVisible(false);
    tap(*planes->getPlane("88")->node);
    EXPECT_EQ(tapped.size(), 1u);  // hidden with the controller
}

}  // namespace
