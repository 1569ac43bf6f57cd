// The march line painter's headings, plane art sectors, plane position share and clock correction.
#include <gtest/gtest.h>

#include <vector>

#include "src/features/world_map/TroopLinesPainterRules.h"

namespace {

namespace TL = korvane::TroopLines;

// Headings run clockwise from the positive y axis, so {0, 10} is 0 and {10, 0} is 90. The eight
// sectors are 45 degrees wide and centred on these headings; sector 1 therefore wraps round zero,
// from 337.5 up to but not including 22.5.
TEST(TroopLinesPainterRulesTest, HeadingsAndTheirPlaneSectors) {
    struct Case {
        double dx, dy, deg;
        int sector;
    };
    for (const auto& c : std::vector<Case>{{0, 10, 0, 1},
                                           {10, 0, 90, 3},
                                           {0, -10, 180, 5},
                                           {-10, 0, 270, 7},
                                           {10, 10, 45, 2},
                                           {-10, 10, 315, 8},
                                           {10, -10, 135, 4},
                                           {-10, -10, 225, 6}}) {
        EXPECT_NEAR(TL::heading(c.dx, c.dy), c.deg, 1e-9) << c.dx << "," << c.dy;
        EXPECT_EQ(TL::planeSector(TL::heading(c.dx, c.dy)), c.sector) << c.dx << "," << c.dy;
    }
    // Sector edges belong to the sector above them.
    for (const auto& [deg, sector] : std::vector<std::pair<double, int>>{
             {22.5, 2}, {22.4999, 1}, {337.5, 1}, {337.4999, 8}, {359.999, 1}, {67.5, 3}, {157.5, 5}, {292.5, 8}})
        EXPECT_EQ(TL::planeSector(deg), sector) << deg;
}

// The share is held between 0 before the start and 1 after the end. A march of no length has only
// those two values: at clock 10 with start and end 10 it is 1, at clock 9 it is 0.
TEST(TroopLinesPainterRulesTest, PlaneShareAlongTheMarch) {
    struct Case {
        double clock, start, end, share;
    };
    for (const auto& c : std::vector<Case>{
             {5, 10, 20, 0}, {10, 10, 20, 0}, {15, 10, 20, 0.5}, {25, 10, 20, 1}, {10, 10, 10, 1}, {9, 10, 10, 0}})
        EXPECT_DOUBLE_EQ(TL::flownShare(c.clock, c.start, c.end), c.share) << c.clock << " " << c.start;
}

// The frame's step is added before the comparison with the server time, so 100 plus 0.3 against 99
// counts as 1.3 off. The slack lies between 1.2 and 1.3 s and holds in both directions.
TEST(TroopLinesPainterRulesTest, ClockIsResetOnlyWhenMoreThanASlackOff) {
    EXPECT_DOUBLE_EQ(TL::advanceClock(100, 0.2, 99.0), 100.2);  // 1.2 s ahead: kept
    EXPECT_DOUBLE_EQ(TL::advanceClock(100, 0.3, 99.0), 99.0);   // 1.3 s ahead: reset
    EXPECT_DOUBLE_EQ(TL::advanceClock(98.8, 0, 100.0), 98.8);   // 1.2 s behind: kept
    EXPECT_DOUBLE_EQ(TL::advanceClock(98.7, 0, 100.0), 100.0);  // 1.3 s behind: reset
}

}  // namespace
