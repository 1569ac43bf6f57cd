// The dominion map through the screen registry: it opens in the own base's district, the overview's
// territory in the holders' colours (stored per account), the frames' touches, taps that centre the world
// map, the march lines and castle stages from the server's answers, and the move-base offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/platform/UserDefault.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/guide/GuideManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Enums.h"
#include "tests/src/features/dominion/DominionFixture.h"

namespace {

namespace dm = korvane::dominion;
using dominiontest::DominionTest;
using dominiontest::WorldProbe;
using korvane::LayerManager;
using korvane::TT;
using korvane::mdl::TroopStatus::OnWay2Target;
using korvane::mdl::TroopStatus::OnWayBackBase;
using nlohmann::json;

using DominionWarTest = DominionTest;

std::vector<int> shownCells(const korvane::DominionWar& map, int district) {
    std::vector<int> out;
    for (int n = 1; n <= 9; ++n)
        if (map.overviewCell(district, n)->isVisible()) out.push_back(n);
    return out;
}

TEST_F(DominionWarTest, OpensInTheOwnDistrictAndAsksForMarchesAndStages) {
    holders({});
    auto map = open();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->currentDistrict(), 1);
    EXPECT_EQ(map->child<engine::ui::Text>("labTitle")->getString(), "Corner district 1");
    EXPECT_TRUE(map->child("buttonBack")->isVisible());
    EXPECT_FALSE(map->child("btnDominionHide")->isVisible());
    EXPECT_EQ(bodies(svr::C2S_GET_EMPIRE_TROOPS_ON_MAP).size(), 1u);
    std::set<std::pair<int, int>> asked;
    for (const auto& b : bodies(svr::C2S_MAP_GET_NODE_FULL_INFO)) {
        korvane::proto::IntValuesProto v;
        v.ParseFromString(b);
        asked.emplace(v.values(0), v.values(1));
    }
    EXPECT_EQ(asked, (std::set<std::pair<int, int>>{{35, 165}, {165, 165}, {40, 40}, {165, 35}}));

    // A broadcast of changed castles asks again; in the overview only for the marches.
    sent.clear();
    feed(svr::S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS, korvane::proto::IntValuesProto());
    EXPECT_EQ(bodies(svr::C2S_GET_EMPIRE_TROOPS_ON_MAP).size(), 1u);
    EXPECT_EQ(bodies(svr::C2S_MAP_GET_NODE_FULL_INFO).size(), 4u);
    map->gotoNineDistrict();
    EXPECT_EQ(map->child<engine::ui::Text>("labTitle")->getString(), TT(korvane::txt::dominion::DominionMap).text());
    EXPECT_FALSE(map->child("scroll2")->isVisible());
    sent.clear();
    feed(svr::S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS, korvane::proto::IntValuesProto());
    EXPECT_EQ(bodies(svr::C2S_GET_EMPIRE_TROOPS_ON_MAP).size(), 1u);
    EXPECT_TRUE(bodies(svr::C2S_MAP_GET_NODE_FULL_INFO).empty());
}

TEST_F(DominionWarTest, HeldDistrictsShowTheirTerritoryInTheHoldersColours) {
    // Legion 7 holds places 1 and 3 of district 1 (no row of their own), legion 31 places 1 and 2 of
    // district 2 (a row of their own), the own legion the middle castle of district 5.
    holders({{1, 7}, {3, 7}, {5, 31}, {6, 31}, {33, kOwnLegion}});
    engine::UserDefault::instance().setStringForKey(korvane::_KK("guild2Color"), R"({"31":46335,"12":16580352})");
    auto map = open();
    EXPECT_EQ(map->colours(), (std::map<int, int>{{7, 16580352}, {31, 46335}, {12, dm::kOwnColour}}));
    EXPECT_EQ(engine::UserDefault::instance().getStringForKey(korvane::_KK("guild2Color")),
              R"({"12":458496,"31":46335,"7":16580352})");
    EXPECT_EQ(shownCells(*map, 1), (std::vector<int>{1, 7}));
    EXPECT_EQ(shownCells(*map, 2), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(shownCells(*map, 5), (std::vector<int>{5}));
    EXPECT_TRUE(shownCells(*map, 9).empty());
    EXPECT_EQ(map->overviewCell(2, 2)->getColor(), dm::colourOf(46335));
    EXPECT_EQ(map->overviewCell(5, 5)->getColor(), dm::colourOf(dm::kOwnColour));
    EXPECT_EQ(map->occupiedStatus().at(7).at(1), (std::vector<int>{1, 3}));
    // The own legion's castle label is green, another legion's dark red; titles only on held castles.
    auto label = [&](int castle) {
        return std::dynamic_pointer_cast<engine::ui::Text>(map->castleMark(castle)->getChildren().front())
            ->getTextColor();
    };
    EXPECT_EQ(label(33), (engine::Color4B{40, 229, 40, 255}));
    EXPECT_EQ(label(1), (engine::Color4B{158, 0, 0, 255}));
    EXPECT_NE(map->castleMark(1)->getChildByName("title"), nullptr);
    EXPECT_EQ(map->castleMark(2)->getChildByName("title"), nullptr);

    // Hiding the territory hides its cells; hiding the frames leaves cells and marks alone.
    map->gotoNineDistrict();
    map->toggleFrames();
    EXPECT_EQ(map->frame(1)->getOpacity(), 0);
    EXPECT_TRUE(map->overviewCell(1, 1)->isVisible());
    EXPECT_TRUE(map->castleMark(1)->isVisible());
    map->toggleTerritory();
    EXPECT_TRUE(shownCells(*map, 2).empty());
    map->toggleTerritory();
    EXPECT_EQ(shownCells(*map, 2), (std::vector<int>{1, 2, 3}));

    // The district view: legion 7's grid cells of places 1 and 3 in its colour, outlined as one area.
    map->showDistrict(1);
    EXPECT_TRUE(map->gridCell(1)->isVisible());
    EXPECT_TRUE(map->gridCell(94)->isVisible());
    EXPECT_FALSE(map->gridCell(55)->isVisible());
    EXPECT_EQ(map->gridCell(12)->getColor(), dm::colourOf(16580352));
    EXPECT_TRUE(map->outline(12).empty());  // inside the area
    EXPECT_EQ(map->outline(1).size(), 2u);  // the corner: two open sides
    auto stageLabel = [&](int castle) {
        return std::dynamic_pointer_cast<engine::ui::Text>(map->castleSymbol(castle)->getChildren()[0])->getTextColor();
    };
    EXPECT_EQ(stageLabel(1), (engine::Color4B{252, 255, 0, 255}));
    EXPECT_EQ(stageLabel(2), (engine::Color4B{255, 255, 255, 255}));
    // The held castle's title: the legion icon stands 5 units left of the name box (the overview's touches it).
    auto iconGap = [](const engine::NodePtr& title) {
        const auto& parts = title->getChildren();
        const auto& box = parts[0];
        const auto& icon = parts[2];
        return (box->getPosition().x - box->getContentSize().width / 2) - icon->getPosition().x;
    };
    ASSERT_NE(map->castleSymbol(1)->getChildByName("title"), nullptr);
    EXPECT_FLOAT_EQ(iconGap(map->castleSymbol(1)->getChildByName("title")), 5.0f);
    map->gotoNineDistrict();
    EXPECT_FLOAT_EQ(iconGap(map->castleMark(1)->getChildByName("title")), 0.0f);
}

TEST_F(DominionWarTest, ABadStoredColourTextCountsAsNoneAndIsReplaced) {
    holders({});
    engine::UserDefault::instance().setStringForKey(korvane::_KK("guild2Color"), "not json");
    open();
    EXPECT_EQ(engine::UserDefault::instance().getStringForKey(korvane::_KK("guild2Color")), "{}");
}

TEST_F(DominionWarTest, AFrameOpensItsDistrictOnlyForATapInsideItsDiamond) {
    holders({});
    auto map = open();
    map->gotoNineDistrict();
    const auto* d4 = dm::district(4);
    ASSERT_EQ(map->frame(1)->getContentSize(), (engine::Size{810, 405}));
    // A touch in the frame's corner, outside its diamond, does nothing.
    map->frameTouchBegan(4, {10, 10});
    EXPECT_EQ(map->frame(4)->getColor(), d4->tint);
    map->frameTouchEnded(4, {10, 10});
    EXPECT_EQ(map->currentDistrict(), 0);
    // Inside, ended 21 units away: not opened, the tint back.
    map->frameTouchBegan(4, {405, 200});
    EXPECT_EQ(map->frame(4)->getColor(), dm::kPressedTint);
    map->frameTouchEnded(4, {426, 200});
    EXPECT_EQ(map->currentDistrict(), 0);
    EXPECT_EQ(map->frame(4)->getColor(), d4->tint);
    // Within 20 units: the district opens and the frame keeps its tap colour in the overview.
    map->frameTouchBegan(4, {405, 200});
    map->frameTouchEnded(4, {425, 180});
    EXPECT_EQ(map->currentDistrict(), 4);
    map->gotoNineDistrict();
    EXPECT_EQ(map->frame(4)->getColor(), d4->tapTint);
    // A cancelled touch gives the ring's tint back.
    map->frameTouchBegan(4, {405, 200});
    map->frameTouchCancelled(4);
    EXPECT_EQ(map->frame(4)->getColor(), d4->tint);
}

TEST_F(DominionWarTest, TapsCentreTheWorldMapAndCloseEveryScreen) {
    holders({});
    struct Case {
        const char* what;
        int x, y;
        bool hideCastles;
        std::vector<std::pair<int, int>> tiles;
    };
    for (const auto& c : std::vector<Case>{{"18 tiles off castle 1", 53, 183, false, {{35, 165}}},
                                           {"19 tiles off", 54, 183, false, {{54, 183}}},
                                           {"castles hidden", 40, 160, true, {{40, 160}}}}) {
        WorldProbe::tiles().clear();
        auto map = open();
        if (c.hideCastles) {
            map->toggleCastles();
            EXPECT_FALSE(map->castlesShown());
            EXPECT_FALSE(map->castleSymbol(1)->isVisible());
        }
        map->tapDistrict(dm::districtPoint(c.x, c.y, 1) + engine::Vec2{0, 1});
        EXPECT_EQ(WorldProbe::tiles(), c.tiles) << c.what;
        EXPECT_EQ(LayerManager::live("DominionWar"), nullptr) << c.what;
    }
    // The margin outside the district's tiles: nothing happens.
    WorldProbe::tiles().clear();
    auto map = open();
    map->tapDistrict({20, 20});
    EXPECT_TRUE(WorldProbe::tiles().empty());
    EXPECT_NE(LayerManager::live("DominionWar"), nullptr);
    map->tapCastle(2);
    EXPECT_EQ(WorldProbe::tiles(), (std::vector<std::pair<int, int>>{{165, 165}}));
}

TEST_F(DominionWarTest, MarchLinesOfTheDistrictFromTheServersAnswer) {
    holders({});
    auto map = open();
    const auto home = march(100, 100, 35, 165, OnWayBackBase, kCid, 1000);
    const auto elsewhere = march(300, 100, 435, 435, OnWay2Target, 9, 1000);  // districts 5 to 4
    const auto twinA = march(120, 90, 165, 35, OnWay2Target, 9, 2000);
    const auto twinB = march(130, 90, 165, 35, OnWay2Target, 10, 2000);             // the same millisecond
    const auto out = march(100, 100, 435, 165, OnWay2Target, 9, 3000, kOwnLegion);  // to district 2
    marches({home, elsewhere, twinA, twinB, out});
    ASSERT_EQ(map->lines().size(), 4u);
    const auto& back = map->lines().at(dm::lineKey(home, 1));
    EXPECT_EQ(back.at.front(), dm::districtPoint(35, 165, 1));  // a march home runs from the castle
    EXPECT_FALSE(map->lines().count(dm::lineKey(elsewhere, 1)));
    EXPECT_TRUE(map->lines().count(dm::lineKey(twinA, 1)));
    EXPECT_TRUE(map->lines().count(dm::lineKey(twinB, 1)));

    // The dots flow one unit a frame.
    const auto first = back.dots.front()->getPosition();
    step(1.0f / 60);
    EXPECT_NEAR(back.dots.front()->getPosition().distance(first), 1, 0.01);

    // A later answer without a march removes its line and keeps the others as they were.
    const auto* keptDot = map->lines().at(dm::lineKey(out, 1)).dots.front().get();
    marches({home, out});
    EXPECT_EQ(map->lines().size(), 2u);
    EXPECT_EQ(map->lines().at(dm::lineKey(out, 1)).dots.front().get(), keptDot);
    // Entering the same district again keeps the lines; another one draws the last data in its own place.
    map->showDistrict(1);
    EXPECT_EQ(map->lines().at(dm::lineKey(out, 1)).dots.front().get(), keptDot);
    map->showDistrict(2);
    ASSERT_EQ(map->lines().size(), 1u);
    EXPECT_TRUE(map->lines().count(dm::lineKey(out, 2)));
    map->gotoNineDistrict();
    marches({home, out});
    EXPECT_TRUE(map->lines().empty());
}

TEST_F(DominionWarTest, CastleStagesFromNodeDetails) {
    holders({});
    auto map = open();
    auto detail = [](int castle, int x, int y, std::optional<int> stage) {
        korvane::proto::MapNodeDetailProto d;
        d.set_castleid(castle);
        d.set_x(x);
        d.set_y(y);
        if (stage) d.mutable_specialnodeinfo()->set_attackstage(*stage);
        feed(svr::S2C_MAP_GET_NODE_FULL_INFO, d);
    };
    detail(1, 35, 165, 3);
    EXPECT_EQ(map->stageText(1), TT(korvane::txt::dominion::AttackStage).text() + "[3]");
    detail(2, 165, 165, std::nullopt);  // no special information: unchanged
    EXPECT_EQ(map->stageText(2), "");
    detail(5, 435, 165, 4);  // a castle of another district
    EXPECT_EQ(map->stageText(1), TT(korvane::txt::dominion::AttackStage).text() + "[3]");
    map->showDistrict(9);
    detail(37, 300, 300, 6);
    EXPECT_EQ(map->stageText(37), "");
}

TEST_F(DominionWarTest, TheMoveBaseOfferRunsOnceAndRefusesMovesWithTroopsOut) {
    table("playerReviveConfig", json::array({{{"scatterAreaID", "5,6,7,8"}}}));
    holders({});
    me().set_lv(1);
    me().set_basex(500);  // district 2: below the suited districts
    me().set_basey(50);
    struct Case {
        const char* what;
        int moveToken;  // -1: none in the record
        int items;
        bool troopOut;
        int sent;  // request id, 0 for none
        int notice;
    };
    for (const auto& c : std::vector<Case>{
             {"a free move sends even with troops out", 1, 0, true, svr::C2S_USE_MOVE_BASE_TOKEN, 0},
             {"the item is used", 2, 1, false, svr::C2S_USE_ITEM, 0},
             {"the item with troops out", 2, 1, true, 0, 9931},
             {"the item bought", 2, 0, false, svr::C2S_BUY_AND_USE_ITEM, 0},
             {"buying with troops out", 2, 0, true, 0, 9931},
             {"no move token: the box only closes", -1, 0, false, 0, 0},
         }) {
        if (c.moveToken < 0) me().clear_movetoken();
        else me().set_movetoken(c.moveToken);
        me().clear_items();
        if (c.items) {
            auto* item = me().mutable_items()->add_items();
            item->set_id(dm::kMoveItem);
            item->set_num(c.items);
        }
        me().clear_movingtroopsqueue();
        if (c.troopOut) me().mutable_movingtroopsqueue()->add_movingtroops();
        korvane::Global._showMoveBaseTip = true;
        sent.clear();
        const std::size_t notices = noticeCount();
        auto map = open();
        EXPECT_FALSE(korvane::Global._showMoveBaseTip) << c.what;
        auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
        ASSERT_NE(box, nullptr) << c.what;
        EXPECT_EQ(box->text(), TT(korvane::txt::dominion::BaseStandsInDistrict).text()) << c.what;
        EXPECT_EQ(box->btnQuit->getTitleText(), TT(korvane::txt::dominion::Later).text());
        box->confirm();
        advance(0.05f);
        for (int id : {svr::C2S_USE_MOVE_BASE_TOKEN, svr::C2S_USE_ITEM, svr::C2S_BUY_AND_USE_ITEM})
            EXPECT_EQ(bodies(id).size(), id == c.sent ? 1u : 0u) << c.what << " " << id;
        if (c.notice) {
            EXPECT_TRUE(noticed(TT(c.notice).text())) << c.what;
        } else {
            EXPECT_EQ(noticeCount(), notices) << c.what;
        }
        if (c.sent == svr::C2S_BUY_AND_USE_ITEM) {
            const auto v = last<korvane::proto::LongValuesProto>(svr::C2S_BUY_AND_USE_ITEM);
            EXPECT_EQ(std::vector<std::int64_t>(v.values().begin(), v.values().end()),
                      (std::vector<std::int64_t>{406, 9102, 1}));
        }
        LayerManager::removeLayer("DominionWar");
        advance(0.05f);
    }
    // The check ran at the first opening only.
    open();
    EXPECT_EQ(LayerManager::getModal("Popup11"), nullptr);
}

// A running guide keeps the move-base offer back; it comes at the next opening without one.
TEST_F(DominionWarTest, TheMoveBaseOfferWaitsWhileAGuideRuns) {
    table("playerReviveConfig", json::array({{{"scatterAreaID", "5,6,7,8"}}}));
    holders({});
    me().set_lv(1);
    me().set_basex(500);  // district 2: below the suited districts
    me().set_basey(50);
    me().set_movetoken(1);
    korvane::guideManager() = korvane::GuideManager::create(1);
    korvane::guideManager()->setStatus(korvane::GuideManager::kBusy);
    korvane::Global._showMoveBaseTip = true;
    open();
    EXPECT_EQ(LayerManager::getModal("Popup11"), nullptr);
    LayerManager::removeLayer("DominionWar");
    advance(0.05f);

    korvane::guideManager()->setStatus(korvane::GuideManager::kIdle);
    korvane::Global._showMoveBaseTip = true;
    open();
    EXPECT_NE(LayerManager::getModal("Popup11"), nullptr);
    korvane::guideManager().reset();
}

// The legion record: its leader and members with their bases (none for a record without x and y).
struct Member {
    int id, x, y;
    bool placed = true;
};
void legion(int leader, const std::vector<Member>& members, int guild = 12) {
    korvane::proto::GuildFullInfoProto full;
    full.set_guildid(guild);
    full.set_ownerhumanid(leader);
    for (const Member& m : members) {
        auto* r = full.mutable_detail()->add_members();
        r->set_playerid(m.id);
        if (m.placed) {
            r->set_x(m.x);
            r->set_y(m.y);
        }
    }
    korvane::Player::instance().guildInfo.onGetGuildFullInfo(&full);
}

std::string picture(const engine::NodePtr& node) {
    auto sprite = std::dynamic_pointer_cast<engine::Sprite>(node);
    if (!sprite) return "";
    if (sprite->isPlaceholder()) return sprite->getPlaceholderName();
    for (const char* name : {"bubble_green.png", "bubble_yellow.png"})
        if (sprite->getSpriteFrame() == engine::SpriteFrameCache::instance().getSpriteFrameByName(name)) return name;
    return "?";
}

// A bubble as the tests compare it: where it stands, its picture and scale.
struct Bubble {
    engine::Vec2 at;
    std::string picture;
    float scale;
    bool operator==(const Bubble& o) const {
        return at.distance(o.at) < 0.01f && picture == o.picture && std::abs(scale - o.scale) < 1e-4f;
    }
    friend std::ostream& operator<<(std::ostream& os, const Bubble& b) {
        return os << "(" << b.at.x << ", " << b.at.y << ") " << b.picture << " x" << b.scale;
    }
};
std::vector<Bubble> bubbles(const std::vector<engine::NodePtr>& nodes) {
    std::vector<Bubble> out;
    for (const auto& n : nodes) out.push_back({n->getPosition(), picture(n), n->getScaleX()});
    return out;
}
// The bubbles in the order their parent draws them, back to front.
std::vector<Bubble> drawnOrder(const std::vector<engine::NodePtr>& nodes) {
    if (nodes.empty()) return {};
    std::vector<engine::NodePtr> drawn;
    auto* parent = nodes.front()->getParent();
    for (const auto& child : parent->getChildren())
        if (std::find(nodes.begin(), nodes.end(), child) != nodes.end()) drawn.push_back(child);
    return bubbles(drawn);
}

TEST_F(DominionWarTest, TheBasesOfTheLegionsMembersStandOnBothViews) {
    holders({});
    constexpr int kLeader = 1001;
    const std::vector<Member> members = {
        {kLeader, 60, 150},
        {chattest::ChatTest::kCid, 10, 10},  // behind the player's own record: its base is (100, 100)
        {1003, 150, 20},
        {1004, 120, 180},
        {1005, 500, 50},  // district 2
        {1006, 0, 0, false},
    };
    legion(kLeader, members);
    auto map = open();
    ASSERT_EQ(map->currentDistrict(), 1);
    const auto ov = [](int x, int y, float scale, const char* pic = "bubble_yellow.png") {
        return Bubble{dm::overviewPoint(x, y), pic, scale};
    };
    const auto at1 = [](int x, int y, float scale, const char* pic = "bubble_yellow.png") {
        return Bubble{dm::districtPoint(x, y, 1), pic, scale};
    };
    // The district view: the members whose base lies in district 1, the leader larger, by falling y.
    const std::vector<Bubble> district1 = {at1(120, 180, 0.3f), at1(60, 150, 0.4f),
                                           at1(100, 100, 0.3f, "bubble_green.png"), at1(150, 20, 0.3f)};
    EXPECT_EQ(bubbles(map->districtBubbles()), district1);
    EXPECT_EQ(drawnOrder(map->districtBubbles()), district1);
    // The overview: the own base, the leader's and the other members' small ones by falling y, hidden
    // while a district is shown.
    EXPECT_EQ(map->ownBubble()->getPosition(), dm::overviewPoint(100, 100));
    ASSERT_TRUE(map->leaderBubble()->isVisible());
    EXPECT_EQ(bubbles({map->leaderBubble()}), (std::vector<Bubble>{ov(60, 150, 0.3f)}));
    const std::vector<Bubble> small = {ov(500, 50, 0.15f), ov(120, 180, 0.15f), ov(150, 20, 0.15f)};
    EXPECT_EQ(bubbles(map->memberBubbles()), small);
    EXPECT_EQ(drawnOrder(map->memberBubbles()), small);
    for (const auto& b : map->memberBubbles()) EXPECT_FALSE(b->isVisible());
    map->gotoNineDistrict();
    EXPECT_TRUE(map->districtBubbles().empty());
    for (const auto& b : map->memberBubbles()) EXPECT_TRUE(b->isVisible());

    // A member moving into district 2 shows there; a base move places the overview's bubbles again.
    map->showDistrict(2);
    EXPECT_EQ(bubbles(map->districtBubbles()),
              (std::vector<Bubble>{{dm::districtPoint(500, 50, 2), "bubble_yellow.png", 0.3f}}));
    korvane::proto::GuildMemberProto moved;
    moved.set_playerid(1004);
    moved.set_x(450);
    moved.set_y(150);
    feed(svr::S2C_GUILD_MEMBER, moved);
    EXPECT_EQ(bubbles(map->districtBubbles()),
              (std::vector<Bubble>{{dm::districtPoint(450, 150, 2), "bubble_yellow.png", 0.3f},
                                   {dm::districtPoint(500, 50, 2), "bubble_yellow.png", 0.3f}}));
    korvane::proto::IntValuesProto to;
    to.add_values(300);
    to.add_values(320);
    feed(svr::S2C_PLAYER_BASE_MOVED, to);
    EXPECT_EQ(map->ownBubble()->getPosition(), dm::overviewPoint(300, 320));
    EXPECT_EQ(bubbles(map->memberBubbles()),
              (std::vector<Bubble>{ov(450, 150, 0.15f), ov(500, 50, 0.15f), ov(150, 20, 0.15f)}));
    // The bubbles made before are gone.
    const auto& overview = map->memberBubbles().front()->getParent()->getChildren();
    EXPECT_EQ(std::count_if(overview.begin(), overview.end(), [](const auto& n) { return n->getScaleX() == 0.15f; }),
              3);
}

TEST_F(DominionWarTest, TheLeadersBubbleAndAPlayerOutsideALegion) {
    struct Case {
        const char* what;
        int guild;                     // the player's legion, 0 for none
        int leader;                    // ownerHumanId; 0: no legion record
        bool left;                     // the player left the legion: its record emptied
        std::vector<Bubble> district;  // district 1's bubbles
    };
    const auto at1 = [](int x, int y, float scale, const char* pic) {
        return Bubble{dm::districtPoint(x, y, 1), pic, scale};
    };
    const std::vector<Case> cases = {
        {"the leader's record is not among the members",
         kOwnLegion,
         999,
         false,
         {at1(120, 180, 0.3f, "bubble_yellow.png"), at1(100, 100, 0.3f, "bubble_green.png")}},
        {"the player leads",
         kOwnLegion,
         chattest::ChatTest::kCid,
         false,
         {at1(120, 180, 0.3f, "bubble_yellow.png"), at1(100, 100, 0.4f, "bubble_green.png")}},
        {"not in a legion: the own base only", 0, 0, false, {at1(100, 100, 0.3f, "bubble_green.png")}},
        {"left the legion", 0, 1004, true, {at1(100, 100, 0.3f, "bubble_green.png")}},
    };
    holders({});
    for (const Case& c : cases) {
        me().set_guildid(c.guild);
        korvane::Player::instance().guildInfo.fullInfo() = nullptr;
        if (c.leader) legion(c.leader, {{chattest::ChatTest::kCid, 0, 0}, {1004, 120, 180}});
        if (c.left) korvane::Player::instance().guildInfo.onLeftGuild();
        auto map = open();
        ASSERT_EQ(map->currentDistrict(), 1) << c.what;
        EXPECT_FALSE(map->leaderBubble()->isVisible()) << c.what;
        EXPECT_EQ(bubbles(map->districtBubbles()), c.district) << c.what;
        LayerManager::removeLayer("DominionWar");
        advance(0.05f);
    }
}

TEST_F(DominionWarTest, TheAnimationModeOnlyPlaysTheTour) {
    holders({{1, 7}});
    const std::string stored = R"({"5":46335})";
    engine::UserDefault::instance().setStringForKey(korvane::_KK("guild2Color"), stored);
    korvane::Global._showMoveBaseTip = true;
    auto map = open(engine::Value(true));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->animationMode());
    EXPECT_EQ(map->currentDistrict(), 0);
    EXPECT_FALSE(map->child("btnClose")->isVisible());
    EXPECT_FALSE(map->child("scroll2")->isVisible());
    EXPECT_TRUE(map->colours().empty());
    EXPECT_TRUE(korvane::Global._showMoveBaseTip);
    EXPECT_EQ(engine::UserDefault::instance().getStringForKey(korvane::_KK("guild2Color")), stored);
    EXPECT_TRUE(bodies(svr::C2S_GET_EMPIRE_TROOPS_ON_MAP).empty());
    EXPECT_FALSE(map->overviewCell(1, 1)->isVisible());
    EXPECT_EQ(map->runGuideAnimation108(), 10);
    advance(9.7f);
    EXPECT_EQ(map->castleMark(37)->getColor(), (engine::Color3B{180, 50, 50}));
    EXPECT_TRUE(map->overviewCell(3, 9)->isVisible());
    EXPECT_EQ(map->overviewCell(3, 9)->getOpacity(), 180);
    map->tapDistrict(dm::districtPoint(35, 165, 1));
    EXPECT_TRUE(WorldProbe::tiles().empty());
}

}  // namespace
