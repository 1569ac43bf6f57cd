// The world map after a device login against the test server, reached by the display's scene button (base to
// outside, outside to world): the area around the base drawn with the player's own base on its tile, another
// player's card on a tap, the castles of each kind drawn with their own pictures, and headless pictures of the
// map; no picture or frame the map asks for is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideSteps.h"
#include "src/features/guide/GuideView.h"
#include "src/core/app/HttpHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/world_map/WorldCards.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"

namespace {

using korvane::LayerManager;

class WorldViewE2ETest : public e2etest::DeviceLoginTest {
protected:
    static std::string passport() { return korvane::UtilTools::userid; }
};

TEST_F(WorldViewE2ETest, TheWorldSceneShowsTheBaseOnItsTileAndOpensCards) {
    const e2etest::MissingArt missing;
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    ASSERT_TRUE(tapDisplayButton("btnBase"));
    ASSERT_TRUE(tapDisplayButton("btnOutSide"));
    if (auto* scene = engine::Director::instance().getRunningScene()) scene->removeChildByName("guideNode");
    auto gw = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(gw, nullptr);
    auto world = gw->worldLayer;
    ASSERT_TRUE(world->isVisible());
    ASSERT_TRUE(world->tracksTouch());
    const auto& info = *korvane::Player::instance().charInfo;
    const int bx = info.basex(), by = info.basey();
    ASSERT_TRUE(frames([&] {
        const auto* c = world->cell(bx, by);
        return c && c->rootNode && world->queuedNodes() == 0;
    }));
    const auto* own = world->cell(bx, by);
    EXPECT_EQ(own->type, korvane::mdl::MapNodeType::PlayerBase);
    const auto at = korvane::WorldMapBackground::tileToScreen(bx, by);
    EXPECT_FLOAT_EQ(own->rootNode->getPosition().x, static_cast<float>(at.x));
    EXPECT_FLOAT_EQ(own->rootNode->getPosition().y, static_cast<float>(at.y));
    EXPECT_EQ(own->rootNode->getParent(), world->mapBackground.get());
    EXPECT_GE(world->cellCount(), 8u);  // the other bases, the mines and the NPC city around it
    seconds(1.0f);
    // The march that has just left the base (the scenario's troop 5001): its plane, and so its name plate, fly
    // clear of the base's picture from the start.
    {
        ASSERT_TRUE(frames([&] { return world->linePainter->line(5001) != nullptr; }));
        auto screenBox = [](const engine::Node& n) {
            const auto s = n.getContentSize();
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (const engine::Vec2 corner : {engine::Vec2{0, 0}, {s.width, 0}, {0, s.height}, {s.width, s.height}}) {
                const auto p = n.convertToScreenSpace(corner);
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
            return engine::Rect{x0, y0, x1 - x0, y1 - y0};
        };
        const auto plane = screenBox(*world->linePainter->line(5001)->plane);
        const auto base = screenBox(*own->rootNode->getChildByName("icon"));
        EXPECT_FALSE(plane.intersects(base))
            << "plane " << plane.origin.x << "," << plane.origin.y << " " << plane.size.width << "x"
            << plane.size.height << ", base " << base.origin.x << "," << base.origin.y << " " << base.size.width << "x"
            << base.size.height;
    }

    const std::string file = testsupport::shootFrame(*r, "worldmap_view.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    EXPECT_GT(e2etest::colours(std::filesystem::absolute(file).string()), 50u);

    // The coordinate pad starts at the own base, so "Go to" without typing stays at home.
    for (const auto& [label, value] : {std::pair{"labX", bx}, std::pair{"labY", by}}) {
        auto text = std::dynamic_pointer_cast<engine::ui::Text>(displayButton(label));
        ASSERT_NE(text, nullptr) << label;
        EXPECT_EQ(text->getString(), std::to_string(value)) << label;
    }
    const auto onScreen = [](const engine::Node& n) {
        const auto s = n.getContentSize();
        const auto low = n.convertToWorldSpace({0, 0}), high = n.convertToWorldSpace({s.width, s.height});
        return engine::Rect{low.x, low.y, high.x - low.x, high.y - low.y};
    };
    // The keypad opens on the screen for either coordinate, all its keys in sight and the field it edits too.
    for (const char* label : {"labXBg", "labYBg"}) {
        auto field = displayButton(label);
        ASSERT_NE(field, nullptr) << label;
        tap(*field);
        seconds(0.1f);
        auto keypad = displayButton("nodeCalc");
        ASSERT_TRUE(keypad && keypad->isVisible()) << label;
        const auto size = engine::Director::instance().getVisibleSize();
        for (const char* key : {"btnNum1", "btnNum3", "btnClear", "btnBack"}) {
            auto k = findNamed(*keypad, key);
            ASSERT_NE(k, nullptr) << key;
            const auto box = k->getBoundingBox();
            const auto low = k->getParent()->convertToWorldSpace(box.origin);
            const auto high = k->getParent()->convertToWorldSpace({box.maxX(), box.maxY()});
            EXPECT_TRUE(low.x >= 0 && low.y >= 0 && high.x <= size.width && high.y <= size.height)
                << label << " " << key << " at " << low.x << "," << low.y;
        }
        auto panel = findNamed(*keypad, "imgBg");
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(onScreen(*panel).intersects(onScreen(*field))) << label << " lies under the keypad";
        EXPECT_FALSE(testsupport::shootFrame(*r, std::string("worldmap_keypad_") + label + ".png", [] {
                         engine::Director::instance().step(0.016f);
                     }).empty());
        tap(*findNamed(*keypad, "btnBack"));
        seconds(0.1f);
    }

    // Brannoc's base beside the own base: the server's card of that player opens.
    world->onTileClicked(bx + 4, by - 3);
    ASSERT_TRUE(frames([] { return LayerManager::getCurrentScene()->getChildByName("PlayerScanPop") != nullptr; }));
    auto card = std::dynamic_pointer_cast<korvane::PlayerScanPop>(
        LayerManager::getCurrentScene()->getChildByName("PlayerScanPop"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->showType(), 2);
    EXPECT_TRUE(card->canActOnBase());
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "worldmap_player_card.png", [] {
                     engine::Director::instance().step(0.016f);
                 }).empty());
    // Its bookmark: each tag's colour says what it marks.
    tap(*card->child("btnCollection"));
    seconds(0.4f);
    auto bookmark = LayerManager::getModal("Popup12");
    ASSERT_NE(bookmark, nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "worldmap_bookmark.png", [] {
                     engine::Director::instance().step(0.016f);
                 }).empty());
    bookmark->removeFromParent();

    // The own base's card: the power and the rank of the own record, as the display and the commander page show.
    world->onTileClicked(bx, by);
    ASSERT_TRUE(frames([] { return LayerManager::getCurrentScene()->getChildByName("PlayerScanPop") != nullptr; }));
    auto ownCard = std::dynamic_pointer_cast<korvane::PlayerScanPop>(
        LayerManager::getCurrentScene()->getChildByName("PlayerScanPop"));
    ASSERT_NE(ownCard, nullptr);
    seconds(0.3f);
    EXPECT_EQ(ownCard->child<engine::ui::Text>("labPower")->getString(), std::to_string(info.maxpower()));
    const auto* rank =
        korvane::GCfg("MilitaryRankConfig").byPosition(static_cast<std::size_t>(info.militaryrank()) + 1);
    ASSERT_NE(rank, nullptr);
    ASSERT_NE(ownCard->child<engine::ui::Text>("labRank"), nullptr);
    EXPECT_EQ(ownCard->child<engine::ui::Text>("labRank")->getString(), rank->value("rankName", std::string()));
    EXPECT_FALSE(testsupport::shootFrame(*r, "worldmap_own_card.png", [] {
                     engine::Director::instance().step(0.016f);
                 }).empty());
    ownCard->removeFromParent();

    // The mine beside the base: its card, and a scout paid in crystal brings the spy report.
    world->gotoTile(bx + 2, by - 2);
    ASSERT_TRUE(frames([&] {
        const auto* c = world->cell(bx + 2, by - 2);
        return c && c->rootNode;
    }));
    world->onTileClicked(bx + 2, by - 2);
    auto mine = std::dynamic_pointer_cast<korvane::TargetInfoLayer>(
        LayerManager::getCurrentScene()->getChildByName("TargetInfoLayer"));
    ASSERT_NE(mine, nullptr);
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "worldmap_mine_card.png", [] {
                     engine::Director::instance().step(0.016f);
                 }).empty());
    const auto crystal = server->game().playerState(passport())->diamond;
    tap(*mine->child("btnScout"));
    auto box = std::dynamic_pointer_cast<korvane::ViewBase>(mine->getChildByName("Popup11"));
    ASSERT_NE(box, nullptr);
    tap(*box->child("btnSure"));
    ASSERT_TRUE(frames([] { return LayerManager::isShowing("MailSpyReportLayer"); }));
    EXPECT_EQ(server->game().playerState(passport())->diamond, crystal - 180);  // a level-5 mine
    LayerManager::removeLayer("MailSpyReportLayer");

    // The super castle beside the base, and a castle of each other kind, each with its picture.
    struct Castle {
        int x, y, type;
        const char* shot;
    };
    for (const Castle c : {Castle{300, 300, korvane::mdl::MapNodeType::EmpireMainBldg, "worldmap_super_castle.png"},
                           Castle{35, 165, korvane::mdl::MapNodeType::EmpireBuff1Bldg, nullptr},
                           Castle{40, 40, korvane::mdl::MapNodeType::EmpireBuff2Bldg, "worldmap_castle.png"},
                           Castle{300, 100, korvane::mdl::MapNodeType::EmpireBuff3Bldg, nullptr}}) {
        world->gotoTile(c.x, c.y);
        ASSERT_TRUE(frames([&] {
            const auto* at = world->cell(c.x, c.y);
            return at && at->rootNode && world->queuedNodes() == 0;
        })) << c.x
            << "," << c.y;
        const auto* castle = world->cell(c.x, c.y);
        EXPECT_EQ(castle->type, c.type);
        // The world tour's castle: its panel waits for the detail the map asks for when it draws the castle.
        if (c.x == korvane::GuideView::kCastleX && c.y == korvane::GuideView::kCastleY) {
            EXPECT_TRUE(frames([&] { return world->cell(c.x, c.y)->detail != nullptr; }));
        }
        // The legion board names the castle's holder; a castle nobody holds shows none, never an empty board.
        ASSERT_TRUE(frames([&] { return world->cell(c.x, c.y)->detail != nullptr; })) << c.x << "," << c.y;
        const int holder = castle->detail->specialnodeinfo().mainbldginfo().curoccupyguildinfo().guildid();
        auto board = castle->rootNode->findChildByName("guildBoard");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->isVisible(), holder > 0) << c.x << "," << c.y << " held by " << holder;
        auto holderName = std::dynamic_pointer_cast<engine::Label>(board->getChildByName("name"));
        ASSERT_NE(holderName, nullptr);
        if (board->isVisible()) {
            EXPECT_NE(holderName->getString(), "") << c.x << "," << c.y;
        }
        if (!c.shot) continue;
        seconds(0.5f);
        EXPECT_FALSE(testsupport::shootFrame(*r, c.shot, [] { engine::Director::instance().step(0.016f); }).empty());
    }
    EXPECT_EQ(missing.lines(), std::vector<std::string>{});
    engine::Director::instance().setRenderer(nullptr);
}

// The first-visit tour of the world map, walked from its first step to its last by taps as a player makes them:
// each step shows its overlay (a click mask's tap lands in its port), nothing the tour opened stays open, the
// server hears the tour's end once, and no step waits into the reconnect prompt.
TEST_F(WorldViewE2ETest, TheWorldTourRunsItsStepsToTheEnd) {
    const e2etest::MissingArt missing;
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    ASSERT_TRUE(tapDisplayButton("btnBase"));
    auto* scene = engine::Director::instance().getRunningScene();
    // The outside fields' own guide, left as its last step leaves it.
    if (auto outside = korvane::LayerManager::isGuideNode()) outside->removeFromParent();
    if (korvane::guideManager()->isBusy()) korvane::guideManager()->exitGuide();
    ASSERT_TRUE(tapDisplayButton("btnOutSide"));
    // The player has seen the tour: the world introduction's help button runs it again.
    ASSERT_TRUE(tapDisplayButton("btnWorldIntroduce"));
    auto intro = korvane::LayerManager::getModal("PopWorldIntroduce");
    ASSERT_NE(intro, nullptr);
    auto help = findNamed(*intro, "btnHelp");
    ASSERT_NE(help, nullptr);
    tap(*help);
    seconds(0.1f);
    auto guide = std::dynamic_pointer_cast<korvane::GuideView>(korvane::LayerManager::isGuideNode());
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(*korvane::guideManager()->runningGuide(), "World");
    const bool pictures = std::getenv("KORVANE_TOUR_SHOTS") != nullptr;
    int last = 0;
    while (korvane::LayerManager::isGuideNode()) {
        const int step = guide->worldStep();
        ASSERT_GT(step, last) << "the tour went back";
        last = step;
        // A step's overlay may wait for what it points at (the castle's detail).
        engine::NodePtr overlay;
        ASSERT_TRUE(frames([&] {
            for (const auto& child : guide->getChildren())
                if (std::dynamic_pointer_cast<engine::ui::Layout>(child)) overlay = child;
            return overlay != nullptr || !korvane::LayerManager::isGuideNode();
        })) << "step "
            << step << " shows nothing";
        if (!overlay) break;
        seconds(0.2f);
        if (pictures || step == 7 || step == 12 || step == 17 || step == 18) {
            char file[40];
            std::snprintf(file, sizeof file, "world_tour_step%02d.png", step);
            EXPECT_FALSE(testsupport::shootFrame(*r, file, [] { engine::Director::instance().step(0.016f); }).empty());
        }
        if (step == 12) {
            // "Go back" rings the dominion map's close button: the place the tour's table gives, centre and
            // 270 below, is district ground with no button of the map on it.
            auto click = std::dynamic_pointer_cast<korvane::GuideClickLayer>(overlay);
            auto map = LayerManager::live("DominionWar");
            ASSERT_NE(click, nullptr);
            ASSERT_NE(map, nullptr);
            const auto size = engine::Director::instance().getVisibleSize();
            const engine::Vec2 table{size.width / 2, size.height / 2 - 270};
            const auto onScreen = [](const engine::Node& n) {
                const auto lo = n.convertToWorldSpace({0, 0});
                const auto hi = n.convertToWorldSpace({n.getContentSize().width, n.getContentSize().height});
                return engine::Rect{lo, {hi.x - lo.x, hi.y - lo.y}};
            };
            auto close = findNamed(*map, "btnClose");
            ASSERT_NE(close, nullptr);
            EXPECT_TRUE(onScreen(*close).containsPoint(click->portCentre()));
            std::vector<std::string> under;
            const std::function<void(const engine::Node&)> walk = [&](const engine::Node& n) {
                for (const auto& c : n.getChildren()) {
                    if (!c->isVisible()) continue;
                    if (auto w = std::dynamic_pointer_cast<engine::ui::Button>(c);
                        w && w->isTouchEnabled() && onScreen(*w).containsPoint(table))
                        under.push_back(w->getName());
                    walk(*c);
                }
            };
            walk(*map);
            EXPECT_EQ(under, std::vector<std::string>{});
        }
        if (auto click = std::dynamic_pointer_cast<korvane::GuideClickLayer>(overlay)) tapAt(click->portCentre());
        else tapAt({320, 480});
        seconds(0.1f);
        ASSERT_EQ(overlay->getParent(), nullptr) << "step " << step << " stays after its tap";
    }
    EXPECT_EQ(last, korvane::GuideView::kWorldGuideSteps - 1);
    for (const char* name : {"PersonalInfoLayer", "DominionWar", "SuperCastleLayer"})
        EXPECT_FALSE(LayerManager::isShowing(name)) << name;
    seconds(0.3f);
    EXPECT_EQ(scene->getChildByName("ReconnectPop"), nullptr);
    const auto done = state()->finishedSubguides;
    EXPECT_EQ(std::count(done.begin(), done.end(), 18), 1);  // heard again, kept once
    EXPECT_EQ(missing.lines(), std::vector<std::string>{});
    engine::Director::instance().setRenderer(nullptr);
}

}  // namespace
