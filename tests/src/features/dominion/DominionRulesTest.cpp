// The dominion map's rules on the sample tables and on rows of the tests' own: territory fields and the
// overview's samples, place sets without a row of their own, the frames' diamond, taps on a district, march
// lines, the legions' colours and their stored form, and the move-base offer.
#include <gtest/gtest.h>

#include "src/core/app/UtilToolsRules.h"
#include "src/features/dominion/DominionRules.h"
#include "src/core/model/Enums.h"
#include "tests/src/features/dominion/DominionFixture.h"

namespace {

namespace dm = korvane::dominion;
using dominiontest::DominionTest;
using nlohmann::json;

using DominionRulesTest = DominionTest;

TEST_F(DominionRulesTest, TerritoryFieldsReadTwoDigitBoundsOfOneOrTwoRanges) {
    struct Case {
        const char* field;
        std::vector<std::pair<int, int>> ranges;
    };
    for (const auto& c : std::vector<Case>{{"", {}},
                                           {"01,04", {{1, 4}}},
                                           {"07,10:17,20", {{7, 10}, {17, 20}}},
                                           {"91,99", {{91, 99}}},
                                           {"x", {}},
                                           {"5,7", {}}})
        EXPECT_EQ(dm::fieldRanges(c.field), c.ranges) << c.field;
    EXPECT_TRUE(dm::inField("07,10:17,20", 18));
    EXPECT_FALSE(dm::inField("07,10:17,20", 11));
}

TEST_F(DominionRulesTest, TheOverviewSamplesNineGridCellsAndTriesCell46ForTheCentre) {
    struct Case {
        json fields;
        unsigned cells;  // bit n - 1 for overview cell n
    };
    for (const auto& c : std::vector<Case>{
             {{{"areaInterval2", "21,23"}}, 0b1},
             {{{"areaInterval2", "27,30"}}, 0b100},
             {{{"areaInterval5", "55,55"}}, 0b10000},
             {{{"areaInterval4", "46,46"}}, 0b10000},  // the centre's second chance
             {{{"areaInterval4", "45,45"}}, 0},
             {{{"areaInterval5", "51,53:57,59"}}, 0b101000},
             {{{"areaInterval8", "81,89"}}, 0b111000000},
             {{{"areaInterval1", "11,20"}, {"areaInterval3", "31,40"}}, 0},  // rows that are not sampled
         })
        EXPECT_EQ(dm::overviewCellsOf(c.fields), c.cells) << c.fields.dump();
}

TEST_F(DominionRulesTest, PlaceSetsWithoutTheirOwnRowTakeTheUnionOfTheirPlaces) {
    // The sample rows: places 1 to 10 alone, "1,2" and "3,4".
    EXPECT_EQ(dm::overviewCellsOfPlaces(0b1), 0b1u);          // place 1: the left cell
    EXPECT_EQ(dm::overviewCellsOfPlaces(0b101), 0b1000001u);  // 1 and 3 have no row: cells 1 and 7
    EXPECT_EQ(dm::overviewCellsOfPlaces(0b11), 0b111u);       // "1,2" joins the cells between them
    EXPECT_EQ(dm::territoryRows({3, 1}).size(), 2u);
    ASSERT_EQ(dm::territoryRows({2, 1}).size(), 1u);
    EXPECT_EQ(dm::territoryRows({2, 1})[0]->at("castleLocationCombination"), "1,2");
    // The district view's cells of "1,3": place 1's corner and place 3's, nothing between.
    const auto cells = dm::gridCells(dm::territoryRows({1, 3}));
    EXPECT_TRUE(cells.count({0, 1}) && cells.count({3, 4}) && cells.count({9, 4}));
    EXPECT_FALSE(cells.count({5, 1}));

    // A table of its own: a later read of other rows builds the shape table again.
    table("castleLocation", json::array({{{"castleLocationCombination", "1"}, {"areaInterval8", "82,82"}},
                                         {{"castleLocationCombination", "3"}, {"areaInterval2", "28,28"}}}));
    EXPECT_EQ(dm::overviewCellsOfPlaces(0b101), 0b001000100u);
}

TEST_F(DominionRulesTest, CastlesStandByDistrictWithTheirPlaces) {
    const auto all = dm::castles();
    ASSERT_EQ(all.size(), 37u);
    for (const auto& c : all) {
        EXPECT_EQ(korvane::UtilTools::getPositionDistrictId(c.x, c.y), c.district) << c.id;
        EXPECT_GE(c.place, 1);
        EXPECT_LE(c.place, 10);
        EXPECT_GT(c.openLevel, 0);
    }
    struct Case {
        int district;
        std::vector<int> ids;
    };
    for (const auto& c : std::vector<Case>{{1, {1, 2, 3, 4}},
                                           {5, {17, 18, 19, 20, 33}},
                                           {7, {29, 30, 31, 32, 35}},
                                           {8, {25, 26, 27, 28, 36}},
                                           {9, {37}}}) {
        std::vector<int> ids;
        for (const auto& k : dm::castlesOfDistrict(c.district)) ids.push_back(k.id);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << c.district;
    }
    EXPECT_EQ(dm::districtName(6), "Border district 2");
}

TEST_F(DominionRulesTest, AFrameCountsOnlyTouchesInsideItsInnerDiamond) {
    const engine::Size f{810, 405};
    struct Case {
        engine::Vec2 at;
        bool in;
    };
    for (const auto& c : std::vector<Case>{{{405, 202}, true},
                                           {{10, 10}, false},    // lower-left corner
                                           {{800, 395}, false},  // upper-right corner
                                           {{5, 202}, true},     // just inside the left tip
                                           {{0, 202}, false},    // on the tip itself
                                           {{405, 404}, true},
                                           {{600, 380}, false}})
        EXPECT_EQ(dm::insideFrameDiamond(c.at, f), c.in) << c.at.x << "," << c.at.y;
}

TEST_F(DominionRulesTest, ADistrictTapNearACastleGoesToTheCastle) {
    // Castle 1 stands on (35, 165) in district 1; castle 5 on (435, 165) in district 2.
    struct Case {
        int district, x, y;
        bool castles;
        std::optional<dm::TapTarget> target;
    };
    for (const auto& c : std::vector<Case>{{1, 53, 183, true, dm::TapTarget{35, 165, 1}},
                                           {1, 17, 147, true, dm::TapTarget{35, 165, 1}},
                                           {1, 54, 165, true, dm::TapTarget{54, 165, 0}},
                                           {1, 35, 146, true, dm::TapTarget{35, 146, 0}},
                                           {1, 40, 160, false, dm::TapTarget{40, 160, 0}},
                                           {2, 453, 183, true, dm::TapTarget{435, 165, 5}},
                                           {2, 520, 20, true, dm::TapTarget{520, 20, 0}}}) {
        const auto at = dm::districtPoint(c.x, c.y, c.district) + engine::Vec2{0, 1};
        EXPECT_EQ(dm::districtTap(at, c.district, c.castles), c.target) << c.x << "," << c.y;
    }
    // The image's margin beyond the 200 x 200 tiles.
    EXPECT_EQ(dm::districtTap({20, 20}, 1, true), std::nullopt);
    EXPECT_EQ(dm::districtTap({1600, 790}, 1, false), std::nullopt);
}

TEST_F(DominionRulesTest, MarchLinesRunInTheDirectionOfTravelWithinTheDistrict) {
    using korvane::mdl::TroopStatus::OnWay2Target;
    using korvane::mdl::TroopStatus::OnWayBackBase;
    // Home: a march back from castle 1 starts at the castle.
    const auto back = march(100, 100, 35, 165, OnWayBackBase, kCid, 1);
    ASSERT_TRUE(dm::drawnIn(back, 1));
    const auto plan = dm::planLine(back, 1, kCid, kOwnLegion);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->dots.front(), dm::districtPoint(35, 165, 1));
    EXPECT_EQ(plan->frame, "lineCellOnMapG.png");
    EXPECT_GT(plan->dots.back().x, plan->dots.front().x);  // towards the base, to the right

    // From a base of this district to a castle of district 2: drawn up to the district's edge.
    const auto out = march(100, 100, 435, 165, OnWay2Target, 77, 2, kOwnLegion);
    ASSERT_TRUE(dm::drawnIn(out, 1));
    const auto edge = dm::planLine(out, 1, kCid, kOwnLegion);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->frame, "lineCellOnMapY.png");
    for (const auto& p : edge->dots) EXPECT_TRUE(dm::insideDistrictDiamond(p));
    EXPECT_LT(edge->dots.size(),
              static_cast<std::size_t>(dm::districtPoint(100, 100, 1).distance(dm::districtPoint(435, 165, 1)) / 20));

    struct Case {
        korvane::proto::TroopLineProto line;
        int district;
        bool drawn;
        const char* frame;
    };
    for (const auto& c : std::vector<Case>{
             {march(300, 100, 435, 435, OnWay2Target, 9, 3), 1, false, ""},  // between districts 5 and 4
             {march(100, 100, 120, 120, OnWay2Target, 9, 4), 1, false, ""},  // not to a castle
             {march(100, 100, 35, 165, 2, 9, 5), 1, false, ""},              // collecting
             {march(300, 100, 35, 165, OnWay2Target, 0, 6), 1, true, "lineCellOnMapB.png"},
             {march(300, 100, 35, 165, OnWay2Target, 9, 7, 40), 1, true, "lineCellOnMapR.png"},
             {march(300, 100, 35, 165, OnWay2Target, 9, 7, 40), 5, true, "lineCellOnMapR.png"},
         }) {
        EXPECT_EQ(dm::drawnIn(c.line, c.district), c.drawn) << c.line.ShortDebugString();
        if (c.drawn) {
            EXPECT_EQ(dm::planLine(c.line, c.district, kCid, kOwnLegion)->frame, c.frame);
        }
    }
    // Marches of one millisecond keep keys of their own.
    EXPECT_NE(dm::lineKey(march(100, 100, 35, 165, OnWay2Target, 9, 8), 1),
              dm::lineKey(march(110, 100, 35, 165, OnWay2Target, 9, 8), 1));
}

TEST_F(DominionRulesTest, DotsFlowOnAndTheLastReturnsToTheStart) {
    const auto plan = dm::planLine(march(100, 100, 35, 165, korvane::mdl::TroopStatus::OnWay2Target, 9, 1), 1, 0, 0);
    ASSERT_TRUE(plan);
    auto dots = plan->dots;
    const std::size_t n = dots.size();
    ASSERT_GT(n, 2u);
    // Each frame every dot moves one unit; once the last has passed one spacing beyond its place, it starts
    // again at the start: the line keeps its dots 20 units apart.
    int wrapped = -1;
    for (int frame = 1; frame <= 25 && wrapped < 0; ++frame) {
        const float before = dots.front().distance(plan->start);
        dm::advanceDots(dots, *plan);
        if (dots.front().distance(plan->start) < before) wrapped = frame;
    }
    EXPECT_GE(wrapped, 20);
    EXPECT_LE(wrapped, 22);
    EXPECT_EQ(dots.size(), n);
    EXPECT_NEAR(dots.front().distance(plan->start), 1, 0.01);
    EXPECT_NEAR(dots[1].distance(dots[0]), 20, 1.01);
}

TEST_F(DominionRulesTest, ColoursByTheRule) {
    constexpr int c1 = 16580352, c2 = 16739328, c3 = 16748945, c4 = 14942463, c5 = 46335, c6 = 13158933;
    struct Case {
        const char* what;
        std::optional<std::vector<int>> holders;
        std::map<int, int> stored, colours;
    };
    for (const auto& c : std::vector<Case>{
             {"the own legion always has the last colour",
              std::vector<int>{12, 7},
              {{12, c1}, {7, c2}},
              {{12, dm::kOwnColour}, {7, c2}}},
             {"a legion left, stored with the own colour, takes the first free",
              std::vector<int>{40},
              {{40, dm::kOwnColour}},
              {{40, c1}}},
             {"a stored colour stays; new legions take the free ones in order",
              std::vector<int>{1, 2, 3, 4, 5, 31},
              {{31, c5}},
              {{1, c1}, {2, c2}, {3, c3}, {4, c4}, {5, c6}, {31, c5}}},
             {"the lower castle takes the earlier colour", std::vector<int>{0, 9, 0, 8}, {}, {{9, c1}, {8, c2}}},
             {"a colour stored for two legions goes to the first only",
              std::vector<int>{7, 31},
              {{7, c4}, {31, c4}},
              {{7, c4}, {31, c1}}},
             {"no own legion, no own colour", std::vector<int>{7, 7, 31}, {}, {{7, c1}, {31, c2}}},
             {"no holders yet", std::nullopt, {{7, c1}}, {}},
             {"all unheld", std::vector<int>(37, 0), {{7, c1}}, {}},
         })
        EXPECT_EQ(dm::assignColours(c.holders, std::string(c.what).find("no own") == 0 ? 0 : 12, c.stored), c.colours)
            << c.what;
    // Every castle a legion of its own: none runs out of colours, none but the own takes the last.
    std::vector<int> many(37);
    for (int i = 0; i < 37; ++i) many[static_cast<std::size_t>(i)] = 100 + i;
    many[20] = 12;
    const auto colours = dm::assignColours(many, 12, {});
    EXPECT_EQ(colours.size(), 37u);
    for (const auto& [guild, colour] : colours) EXPECT_EQ(colour == dm::kOwnColour, guild == 12) << guild;

    EXPECT_EQ(dm::writeColours({{12, c1}, {345, dm::kOwnColour}}), R"({"12":16580352,"345":458496})");
    EXPECT_EQ(dm::writeColours({}), "{}");
    EXPECT_EQ(dm::readColours(R"({"12":16580352,"345":458496})"), (std::map<int, int>{{12, c1}, {345, 458496}}));
    for (const char* bad : {"", "[1,2]", "{", "12", R"({"x":5})"}) EXPECT_TRUE(dm::readColours(bad).empty()) << bad;
    EXPECT_EQ(dm::colourOf(458496), (engine::Color3B{6, 255, 0}));
}

TEST_F(DominionRulesTest, MoveBaseOffersByDistrict) {
    table("playerReviveConfig", json::array({{{"scatterAreaID", "1,2,3,4"}}, {{"scatterAreaID", "5,6,7,8"}}}));
    // Level 2 has its row; level 70 and beyond take row 70, which this table lacks.
    struct Case {
        int level, district;
        std::optional<int> text;
    };
    for (const auto& c : std::vector<Case>{{2, 2, 9926},
                                           {2, 9, 9927},
                                           {2, 6, std::nullopt},
                                           {1, 3, std::nullopt},
                                           {1, 9, 9927},
                                           {75, 9, std::nullopt}})
        EXPECT_EQ(dm::moveBaseText(c.level, c.district), c.text) << c.level << " " << c.district;

    korvane::CharInfoProto info;
    EXPECT_EQ(dm::moveOffer(info, 3), dm::MoveOffer::None);
    info.set_movetoken(korvane::mdl::FreeMoveBaseStatus::Accessible);
    EXPECT_EQ(dm::moveOffer(info, 0), dm::MoveOffer::Free);
    info.set_movetoken(korvane::mdl::FreeMoveBaseStatus::Usedup);
    EXPECT_EQ(dm::moveOffer(info, 1), dm::MoveOffer::UseItem);
    EXPECT_EQ(dm::moveOffer(info, 0), dm::MoveOffer::BuyItem);
    EXPECT_FALSE(dm::troopsOut(info));
    info.mutable_movingtroopsqueue();
    EXPECT_FALSE(dm::troopsOut(info));
    info.mutable_movingtroopsqueue()->add_movingtroops();
    EXPECT_TRUE(dm::troopsOut(info));
}

}  // namespace
