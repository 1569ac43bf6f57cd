// Game-world view switching, the battle root, the guide node and the start-up popup queue.
#include <gtest/gtest.h>

#include <functional>

#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/ui/SceneViews.h"
#include "src/ui/StandInScreen.h"
#include "src/ui/ViewHooks.h"
#include "engine/platform/UserDefault.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/Global.h"
#include "src/core/model/Player.h"
#include "tests/src/ui/ChooserStandIn.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::PopChain;
using korvane::SceneType;
using Names = std::vector<std::string>;

using viewstest::ChooserStandIn;

// Exercises world view switching, the general chooser, the battle entry points and the popup queue
// through LayerManager's static calls, against a world layer that SetUp creates for each case. The
// state those calls share sits in LayerManager, so cases read it back through showSceneType, live,
// getModal and popChain, while uiSwitches on the world layer and the recorded music hooks show the
// side effects. The queue cases play the main scene's part with a tick that calls onPopChainEvent
// only while the status is ALIVE. An entry that has run leaves the queue waiting for a resume,
// which comes from changeScene, an explicit call or a closing popup.
class SceneViewsTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useStandInMailbox();
        world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::createLayer("GameWorldLayer", view));
        auto& hooks = korvane::ViewHooks::instance();
        // Both hooks append to one list, so a case can check the order of stop and start as well
        // as their number.
        hooks.startMusicTimer = [this] { music.push_back("start"); };
        hooks.stopMusic = [this] { music.push_back("stop"); };
        advance(0.05f);
    }
    std::shared_ptr<korvane::GameWorldLayer> world;
    Names music;
};

TEST_F(SceneViewsTest, ChangeSceneShowsTheNewViewAndHidesTheOneBefore) {
    auto base = LayerManager::changeScene(SceneType::kBase);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getName(), "baseLayer");
    EXPECT_TRUE(base->isVisible());
    EXPECT_EQ(world->uiSwitches, Names{"btnWorld"});
    EXPECT_EQ(LayerManager::popChain().status(), PopChain::ALIVE);

    // Paused by hand first, so that the ALIVE below can only come from the repeated changeScene:
    // even a switch to the view already shown resumes the queue.
    LayerManager::popChain().pause();
    EXPECT_EQ(LayerManager::changeScene(SceneType::kBase), base);  // same type: shown again, nothing hidden
    EXPECT_TRUE(base->isVisible());
    EXPECT_EQ(LayerManager::popChain().status(), PopChain::ALIVE);

    auto map = LayerManager::changeScene(SceneType::kWorld);
    EXPECT_TRUE(map->isVisible());
    EXPECT_FALSE(base->isVisible());
    // One entry after three switches: the two to the base touch no music, only the one to the
    // world stops it.
    EXPECT_EQ(music, Names{"stop"});
    LayerManager::changeScene(SceneType::kOutSide);
    EXPECT_FALSE(map->isVisible());
    EXPECT_EQ(music, (Names{"stop", "start"}));  // leaving the world brings the music back

    auto legion = LayerManager::changeScene(SceneType::kLegion);
    EXPECT_EQ(legion->getName(), "legoinLayer");
    LayerManager::changeScene(SceneType::kCrossWar);
    // The local pointer keeps the legion view alive after LayerManager has taken it out of the
    // tree, so its parent can still be asked for. The base and the map above were only made
    // invisible.
    EXPECT_EQ(legion->getParent(), nullptr);  // the legion view goes when hidden
    // Six calls to changeScene give six entries, so the repeated kBase reports its switch again.
    // kBase records btnWorld, kWorld btnOutSide and kOutSide btnBase: the name is not that of the
    // view just opened.
    EXPECT_EQ(world->uiSwitches, (Names{"btnWorld", "btnWorld", "btnOutSide", "btnBase", "legoin", "crossWar"}));
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kCrossWar);
}

TEST_F(SceneViewsTest, ANewGameWorldStartsWithoutARecordedView) {
    LayerManager::changeScene(SceneType::kWorld);
    LayerManager::reSet();
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kWorld);  // a reset keeps it
    // Creating the layer is what drops the recorded view. Without that, LayerManager would go on
    // naming a view that belongs to the former world.
    world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::createLayer("GameWorldLayer", view));
    EXPECT_EQ(LayerManager::showSceneType(), std::nullopt);
    music.clear();
    LayerManager::changeScene(SceneType::kBase);
    // Had kWorld still been recorded, this switch would count as leaving the world and push
    // "start", as the switch to kOutSide does in the case above.
    EXPECT_TRUE(music.empty());  // the first switch hides nothing
    EXPECT_FALSE(world->view(SceneType::kWorld)->isVisible());
}

TEST_F(SceneViewsTest, GeneralChoiceAndScreenBoundary) {
    LayerManager::add<ChooserStandIn>("MilitarySchoolLayer", "StandInScreen.csb");
    engine::Value chosen;
    auto school = LayerManager::showChooseGeneralLayer(
        view, [&](const engine::Value& id) { chosen = id; }, engine::Value::record({{"resourceType", 3}}));
    auto chooser = std::dynamic_pointer_cast<ChooserStandIn>(school);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->choosing);
    EXPECT_EQ(chooser->args()["resourceType"].asInt(), 3);
    chooser->choose(engine::Value(7));
    EXPECT_EQ(chosen.asInt(), 7);
    // The callback is not used up by the first choice: a second one reaches it too, and a null
    // value is passed on as it is. Choosing does not close the layer either, it still hangs on the
    // view afterwards.
    chooser->choose(engine::Value());
    EXPECT_TRUE(chosen.isNull());
    EXPECT_EQ(school->getParent(), view.get());

    // The boundary is the visible part in map coordinates, so a shift of the background comes back
    // with its sign turned: x -100 gives left 100, y -200 gives bottom 200. The top adds 1.3
    // screen heights, for a height of 960 that is 1248 + 200 = 1448.
    world->worldLayer->mapBackground->setPosition(-100, -200);
    auto b = LayerManager::getScreenBoundary();
    ASSERT_TRUE(b.has_value());
    const auto screen = engine::Director::instance().getVisibleSize();
    EXPECT_FLOAT_EQ(b->left, 100);
    EXPECT_FLOAT_EQ(b->right, screen.width + 100);
    EXPECT_FLOAT_EQ(b->top, 1.3f * screen.height + 200);
    EXPECT_FLOAT_EQ(b->bottom, 200);
}

TEST_F(SceneViewsTest, BattleRootAndOverlaysKeepTheirDrawOrders) {
    auto root = LayerManager::getBattleRoot();
    EXPECT_EQ(root, LayerManager::getBattleRoot());
    EXPECT_EQ(root->getName(), "BattleRoot");
    EXPECT_EQ(root->getLocalZOrder(), 1);
    // isGuideNode only looks and returns null while there is no node. getGuideNode creates it on
    // the first call and returns the same one later, so the order of these checks matters.
    EXPECT_EQ(LayerManager::isGuideNode(), nullptr);
    auto guide = LayerManager::getGuideNode();
    EXPECT_EQ(guide->getLocalZOrder(), 20);
    EXPECT_EQ(LayerManager::isGuideNode(), guide);
    EXPECT_EQ(LayerManager::getGuideNode(), guide);
}

TEST_F(SceneViewsTest, BattleHidesTheSceneViewAndRunsTheOneShotCallbackOnce) {
    // The entry points alone: a recording stand-in plays the battle.
    LayerManager::add<korvane::StandIn<"BattleLayer">>("BattleLayer", "StandInScreen.csb");
    int first = 0, second = 0;
    LayerManager::registOnShowBattle([&] { ++first; });
    // There is one slot for the callback: the second registration replaces the first, so only
    // `second` may rise.
    LayerManager::registOnShowBattle([&] { ++second; });
    // showBattle spreads the report over the layer's arguments: battleResult arrives as "battle",
    // the whole report as "instanceBattleReport", and the second name as the defender's.
    auto report = engine::Value::record({{"battleResult", engine::Value::record({{"result", 1}})}, {"id", 7}});
    auto battle = LayerManager::showBattle(report, "Rex", "Ann");
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->getParent(), LayerManager::getBattleRoot().get());
    EXPECT_EQ(battle->getLocalZOrder(), 5);
    EXPECT_EQ(LayerManager::live("BattleLayer"), battle);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(first + second, 1);
    EXPECT_EQ(second, 1);
    auto args = std::dynamic_pointer_cast<korvane::StandInScreen>(battle)->args();
    EXPECT_EQ(args["battle"]["result"].asInt(), 1);
    EXPECT_EQ(args["instanceBattleReport"]["id"].asInt(), 7);
    EXPECT_EQ(args["info"]["defender"]["name"].asText(), "Ann");

    std::weak_ptr<korvane::ViewBase> old = battle;
    // The local reference has to go first, or the weak pointer could not expire even though
    // LayerManager had let the first battle go.
    battle.reset();
    auto replaced = LayerManager::showBattle(report, "Rex", "Ann");  // a second battle replaces the first
    EXPECT_TRUE(old.expired());
    // Still 1 after a second battle: the callback was cleared when it ran.
    EXPECT_EQ(second, 1);

    music.clear();
    LayerManager::exitBattle();
    EXPECT_EQ(LayerManager::live("BattleLayer"), nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(music, Names{"start"});
}

TEST_F(SceneViewsTest, PopupQueueRunsByPriorityOnePerResume) {
    useProbePopup();
    Names ran;
    // The lower number runs first and equal numbers keep the order of their pushes, so 10, 1, 10
    // for a, b, c runs as b, a, c.
    LayerManager::popChainPush(10, [&] { ran.push_back("a"); });
    LayerManager::popChainPush(1, [&] { ran.push_back("b"); });
    LayerManager::popChainPush(10, [&] { ran.push_back("c"); });
    // The main scene ticks only while the queue is alive.
    auto tick = [] {
        if (LayerManager::popChain().status() == PopChain::ALIVE) LayerManager::onPopChainEvent();
    };
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_TRUE(ran.empty());  // a new queue is paused

    LayerManager::changeScene(SceneType::kBase);  // resumes
    tick();
    // This tick runs nothing, since the entry before it used up the resume.
    tick();
    EXPECT_EQ(ran, Names{"b"});
    LayerManager::popChainResume();
    tick();
    EXPECT_EQ(ran, (Names{"b", "a"}));

    // A stacked screen or the guide node holds the queue back; an open popup does not.
    LayerManager::popChainResume();
    LayerManager::createLayer("MailLayer");
    tick();
    EXPECT_EQ(ran.size(), 2u);
    LayerManager::removeLayer("MailLayer");  // the game world's onShowAgain resumes while the base shows
    LayerManager::getGuideNode();
    tick();
    EXPECT_EQ(ran.size(), 2u);
    LayerManager::isGuideNode()->removeFromParent();
    LayerManager::createModal("ProbePopup");
    tick();
    EXPECT_EQ(ran, (Names{"b", "a", "c"}));

    // Empty: the queue dies, and nothing pushed later runs until the next reset.
    LayerManager::popChainResume();
    tick();
    EXPECT_EQ(LayerManager::popChain().status(), PopChain::DEAD);
    // A dead queue ignores the push, and the resume that follows does not revive it, so "late"
    // never runs.
    LayerManager::popChainPush(5, [&] { ran.push_back("late"); });
    LayerManager::popChainResume();
    tick();
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(SceneViewsTest, MainSceneEntriesComeOneAtATimeAndTheWarNoticeOncePerDay) {
    auto& player = korvane::Player::instance();
    // A fresh message, so every field not set below has its protobuf default.
    player.charInfo = std::make_shared<korvane::proto::CharInfoProto>();
    const auto day = static_cast<int>(player.getServerDay());
    auto& info = *player.charInfo;
    info.set_ishungup(true);
    // The monthly card runs from day - 3 to day + 3 and was last claimed yesterday, so its reward
    // is due. The weekly card has the same span but was claimed today, so no popup for it stands
    // in the list of steps.
    info.mutable_monthlycard()->set_buyday(day - 3);
    info.mutable_monthlycard()->set_expireday(day + 3);
    info.mutable_monthlycard()->set_lastclaimedday(day - 1);
    info.mutable_weeklycard()->set_buyday(day - 3);
    info.mutable_weeklycard()->set_expireday(day + 3);
    info.mutable_weeklycard()->set_lastclaimedday(day);  // claimed today
    info.set_lastspindailyslotday(day);                  // spun today
    info.set_guildid(9);
    info.set_lv(61);
    info.mutable_empiremainbldginfo()->set_status(3);
    info.set_crosswaractive(1);
    // init comes before the push through the player's hooks, and both come before changeScene,
    // whose resume sets the filled queue going.
    LayerManager::init();
    player.hooks.popChainPush(1, [] { LayerManager::createModal("StoryRewardLayer"); });  // from the model
    LayerManager::initPopChains();
    LayerManager::changeScene(SceneType::kBase);

    auto tick = [] {
        if (LayerManager::popChain().status() == PopChain::ALIVE) LayerManager::onPopChainEvent();
    };
    struct Step {
        const char* popup;
        // Whether closing the popup resumes the queue by itself. Where it does not, the loop's own
        // resume is needed to reach the next step.
        bool resumesOnClose;
    };
    // The order is part of the check: each popup must be the one open at its turn, and it is
    // closed before the next may come.
    for (const Step& s : {Step{"StoryRewardLayer", false}, Step{"Popup11", true}, Step{"PopGetMonthlyCardReward", true},
                          Step{"FirstChargePop", true}, Step{"SecondDayLogin", true},
                          Step{"CrossWarPopupNotice", false}, Step{"PopupGuildWarNotice", false}}) {
        SCOPED_TRACE(s.popup);
        tick();
        tick();
        auto popup = LayerManager::getModal(s.popup);
        ASSERT_NE(popup, nullptr);
        popup->removeFromParent();
        EXPECT_EQ(LayerManager::popChain().status(), s.resumesOnClose ? PopChain::ALIVE : PopChain::PAUSED);
        LayerManager::popChainResume();
    }
    EXPECT_EQ(engine::UserDefault::instance().getIntegerForKey("GuildWarTipDate&Battle"), day);
    LayerManager::popChainResume();
    tick();
    EXPECT_EQ(LayerManager::popChain().status(), PopChain::DEAD);

    // The same day again: neither war notice shows, and a reconnect shows no second-day offer.
    LayerManager::reSet();
    // After reSet a new world layer is needed as well, because a reset keeps the recorded view.
    world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::createLayer("GameWorldLayer", view));
    info.set_ishungup(false);
    info.clear_monthlycard();
    korvane::Global.canShowFirstChargeAndSecondDay = false;
    LayerManager::initPopChains();
    // Two entries are still queued, but both run in the loop below without opening a war notice.
    // The size alone therefore does not tell how many popups will be seen.
    EXPECT_EQ(LayerManager::popChain().size(), 2u);
    LayerManager::changeScene(SceneType::kBase);
    for (int i = 0; i < 2; ++i) {
        tick();
        LayerManager::popChainResume();
    }
    EXPECT_EQ(LayerManager::getModal("CrossWarPopupNotice"), nullptr);
    EXPECT_EQ(LayerManager::getModal("PopupGuildWarNotice"), nullptr);
    EXPECT_EQ(LayerManager::popChain().size(), 0u);
}

}  // namespace
