// The battle playback on the sample tables: units at their places, hits that change counts and bars, the
// destruction, the end of a playback in every case, skip, and the first-strike mark.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Widgets.h"
#include "src/features/battle/BattleHelper.h"
#include "tests/src/features/battle/BattleFixture.h"

namespace {

using namespace battletest;
using korvane::BattleLayer;
using korvane::LayerManager;
using korvane::TankFighter;

// Counts the nodes below root, at every depth, whose name begins with the prefix; root itself is
// not tested. A matching node's children are searched as well, and "fragment" counts "fragment0"
// and "fragment3" alike.
int countNamed(const engine::Node& root, const std::string& prefix) {
    int n = 0;
    for (const auto& c : root.getChildren()) {
        if (c->getName().rfind(prefix, 0) == 0) ++n;
        n += countNamed(*c, prefix);
    }
    return n;
}

class BattleLayerTest : public BattleTest {};

// The cases stand on both sides of each border for a full count of 100: 70 gives no colour, 69
// down to 20 give yellow, 19 and below give red.
TEST(BattleUnitLooks, CountColoursFollowTheShareLeft) {
    const struct {
        int count;
        std::optional<engine::Color3B> colour;
    } cases[] = {{70, std::nullopt},
                 {69, engine::Color3B{255, 255, 0}},
                 {20, engine::Color3B{255, 255, 0}},
                 {19, engine::Color3B{220, 0, 0}},
                 {0, engine::Color3B{220, 0, 0}}};
    for (const auto& c : cases) {
        const auto got = TankFighter::countColour(c.count, 100);
        // Comes before the colours are read: if just one side held a colour, the comparison below
        // would read an empty optional.
        ASSERT_EQ(got.has_value(), c.colour.has_value()) << c.count;
        if (got) {
            // Packs the three channels into one number, so one comparison covers them all; yellow
            // becomes 255 * 65536 + 255 * 256 + 0 = 16776960.
            EXPECT_EQ(got->r * 65536 + got->g * 256 + got->b, c.colour->r * 65536 + c.colour->g * 256 + c.colour->b)
                << c.count;
        }
    }
}

// The width is the fraction of 36, so 0.41 gives 14.76, and it is held between 0 and 36 for
// fractions such as 1.5 and -1. A fraction exactly on a border takes the lower picture: 0.4 is
// already yellow and 0.2 already red.
TEST(BattleUnitLooks, BarPicturesChangeAtTwoFifthsAndOneFifth) {
    const struct {
        double fraction;
        const char* image;
        float width;
    } cases[] = {{0.41, "t_TankBloodG.png", 14.76f}, {0.4, "t_TankBloodY.png", 14.4f},
                 {0.21, "t_TankBloodY.png", 7.56f},  {0.2, "t_TankBloodR.png", 7.2f},
                 {1.5, "t_TankBloodG.png", 36},      {-1, "t_TankBloodR.png", 0}};
    for (const auto& c : cases) {
        const auto [image, width] = TankFighter::bloodBar(c.fraction);
        EXPECT_STREQ(image, c.image) << c.fraction;
        EXPECT_NEAR(width, c.width, 1e-4) << c.fraction;
    }
}

// The right side is marked only when its number is the greater one, as with 21 against 51; equal
// numbers, two zeros included, mark the left.
TEST(BattleIntro, TiesAndSidesWithoutGeneralsMarkTheLeft) {
    EXPECT_TRUE(BattleLayer::leftStrikesFirst(0, 0));
    EXPECT_TRUE(BattleLayer::leftStrikesFirst(51, 51));
    EXPECT_TRUE(BattleLayer::leftStrikesFirst(51, 21));
    EXPECT_FALSE(BattleLayer::leftStrikesFirst(21, 51));
    EXPECT_NEAR(BattleLayer::separatorDegrees({640, 960}), 32.0, 0.05);
}

TEST_F(BattleLayerTest, UnitsStandAtTheirPlacesInTheirHalves) {
    ReportBuilder b;
    b.fighter(0, kPlainTank, 100, 1000).fighter(5, kPlainTank, 50, 500).fighter(6, kStrikeTank, 80, 800);
    auto battle = replay(b.r);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->aTanks().size(), 2u);
    EXPECT_EQ(battle->bTanks().size(), 1u);
    for (int pos : {0, 5, 6}) {
        TankFighter* u = battle->getTankFighterByPosId(pos);
        ASSERT_NE(u, nullptr) << pos;
        EXPECT_EQ(u->sprite()->getParent(), pos < 6 ? battle->leftRoot() : battle->rightRoot());
        // getBattlePos gives an empty optional outside 0 to 11, so only valid positions may be
        // dereferenced like this.
        EXPECT_EQ(u->sprite()->getPosition(), *korvane::BattleHelper::getBattlePos(pos));
        EXPECT_EQ(u->countLabel()->getString(), std::to_string(u->maxcount()));
    }
    // An empty place (1) and a place off the board (12) are answered alike, with null.
    EXPECT_EQ(battle->getTankFighterByPosId(1), nullptr);
    EXPECT_EQ(battle->getTankFighterByPosId(12), nullptr);
    EXPECT_FALSE(view->isVisible());  // the scene view is hidden while the battle plays
}

// What the software renderer's cost turns on: the opaque sea is copied rather than blended, and a unit that lies
// wholly inside its half reaches the renderer as its quad, not cut into triangles by the half's polygon.
TEST_F(BattleLayerTest, TheSeaIsCopiedAndUnitsInsideTheirHalfStayWholeQuads) {
    ReportBuilder b;
    b.fighter(0, kPlainTank, 100, 1000).fighter(6, kStrikeTank, 80, 800);
    auto battle = replay(b.r);
    ASSERT_NE(battle, nullptr);
    // The recorded quads exist only on the null renderer, so the test stops here if another one is
    // in use.
    auto* null = dynamic_cast<engine::NullRenderer*>(&engine::Director::instance().getRenderer());
    ASSERT_NE(null, nullptr);
    null->setRecording(true);
    // The redraw is requested before the step, and recording is on for that one frame only.
    engine::Director::instance().redrawNextFrame();
    step(0.016f);
    null->setRecording(false);
    // Node addresses, to be matched with each quad's source, which tells the node that submitted
    // it.
    std::set<const void*> sea, units;
    // A std::function rather than a plain auto lambda, because the body has to call itself by
    // name.
    std::function<void(const engine::Node&)> collect = [&](const engine::Node& n) {
        for (const auto& c : n.getChildren()) {
            // An image view draws through an inner renderer node, so that node's address is
            // collected and not the view's own.
            if (auto* image = dynamic_cast<engine::ui::ImageView*>(c.get()); image && c->getName() == "sea")
                sea.insert(image->getImageRenderer());
            collect(*c);
        }
    };
    collect(*battle);
    std::function<void(const engine::Node&)> unitParts = [&](const engine::Node& n) {
        if (dynamic_cast<const engine::Sprite*>(&n)) units.insert(&n);  // pictures (drawn shapes are triangles)
        for (const auto& c : n.getChildren()) unitParts(*c);
    };
    for (int pos : {0, 6}) unitParts(*battle->getTankFighterByPosId(pos)->sprite());
    // Checked before the quads are counted, so that a renamed or missing sea picture shows up here
    // and not as a count of zero.
    ASSERT_EQ(sea.size(), 4u);
    std::size_t seaQuads = 0, unitQuads = 0;
    for (const auto& q : null->submitted()) {
        if (sea.contains(q.quad.source)) {
            ++seaQuads;
            EXPECT_EQ(q.quad.blend, engine::BlendMode::None);
        }
        if (units.contains(q.quad.source)) {
            ++unitQuads;
            // A triangle sent as a quad repeats its third corner as the fourth; a whole quad has
            // two different points there.
            EXPECT_NE(q.quad.pos[3], q.quad.pos[2]) << "cut into triangles";
        }
    }
    // Without these counts the loop would also pass when no quad matched and its expectations
    // never ran.
    EXPECT_GT(seaQuads, 0u);
    EXPECT_GE(unitQuads, 2u);
}

TEST_F(BattleLayerTest, AMissStillAppliesHitPointsAndCount) {
    ReportBuilder b;
    b.fighter(0, kPlainTank, 100, 1000).fighter(6, kPlainTank, 100, 1000);
    // The values are target, caster, type, hit point change, hit points left and count left. Type
    // 2 is the miss: its change is 0, yet the unit must end at 390 and 69, so the report's
    // remaining values are taken over, not worked out from the change.
    b.action(0, {{6, 0, 2, 0, 390, 69}});
    // Leaves 200 of 1000 hit points, a fraction of 0.2 and so the red bar, and 19 of 100 tanks,
    // which is just below the yellow range.
    b.action(6, {{0, 6, 1, 800, 200, 19}});
    auto battle = replay(b.r);
    untilSettled(*battle);
    // Two actions of 2 s each are over well within this time.
    advance(12);
    TankFighter* b6 = battle->getTankFighterByPosId(6);
    TankFighter* a0 = battle->getTankFighterByPosId(0);
    EXPECT_EQ(b6->countLabel()->getString(), "69");
    EXPECT_EQ(b6->curhp(), 390);
    EXPECT_EQ(b6->countLabel()->getColor().b, 0);  // yellow
    // Green tells the two colours apart: 255 in yellow, 0 in red.
    EXPECT_EQ(b6->countLabel()->getColor().g, 255);
    // The bar node is named after the picture it shows, which lets the test read the picture from
    // the name.
    EXPECT_EQ(b6->hpBar()->getName(), "t_TankBloodY.png");
    EXPECT_EQ(a0->countLabel()->getString(), "19");
    EXPECT_EQ(a0->countLabel()->getColor().g, 0);  // red
    EXPECT_EQ(a0->hpBar()->getName(), "t_TankBloodR.png");
    EXPECT_TRUE(battle->battleEnded());
}

TEST_F(BattleLayerTest, ADestroyedUnitBreaksIntoEightPiecesAndShakesItsHalf) {
    ReportBuilder b;
    b.fighter(0, kPlainTank, 100, 1000).fighter(6, kPlainTank, 10, 100);
    // The hit leaves no hit points and no tanks, which destroys the unit.
    b.action(0, {{6, 0, 0, 100, 0, 0}});
    auto battle = replay(b.r);
    untilSettled(*battle);
    TankFighter* b6 = battle->getTankFighterByPosId(6);
    bool pieces = false, shaking = false;
    // Goes frame by frame, for at most 8 s, because shake and pieces are passing states that a
    // long advance could step over. The shake is remembered across frames, since it need not run
    // in the frame where the eighth piece is found.
    for (int i = 0; i < 60 * 8 && !pieces; ++i) {
        step(1.0f / 60);
        shaking = shaking || battle->rightRoot()->getNumberOfRunningActions() > 0;
        pieces = countNamed(*battle->rightRoot(), "fragment") == 8;
    }
    EXPECT_TRUE(pieces);
    EXPECT_TRUE(shaking);
    // The eight pieces are four kinds, fragment0 to fragment3, with two of each.
    for (int q = 0; q < 4; ++q) EXPECT_EQ(countNamed(*battle->rightRoot(), "fragment" + std::to_string(q)), 2) << q;
    EXPECT_TRUE(b6->dead());
    // The destroyed unit is hidden but still belongs to the battle, so its pointer and its count
    // label can still be read.
    EXPECT_FALSE(b6->sprite()->isVisible());
    EXPECT_EQ(b6->countLabel()->getString(), "0");
    advance(1);
    EXPECT_TRUE(battle->battleEnded());
}

// The plain tank's action lasts 2 s, so the battle is still running 1.9 s after the units settle
// and over at 2.1 s. The result follows 0.3 s after the end: it is absent at 2.1 s and there at
// 2.41 s.
TEST_F(BattleLayerTest, ALastActionWithoutHitsEndsOneActionLengthAfterItStarts) {
    ReportBuilder b;
    b.fighter(0, kPlainTank, 100, 1000).fighter(6, kPlainTank, 100, 1000);
    b.action(0, {});
    auto battle = replay(b.r);
    untilSettled(*battle);
    advance(1.9f);
    EXPECT_FALSE(battle->battleEnded());
    advance(0.2f);
    EXPECT_TRUE(battle->battleEnded());
    EXPECT_EQ(battle->getChildByName("ResultLayer"), nullptr);
    advance(0.31f);
    EXPECT_NE(battle->getChildByName("ResultLayer"), nullptr);
}

// Time is not advanced after the settling: without actions there is no action length to wait for.
TEST_F(BattleLayerTest, NoActionsEndAsSoonAsTheUnitsSettle) {
    ReportBuilder b;
    b.fighter(0, kPlainTank, 100, 1000).fighter(6, kPlainTank, 100, 1000);
    auto battle = replay(b.r);
    untilSettled(*battle);
    EXPECT_TRUE(battle->battleEnded());
}

TEST_F(BattleLayerTest, SkipOpensTheResultOnceAndNoFurtherAttackStarts) {
    ReportBuilder b;
    b.fighter(0, kPlainTank, 100, 1000).fighter(6, kPlainTank, 100, 1000);
    // The sides take turns, with side A's unit first. Position 6 is hit by actions 0, 2 and 4,
    // which leave it 900, 880 and 860 hit points, so its final value tells how many of them were
    // played.
    for (int i = 0; i < 5; ++i) b.action(i % 2 ? 6 : 0, {{i % 2 ? 0 : 6, i % 2 ? 6 : 0, 0, 10, 900 - 10 * i, 90}});
    auto battle = replay(b.r);
    untilSettled(*battle);
    // Attacks start every 2 s, so the second is under way and the third, due at 4 s, is not.
    advance(2.5f);  // the second attack has started
    tap(*battle->skipBtn());
    EXPECT_TRUE(battle->battleEnded());
    EXPECT_FALSE(battle->skipBtn()->isEnabled());
    // The result opens 0.3 s after the skip, as it does after a normal end: not yet at 0.29 s, but
    // at 0.31 s.
    advance(0.29f);
    EXPECT_EQ(battle->getChildByName("ResultLayer"), nullptr);
    advance(0.02f);
    EXPECT_NE(battle->getChildByName("ResultLayer"), nullptr);
    // Runs far past 10 s, where the five actions would have ended by themselves, so a second
    // result opened by that end would be counted below.
    advance(20);
    int results = 0;
    for (const auto& c : battle->getChildren()) results += c->getName() == "ResultLayer";
    EXPECT_EQ(results, 1);
    // The later attacks never fired: side B's unit took only the first hit.
    EXPECT_EQ(battle->getTankFighterByPosId(6)->curhp(), 900);
}

TEST_F(BattleLayerTest, ABareReportHasNoResultAndATapClosesItAfterTheEnd) {
    ReportBuilder b;
    b.fighter(0, kPlainTank, 100, 1000).fighter(6, kPlainTank, 100, 1000);
    // With false the report is passed without its envelope, so there is no outcome for a result
    // screen to show.
    auto battle = replay(b.r, false);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(LayerManager::stack(), std::vector<std::string>{"BattleLayer"});
    untilSettled(*battle);
    // Longer than the 0.3 s after which a result would have opened, so its absence below means
    // something.
    advance(0.4f);
    EXPECT_TRUE(battle->finished());
    EXPECT_EQ(battle->getChildByName("ResultLayer"), nullptr);
    auto catcher = battle->getChildByName("closeCatcher");
    ASSERT_NE(catcher, nullptr);
    tap(*catcher);
    EXPECT_EQ(LayerManager::live("BattleLayer"), nullptr);
}

// The same key press is sent twice: while the units are still settling it must leave the layer
// open, and after the end it must close it.
TEST_F(BattleLayerTest, TheBackKeyAlsoClosesABareReportAfterItsEnd) {
    ReportBuilder b;
    b.fighter(0, kPlainTank, 100, 1000).fighter(6, kPlainTank, 100, 1000);
    auto battle = replay(b.r, false);
    ASSERT_NE(battle, nullptr);
    engine::Director::instance().getEventDispatcher().dispatchKey(engine::KeyCode::Back, false);
    EXPECT_NE(LayerManager::live("BattleLayer"), nullptr);  // not before the end
    untilSettled(*battle);
    advance(0.4f);
    engine::Director::instance().getEventDispatcher().dispatchKey(engine::KeyCode::Back, false);
    EXPECT_EQ(LayerManager::live("BattleLayer"), nullptr);
}

// Calls showBattle directly, because replay() always puts a report into the envelope. No frame is
// stepped, so the result has to be there when the call returns.
TEST_F(BattleLayerTest, AnEnvelopeWithoutReportShowsTheResultAtOnce) {
    auto envelope = std::make_shared<pb::InstanceBattleReportProto>();
    envelope->set_result(0);
    auto battle = std::dynamic_pointer_cast<BattleLayer>(
        LayerManager::showBattle(engine::Value(engine::MessagePtr(envelope)), "Rex", "Ann"));
    ASSERT_NE(battle, nullptr);
    EXPECT_NE(battle->getChildByName("ResultLayer"), nullptr);
    EXPECT_TRUE(battle->aTanks().empty());
}

}  // namespace
