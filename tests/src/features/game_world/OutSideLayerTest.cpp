// The outside fields on the shipped placeholder layout: smoke on built fields, taps and their rectangles,
// building and removing a field through the screens' callbacks, name tags and the zoom limits.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/features/buildings/BuildFieldLayer.h"
#include "src/features/buildings/FactoryLayer.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Touch.h"
#include "proto/MessageIds.h"
#include "src/features/game_world/OutSideLayer.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/features/game_world/GameWorldFixture.h"
#include "tests/support/TempDir.h"

namespace {

using korvane::LayerManager;
using korvane::SceneType;
using korvane::game_world::OutSideLayer;
using Names = std::vector<std::string>;

// Enters the outside view with a prepared player record and checks its plots through real touches,
// the callbacks handed to the screens, and server events. A test builds the record first, since
// the view dresses its plots from it on entry, then works on out, the view belonging to the
// current world. Sprite frames and animations sit in shared caches, so the fixture clears the
// animations before a test and both caches after it.
class OutSideLayerTest : public gameworldtest::GameWorldTest {
protected:
    // An animation left in the cache by an earlier test would be used again with that test's
    // frames, so the cache starts empty.
    void SetUp() override {
        GameWorldTest::SetUp();
        engine::AnimationCache::instance().reset();
    }
    // Frames registered by a test go as well, before the base fixture takes down the rest.
    void TearDown() override {
        engine::AnimationCache::instance().reset();
        engine::SpriteFrameCache::instance().reset();
        GameWorldTest::TearDown();
    }
    // The record with one more outside building.
    static std::shared_ptr<korvane::CharInfoProto> with(std::shared_ptr<korvane::CharInfoProto> c, int type, int instId,
                                                        int positionId, int level = 1) {
        // Changes the given record in place and returns the same pointer, so calls can be nested
        // and the result may also be ignored.
        auto* b = c->mutable_buildings()->add_buildings();
        b->set_id(type);
        b->set_instid(instId);
        b->set_positionid(positionId);
        b->set_level(level);
        return c;
    }
    // May be called again within a test: the new world replaces the old one and out follows it.
    // References into the previous view's plots are invalid from then on. The step of 0 runs one
    // frame without letting time pass.
    void enterOutside(std::shared_ptr<korvane::CharInfoProto> c) {
        enter(std::move(c));
        out = world->outSideLayer;
        LayerManager::changeScene(SceneType::kOutSide);
        step(0);
    }
    // Brings the point (in the plot button's own space) to the middle of the screen and taps it there.
    void tapPlot(const engine::ui::Button& btn, engine::Vec2 local) {
        // Expresses the point in the scroll view's own space and moves the content by the distance
        // to the middle. In a view 640 wide, a point at x 500 needs 320 - 500 = -180 and ends up
        // at 320.
        auto& sc = out->scroll();
        const auto size = sc.getContentSize();
        const auto screen = sc.convertToNodeSpace(btn.convertToWorldSpace(local));
        sc.setInnerContainerPosition(sc.getInnerContainerPosition() +
                                     engine::Vec2(size.width / 2 - screen.x, size.height / 2 - screen.y));
        step(0);
        // Converted anew, because the scrolling has just moved the button; the position taken
        // before would miss it.
        tapAt(btn.convertToScreenSpace(local));
    }
    static bool hasChild(const engine::Node& n, const std::string& name) { return n.getChildByName(name) != nullptr; }
    std::shared_ptr<OutSideLayer> out;
};

// Compares the kinds of building side by side: the iron mine gets two plumes, the type 4 building
// three, the oil field and the gem building none.
TEST_F(OutSideLayerTest, BuiltFieldsSmokeByTheirType) {
    // Six distinct frames, so that the order of the made animation shows.
    std::vector<engine::SpriteFramePtr> frames;
    // The frames have no texture and equal rectangles, so they differ only by pointer, which is
    // what the comparison further down looks at.
    for (int i = 1; i <= 6; ++i) {
        frames.push_back(engine::SpriteFrame::create(nullptr, {0, 0, 8, 8}));
        engine::SpriteFrameCache::instance().addSpriteFrame(frames.back(), "smokeiron_" + std::to_string(i) + ".png");
    }
    // Adds type 3 on field plot 2, type 4 on its first plot and type 5 on its own; the iron mine
    // 101 on field plot 1 is already in the base record.
    auto c = with(with(with(record(13), 3, 102, 2), 4, 103, 1), 5, 104, 1);
    with(with(c, 1, 150, 36), 4, 151, 7);  // no plot of their kind: not shown
    enterOutside(c);
    EXPECT_EQ(out->factoryNames().count(150), 0u);
    EXPECT_EQ(out->factoryNames().count(151), 0u);
    const auto& iron = *out->fields()[0].btn;
    ASSERT_TRUE(hasChild(iron, "smokeiron1"));
    EXPECT_EQ(iron.getChildByName("smokeiron1")->getPosition(), engine::Vec2(90, 180));
    EXPECT_EQ(iron.getChildByName("smokeiron2")->getPosition(), engine::Vec2(154, 200));
    EXPECT_FALSE(hasChild(iron, "smokeiron3"));
    EXPECT_GT(iron.getChildByName("smokeiron1")->getNumberOfRunningActions(), 0u);
    auto smoke = engine::AnimationCache::instance().getAnimation("smokeironforever");
    ASSERT_NE(smoke, nullptr);
    // The six frames run forward and then backward, with the sixth shown twice at the turn and the
    // first at both ends, so the loop closes without a jump. Twelve frames of 0.15 seconds make a
    // round of 1.8 seconds.
    const std::vector<engine::SpriteFramePtr> upAndDown{frames[0], frames[1], frames[2], frames[3],
                                                        frames[4], frames[5], frames[5], frames[4],
                                                        frames[3], frames[2], frames[1], frames[0]};
    EXPECT_EQ(smoke->frames, upAndDown);
    EXPECT_FLOAT_EQ(smoke->delayPerUnit, 0.15f);
    EXPECT_EQ(smoke->loops, 2147483647u);

    const auto& si = *out->sis()[0].btn;
    for (const char* name : {"smokegui1", "smokegui2", "smokegui3"}) EXPECT_TRUE(hasChild(si, name)) << name;
    EXPECT_EQ(si.getChildByName("smokegui2")->getPosition(), engine::Vec2(126, 90));
    const auto& oil = *out->fields()[1].btn;
    EXPECT_TRUE(out->fields()[1].build);
    // rfind with start 0 returns 0 only when the name begins with "smoke", so this rules out a
    // plume of either prefix. The check on build above makes sure the plot isn't merely empty.
    for (const auto& n : oil.getChildren()) EXPECT_NE(n->getName().rfind("smoke", 0), 0u) << n->getName();
    for (const auto& n : out->gem().btn->getChildren()) EXPECT_NE(n->getName().rfind("smoke", 0), 0u);
}

// Both bad inputs throw before the node is touched: the button still has no children at the end.
TEST(OutSideSmokeTest, NeedsAPrefixAndABuilding) {
    auto button = engine::Node::create();
    struct Row {
        std::string prefix;
        engine::Node* building;
        const char* error;
    };
    for (const auto& r : {Row{"", button.get(), "[OutSideLayer addBuildingAnimation] no prefix"},
                          Row{"smokeiron", nullptr, "[OutSideLayer addBuildingAnimation] no building"}}) {
        try {
            korvane::game_world::addBuildingAnimation(r.prefix, r.building, {{1, 2}});
            ADD_FAILURE() << r.error;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), r.error);
        }
    }
    EXPECT_TRUE(button->getChildren().empty());
    // A plain test has no fixture to clear the shared cache, so it does so itself.
    engine::AnimationCache::instance().reset();
}

// Runs the same removal for the three field types, each with its own notice text and its own shift
// between the built and the empty position.
TEST_F(OutSideLayerTest, RemovingAFieldEmptiesItsPlotWithItsTypesNotice) {
    struct Row {
        int type, text;
        engine::Vec2 offset;
    };
    // The game's own pictures, so that each building stands at its drawn height.
    engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res" / "UI").string() + "/");
    // Names looked up before the path was added may be remembered, so the lookups are dropped and
    // start over with the new path.
    engine::FileUtils::instance().purgeCachedEntries();
    for (auto r : {Row{1, 404, {-28, 16}}, Row{2, 405, {-46, 38}}, Row{3, 406, {-40, 24}}}) {
        SCOPED_TRACE(r.type);
        auto c = record(13);
        // Entry 9 is the mine with instance id 101 on field plot 1. Its type is changed before
        // entry, so the view dresses the plot for this row's type from the start.
        c->mutable_buildings()->mutable_buildings(9)->set_id(r.type);  // the field on plot 1
        enterOutside(c);
        const auto& plot = out->fields()[0];
        ASSERT_TRUE(plot.build);
        // A built plot stands shifted by the offset, for iron 28 to the left and 16 up.
        // Subtracting the offset gives the place the button has to return to; it is taken now
        // because removal moves the button.
        const auto emptyAt = plot.btn->getPosition() - r.offset;
        // The plot shows the building's picture, its plot drawn in.
        const char* houses[] = {"ironHouse.png", "cuHouse.png", "oilHouse.png"};
        // Types count from 1 and the array from 0, hence the minus one.
        EXPECT_EQ(plot.look->getImage(), houses[r.type - 1]);
        // Its name tag and free button stand above the picture's top, covering none of the building.
        const float pictureTop = std::max(plot.look->getPosition().y + plot.look->getContentSize().height / 2,
                                          plot.btn->getContentSize().height);
        for (const char* part : {"NameBg", "freeButton"}) {
            auto node = plot.btn->getChildByName(part);
            ASSERT_TRUE(node) << part;
            // The left side is the node's lower edge: a tag 40 high, anchored at its middle and
            // placed at y 200, begins at 180. That edge must not lie below the top of the picture
            // or of the button, whichever is higher.
            EXPECT_GE(node->getPosition().y - node->getContentSize().height * node->getAnchorPoint().y, pictureTop)
                << part;
        }

        // Removal goes by the building's instance id, 101, not by its plot number. The reference
        // to the plot stays valid, as the plot is emptied and not taken out of the list.
        out->removeField(101);
        EXPECT_EQ(LayerManager::notices().back(), korvane::TT(r.text).text());
        EXPECT_FALSE(plot.build);
        EXPECT_EQ(plot.instId, 0);
        EXPECT_EQ(plot.id, 0);
        EXPECT_EQ(plot.level, 0);
        EXPECT_EQ(plot.btn->getPosition(), emptyAt);
        EXPECT_EQ(plot.look->getImage(), "plotField.png");
        EXPECT_EQ(out->factoryNames().count(101), 0u);
        for (const char* part : {"NameBg", "barBg", "freeButton", "smokeiron1", "smokegui1"})
            EXPECT_FALSE(hasChild(*plot.btn, part)) << part;
    }
    // A building on no field plot changes nothing.
    const auto notices = LayerManager::notices().size();
    out->removeField(4242);
    EXPECT_EQ(LayerManager::notices().size(), notices);
}

// Plays the part of the opened screens: it takes the callback each one was given and calls it with
// the arguments a finished removal or construction would send.
TEST_F(OutSideLayerTest, TapsOpenTheScreensAndTheirCallbacksBuildAndRemove) {
    auto c = record(13);
    enterOutside(c);
    auto& built = *out->fields()[0].btn;
    // On the button, right of the iron mine's rectangle, where no neighbouring plot lies beneath (the plots'
    // buttons overlap at their sides, so left of the rectangle is the next plot's).
    tapPlot(built, {250, 100});
    // Leaves the tap the same time as the successful one below, so the unchanged stack is not just
    // a matter of looking too early.
    advance(0.3f);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(LayerManager::stack(), Names{"GameWorldLayer"});

    tapPlot(built, {155, 95});
    advance(0.3f);
    EXPECT_EQ(sounds, Names{"click"});
    ASSERT_EQ(LayerManager::stack(), (Names{"GameWorldLayer", "FactoryLayer"}));
    auto page = std::dynamic_pointer_cast<korvane::FactoryLayer>(LayerManager::live("FactoryLayer"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->instId(), 101);
    EXPECT_EQ(page->posId(), 1);
    EXPECT_EQ(page->buildingType(), 1);
    EXPECT_EQ(page->currentLevel(), 2);
    // The only argument is the instance id; the view finds the plot by it and empties it.
    page->callback().call({101});  // the screen removed the field
    EXPECT_FALSE(out->fields()[0].build);
    LayerManager::removeAllLayers();

    // An empty plot opens the chooser without a sound; its callback dresses the plot it was opened for.
    sounds.clear();
    auto& empty = *out->fields()[2].btn;
    tapPlot(empty, {empty.getContentSize().width / 2, empty.getContentSize().height / 2});
    advance(0.3f);
    EXPECT_TRUE(sounds.empty());
    ASSERT_EQ(LayerManager::stack(), (Names{"GameWorldLayer", "BuildFieldLayer"}));
    auto chooser = std::dynamic_pointer_cast<korvane::BuildFieldLayer>(LayerManager::live("BuildFieldLayer"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->posid(), 3);
    // The building is in the record before the callback runs. The callback brings only type 2 and
    // plot 3, so the instance id 130 checked below has to come from the record.
    with(c, 2, 130, 3, 1);
    chooser->callback().call({2, 3});
    const auto& plot = out->fields()[2];
    EXPECT_TRUE(plot.build);
    EXPECT_EQ(plot.instId, 130);
    EXPECT_EQ(plot.id, 2);
    EXPECT_EQ(out->factoryNames().count(130), 1u);
    EXPECT_TRUE(hasChild(*plot.btn, "smokegui1"));

    // A screen answering after the view was replaced reaches nothing.
    const auto late = chooser->callback();
    // A weak pointer, so that the test itself doesn't keep the old view alive.
    std::weak_ptr<OutSideLayer> old = out;
    enterOutside(record(13));
    // The copied callback still exists at this point, so it does not own the view. Calling it
    // afterwards must leave the new view's plot 3 empty.
    ASSERT_TRUE(old.expired());
    late.call({2, 3});
    EXPECT_FALSE(out->fields()[2].build);
}

// Checks the limit from both sides: with one second more than the free time left the button is
// hidden, with exactly the free time it shows. Then it follows the pause after a tap.
TEST_F(OutSideLayerTest, FreeButtonFromEqualTimeOnAndOffForTwoSecondsAfterATap) {
    std::vector<int> sent;
    korvane::ProtoBuilder::setTransport([&](int id, std::optional<std::string_view>) { sent.push_back(id); });
    auto c = record(13);
    c->mutable_vip()->set_level(2);
    auto& p = korvane::Player::instance();
    // Set before entry because the free time is worked out from the player's VIP level, and the
    // upgrade's end below is built on it.
    p.charInfo = c;  // the free time is the VIP row's
    const std::int64_t freeSeconds = korvane::PlayerRules::getFreeSpeedupTime(p);
    ASSERT_GT(freeSeconds, 0);
    const std::int64_t now = p.getServerTime();
    auto* iron = c->mutable_buildings()->mutable_buildings(9);
    iron->set_upgradestarttime((now - 100) * 1000);
    iron->set_upgradeendtime((now + freeSeconds + 1) * 1000);
    enterOutside(c);
    sent.clear();  // the base's legion request
    auto& record101 = out->factoryNames().at(101);
    auto& free = *record101.freeButton;
    out->updateTime();
    EXPECT_TRUE(record101.barBg->isVisible());
    EXPECT_FALSE(free.isVisible());
    iron->set_upgradeendtime((now + freeSeconds) * 1000);
    // The end time was changed behind the view's back; this event announces it before the next
    // update compares it with the free time.
    korvane::globalDispatcher().dispatch(svr::S2C_BUILDING_UPGRADE_STARTED, 101);
    out->updateTime();
    ASSERT_TRUE(free.isVisible());
    EXPECT_TRUE(free.isTouchEnabled());

    tapPlot(free, {free.getContentSize().width / 2, free.getContentSize().height / 2});
    EXPECT_EQ(sent, std::vector<int>{svr::C2S_BUILDING_SPEEDUP_UPGRADE});
    EXPECT_FALSE(free.isTouchEnabled());
    EXPECT_FALSE(free.isBright());
    // At 1.9 seconds after the tap the button is still off, at 2.1 it takes touches again, which
    // encloses the two-second pause.
    advance(1.9f);
    EXPECT_FALSE(free.isTouchEnabled());
    advance(0.2f);
    EXPECT_TRUE(free.isTouchEnabled());
    // Takes out the transport that writes into the local list.
    korvane::ProtoBuilder::reset();
}

// With the setting off, a tag is visible just as long as a finger is down. The setting is stored
// before the view is entered, so the tags start hidden.
TEST_F(OutSideLayerTest, NameTagsOffBySettingShowWhileAFingerIsDown) {
    engine::UserDefault::instance().setBoolForKey("name", false);
    enterOutside(record(13));
    const auto tag = out->factoryNames().at(101).nameBg;
    EXPECT_FALSE(tag->isVisible());
    auto& touches = engine::Director::instance().getEventDispatcher();
    touches.dispatchTouches(engine::TouchPhase::Began, {{0, {320, 480}}});
    EXPECT_TRUE(tag->isVisible());
    touches.dispatchTouches(engine::TouchPhase::Ended, {{0, {320, 480}}});
    EXPECT_FALSE(tag->isVisible());
    engine::UserDefault::instance().setBoolForKey("name", true);  // read again at the next touch end
    touches.dispatchTouches(engine::TouchPhase::Began, {{0, {320, 480}}});
    // A finger going down shows the tags whatever the setting says, so only the state after it
    // lifts tells that the new value was read.
    touches.dispatchTouches(engine::TouchPhase::Ended, {{0, {320, 480}}});
    EXPECT_TRUE(tag->isVisible());
}

// The rows sit on both sides of each limit. Otherwise than in English, a label over 80 wide gets a
// 140 tag, one over 60 a 120 tag, and the rest 100; 80 and 60 themselves fall to the smaller size.
// In English the one limit is 120, between tags of 220 and 160.
TEST(OutSideNameTagTest, SizeAndLabelPlaceByTheLabelsWidth) {
    struct Row {
        float width;
        bool english;
        engine::Size size;
        engine::Vec2 label;
    };
    for (auto r :
         {Row{81, false, {140, 40}, {82, 20}}, Row{80, false, {120, 40}, {72, 20}}, Row{61, false, {120, 40}, {72, 20}},
          Row{60, false, {100, 40}, {60, 20}}, Row{121, true, {220, 40}, {120, 20}},
          Row{120, true, {160, 40}, {82, 20}}, Row{10, true, {160, 40}, {82, 20}}}) {
        SCOPED_TRACE(testing::Message() << r.width << (r.english ? " en" : ""));
        const auto [size, label] = korvane::game_world::nameTagFor(r.width, r.english);
        EXPECT_EQ(size, r.size);
        EXPECT_EQ(label, r.label);
    }
}

// Starts at the smallest scale, goes to a valid one in between, and then tries a step just beyond
// either end.
TEST_F(OutSideLayerTest, ZoomStepsOutsideMinToTwiceMinAreIgnored) {
    enterOutside(record(13));
    const auto& cam = out->camera();
    const float min = cam.minScrollInnerScale;
    EXPECT_FLOAT_EQ(cam.maxScrollInnerScale, 2 * min);
    EXPECT_FLOAT_EQ(cam.nowScale, min);
    out->changeScrollContainerSize(min * 1.5f);
    EXPECT_FLOAT_EQ(cam.nowScale, min * 1.5f);
    // Values outside the range are dropped and not pulled to the nearest limit: the scale stays at
    // 1.5 times the minimum instead of going to 1 or 2 times.
    for (float s : {min * 0.99f, min * 2.01f}) {
        out->changeScrollContainerSize(s);
        EXPECT_FLOAT_EQ(cam.nowScale, min * 1.5f) << s;
    }
    out->changeToMinScale();
    EXPECT_FLOAT_EQ(cam.nowScale, min);
}

}  // namespace
