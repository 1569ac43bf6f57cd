// The home scene: the music timer, the guide check, the tip buttons it keeps and the war notice.
#include <gtest/gtest.h>

#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Touch.h"
#include "proto/MessageIds.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/TextIds.h"
#include "src/features/game_world/HomeScene.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideView.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/army/ArmyLayer.h"
#include "src/ui/ViewHooks.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/event/EventDispatcher.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/features/game_world/GameWorldFixture.h"

namespace {

using korvane::LayerManager;
using korvane::SceneType;
using korvane::game_world::HomeScene;
using Names = std::vector<std::string>;

// Fixture that puts a home scene into the test scene and records its audio calls as strings, so
// the tests can compare order and count. The scene reads process-wide state (the player record,
// the guide manager, the world layer, the app hooks), so that state is filled before the scene is
// made and cleared after the test.
class HomeSceneTest : public gameworldtest::GameWorldTest {
protected:
    // The record and the guide manager are set before create, because the scene already builds its
    // buttons from the record there. The audio hooks go in between create and addChild, so sounds
    // of the entry are recorded. The default step 7 lies in the range of four and above, where
    // neither the novice guide nor the tutorial question opens and gets in the way.
    std::shared_ptr<HomeScene> open(int guideStep = 7) {
        auto c = record(13);
        c->set_guidestep(guideStep);
        korvane::Player::instance().charInfo = c;
        korvane::guideManager() = korvane::GuideManager::create(1);
        home = HomeScene::create();
        home->playMusic = [this](const std::string& f) { music.push_back(f); };
        home->stopMusic = [this] { music.push_back("stop"); };
        home->playSound = [this](const std::string& f) { sounds.push_back(f); };
        scene().addChild(home);
        return home;
    }
    // The scene leaves its parent while the shared objects still exist, and they are reset
    // afterwards. A test that never made a scene has a null home here. The app hooks must be
    // dropped because the back key test stores lambdas that refer to its local variables.
    void TearDown() override {
        if (home) home->removeFromParent();
        home.reset();
        korvane::guideManager().reset();
        korvane::currentWorldLayer().reset();
        korvane::AppHooks.reset();
        GameWorldTest::TearDown();
    }
    // The guide last started; the novice guide and the stories end at once until their runners come.
    static std::string runningGuide() {
        const auto& m = korvane::guideManager();
        return m ? m->lastStarted() : "";
    }
    // Times are in milliseconds while getServerTime counts seconds, so callers multiply by 1000.
    // The queue owns the returned message. A test may edit it in place to change the troop the
    // scene sees, but not after clearing the queue. The player record must be set before the call.
    static korvane::proto::MovingTroopProto* addTroop(std::int64_t id, int type, int status, std::int64_t startMs,
                                                      std::int64_t endMs) {
        auto* t = korvane::Player::instance().charInfo->mutable_movingtroopsqueue()->add_movingtroops();
        t->set_uniqid(id);
        t->set_type(type);
        t->set_status(status);
        t->set_starttime(startMs);
        t->set_endtime(endMs);
        return t;
    }
    // Looks only at the first button, so it finds the march time just while btnMarch heads the
    // column. It returns null when there are no buttons, or when the first one has no text child
    // of that name.
    std::shared_ptr<engine::ui::Text> marchLabel() const {
        auto b = home->tipButtons->getButtons();
        return b.empty() ? nullptr : std::dynamic_pointer_cast<engine::ui::Text>(b[0]->getChildByName("labTime"));
    }
    std::shared_ptr<HomeScene> home;
    Names music;
};

TEST_F(HomeSceneTest, MusicStartsAtOnceThenEvery300sAndTenSecondsAfterTheWorldMap) {
    open();
    ASSERT_NE(LayerManager::live("GameWorldLayer"), nullptr);
    step(0.016f);
    EXPECT_EQ(music, Names{"backgroundmusic2.mp3"});
    // 150 + 149.9 = 299.9 seconds stays just under the 300 second period, and the next 0.2 carries
    // the counter past it.
    step(150);
    step(149.9f);
    EXPECT_EQ(music.size(), 1u);
    step(0.2f);
    EXPECT_EQ(music.size(), 2u);

    LayerManager::changeScene(SceneType::kWorld);
    EXPECT_EQ(music.back(), "stop");
    step(400);  // no music time while the world map shows
    // Three entries: two plays and the "stop" from the scene change. The 400 seconds would have
    // been enough for another play if the counter had run on the map.
    EXPECT_EQ(music.size(), 3u);
    LayerManager::changeScene(SceneType::kBase);  // leaving the map restarts the timer
    // Coming back sets the counter to 290 instead of zero, which leaves ten seconds to wait: 290 +
    // 9.9 = 299.9 is still silent, and 0.2 more starts the music.
    EXPECT_FLOAT_EQ(home->musicCounter(), 290);
    step(9.9f);
    EXPECT_EQ(music.size(), 3u);
    step(0.2f);
    EXPECT_EQ(music, (Names{"backgroundmusic2.mp3", "backgroundmusic2.mp3", "stop", "backgroundmusic2.mp3"}));
}

// A chapter poster on the guide node holds the music timer back until it is gone.
TEST_F(HomeSceneTest, TheChapterPosterHoldsTheMusicTimer) {
    open();
    step(0.016f);
    ASSERT_EQ(music.size(), 1u);
    korvane::guideManager()->startGuide("Chapter", engine::Value::record({{"chapterId", 1}}));
    auto node = std::dynamic_pointer_cast<korvane::GuideView>(LayerManager::isGuideNode());
    ASSERT_TRUE(node && node->getPosterVisable());
    // Sampled only once the poster is up, so that the comparison after four seconds shows a
    // counter standing still and not merely a slow one.
    const float counted = home->musicCounter();
    step(4);
    EXPECT_FLOAT_EQ(home->musicCounter(), counted);
    // Small steps let the poster play itself out. The limit of 300 steps of 0.05, or 15 seconds,
    // makes a poster that never closes fail the next check instead of hanging the test.
    for (int i = 0; i < 300 && node->getPosterVisable(); ++i) step(0.05f);
    EXPECT_FALSE(node->getPosterVisable());
    step(1);
    EXPECT_GT(home->musicCounter(), counted);
    node->removeFromParent();
}

// The step in the record picks one of three ways in: 0 and 1 start the novice guide, 2 and 3 ask
// whether to continue, and from 4 on nothing is started or asked. 4 is tested as the boundary and
// 9 as a value well beyond it.
TEST_F(HomeSceneTest, GuideCheckByGuideStep) {
    struct Row {
        int step;
        const char* guideAtEntry;
        bool asks;
    };
    for (auto r : {Row{0, "Novice", false}, Row{1, "Novice", false}, Row{2, "", true}, Row{3, "", true},
                   Row{4, "", false}, Row{9, "", false}}) {
        SCOPED_TRACE(r.step);
        // Every row needs a fresh entry, so the scene of the row before is detached and the layer
        // manager cleared first. Otherwise a question box left from one row could be found in the
        // next.
        if (home) home->removeFromParent();
        LayerManager::reSet();
        open(r.step);
        EXPECT_EQ(runningGuide(), r.guideAtEntry);
        auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
        ASSERT_EQ(box != nullptr, r.asks);
        if (box) {
            EXPECT_EQ(box->text(), korvane::TT(korvane::txt::home::LikeContinueTutorial).text());
            EXPECT_EQ(box->btnSure->getTitleText(), korvane::TT(korvane::txt::home::Start).text());
            EXPECT_EQ(box->btnQuit->getTitleText(), korvane::TT(korvane::txt::home::Skip).text());
            box->removeFromParent();
        }
        // Four or more lets the start-up popups go on.
        korvane::guideManager()->exitGuide();
        // Paused by hand so that ALIVE afterwards can only come from checkForQuestGuide resuming
        // the chain. For steps below four the chain has to stay paused, since the guide or the
        // question comes first.
        LayerManager::popChain().pause();
        home->checkForQuestGuide();
        EXPECT_EQ(LayerManager::popChain().status() == korvane::PopChain::ALIVE, r.step >= 4);
        // For steps 2 and 3 the repeated check may put the question up again, and it must not stay
        // open into the next row.
        if (auto again = LayerManager::getModal("Popup11")) again->removeFromParent();
    }
}

TEST_F(HomeSceneTest, GuideQuestionStartsTheNoviceGuideOrSkipsKeepingTheStep) {
    open(2);
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
    ASSERT_NE(box, nullptr);
    std::vector<int> sent;
    // Collects the id of whatever message goes out, so an empty list later proves that skipping
    // told the server nothing.
    korvane::ProtoBuilder::setTransport([&](int id, std::optional<std::string_view>) { sent.push_back(id); });
    ASSERT_EQ(korvane::guideManager()->stepIndex(), 0);
    box->cancel();
    advance(0.5f);
    EXPECT_EQ(runningGuide(), "");
    // Skipped: the manager's own step index is past its end, nothing goes out and the record's step stays,
    // so the question comes again at the next entry.
    EXPECT_EQ(korvane::guideManager()->stepIndex(), korvane::GuideManager::kStepsEnd);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(korvane::Player::instance().charInfo->guidestep(), 2);

    // The record still says step 2, so calling the check again asks the same question without a
    // new scene. This time the answer is yes, and only that starts the novice guide.
    home->checkForQuestGuide();
    box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
    ASSERT_NE(box, nullptr);
    box->confirm();
    advance(0.5f);
    EXPECT_EQ(runningGuide(), "Novice");
}

TEST_F(HomeSceneTest, NewChapterStartsItsStoryOnlyWhileItsStatusIsZero) {
    open();
    // A reference into the live record: the event carries no chapter data of its own, and the
    // scene reads id and value from here when it arrives. With value 1 the event is ignored. With
    // value 0 the story starts and takes the status id, 4, as its chapterId.
    auto& status = *korvane::Player::instance().charInfo->mutable_storyquests()->mutable_storychapterstatus();
    status.set_id(4);
    status.set_value(1);
    korvane::globalDispatcher().dispatch(svr::S2C_STORY_QUEST_NEW_CHAPTER, 0);
    EXPECT_EQ(runningGuide(), "");
    status.set_value(0);
    korvane::globalDispatcher().dispatch(svr::S2C_STORY_QUEST_NEW_CHAPTER, 0);
    EXPECT_EQ(runningGuide(), "Chapter");
    EXPECT_EQ(korvane::guideManager()->lastParams()["chapterId"].asInt(), 4);
}

TEST_F(HomeSceneTest, BackKeyAsksOnceThenQuitsOnASecondPress) {
    std::vector<int> notices;
    int quits = 0;
    korvane::AppHooks.showNotice = [&](int id) { notices.push_back(id); };
    korvane::AppHooks.endApplication = [&] { ++quits; };
    open();
    auto& keys = engine::Director::instance().getEventDispatcher();
    keys.dispatchKey(engine::KeyCode::Back, false);
    EXPECT_EQ(notices, std::vector<int>{9759});
    EXPECT_EQ(quits, 0);
    keys.dispatchKey(engine::KeyCode::Back, false);
    EXPECT_EQ(quits, 1);
}

TEST_F(HomeSceneTest, CreationPublishesTheSceneAndItsSharedAnimations) {
    open();
    EXPECT_EQ(HomeScene::current(), home);
    home->removeFromParent();
    EXPECT_EQ(HomeScene::current(), home);  // kept after the scene exits
    auto& cache = engine::AnimationCache::instance();
    for (const char* name :
         {"blueShiningForever", "greenShiningForever", "purpleShiningForever", "orangeShiningForever"}) {
        auto a = cache.getAnimation(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FLOAT_EQ(a->delayPerUnit, 0.15f);
        // 2147483647 is 2^31 - 1, the largest signed 32-bit value, so these shared animations in
        // effect never run out of loops.
        EXPECT_EQ(a->loops, 2147483647u);
    }
    auto flame = cache.getAnimation("planeFireTail");
    ASSERT_NE(flame, nullptr);
    EXPECT_FLOAT_EQ(flame->delayPerUnit, 0.1f);
    // Creating a scene is enough to replace the published one; it need not be added to a parent.
    auto next = HomeScene::create();
    EXPECT_EQ(HomeScene::current(), next);
}

TEST_F(HomeSceneTest, TipButtonsFollowTroopsAndAttacks) {
    open();
    auto& c = *korvane::Player::instance().charInfo;
    auto& bus = korvane::globalDispatcher();
    EXPECT_TRUE(home->tipButtons->entries().empty());
    auto* t = c.mutable_movingtroopsqueue()->add_movingtroops();
    t->set_uniqid(9);
    t->set_type(1);
    t->set_status(3);
    // 65 seconds from now, turned into milliseconds. It is the value that later reads "01m05s"
    // under the button.
    t->set_endtime((korvane::Player::instance().getServerTime() + 65) * 1000);
    // Changing the record alone shows nothing: the buttons are rebuilt when a troop event arrives.
    // The same holds for removal at the end of the test, where the queue is cleared first and the
    // status event then takes the button away.
    bus.dispatch(svr::S2C_TROOP_SENT_OUT, 0);
    ASSERT_TRUE(home->tipButtons->isButtonExist("btnMarch"));
    // The column stands near the right edge; the time under the march button ends inside the screen from the
    // moment the button is made, and after every tick.
    auto rightOfTime = [&] {
        // The right end of the label in screen coordinates, with its own scale and its parents'
        // taken into account. A missing label gives a huge number, so the comparison with the
        // screen width fails instead of passing by accident.
        auto l = home->tipButtons->getButtons()[0]->getChildByName("labTime");
        return l ? l->convertToWorldSpace({l->getContentSize().width, 0}).x + 3 : 1e9f;  // 3: the outline
    };
    const float screenWidth = engine::Director::instance().getVisibleSize().width;
    EXPECT_LE(rightOfTime(), screenWidth);
    c.set_attackiscoming(true);
    bus.dispatch(svr::S2C_ATTACK_IS_COMING, true, 1);
    bus.dispatch(svr::S2C_ATTACK_IS_COMING, true, 1);
    ASSERT_EQ(home->tipButtons->entries().size(), 2u);  // pushed once
    EXPECT_EQ(home->tipButtons->entries()[0].key, "btnMarch");
    EXPECT_EQ(home->tipButtons->entries()[1].key, "btnAttacked");
    // Called directly so that the label is refreshed without waiting for the one-second tick.
    home->updateTime();
    auto lab = std::dynamic_pointer_cast<engine::ui::Text>(
        home->tipButtons->getButtons()[0]->getChildByName("labTime"));
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->getString(), "01m05s");
    EXPECT_LE(rightOfTime(), screenWidth);

    c.mutable_movingtroopsqueue()->clear_movingtroops();
    bus.dispatch(svr::S2C_TROOP_STATUS_CHANGED, 0);
    EXPECT_FALSE(home->tipButtons->isButtonExist("btnMarch"));
}

TEST_F(HomeSceneTest, WarNoticeOncePerServerDayPerStage) {
    open();
    auto& c = *korvane::Player::instance().charInfo;
    c.set_guildid(5);
    c.set_lv(61);
    // Sends one castle state and tells whether the notice is open afterwards. That answer is
    // meaningful on repeated calls because a notice still open from an earlier call is removed
    // before the new decision.
    auto castle = [&](int status, int winner) {
        auto m = std::make_shared<korvane::proto::EmpireMainBldgNodeProto>();
        m->set_castleid(37);
        m->set_status(status);
        m->set_lastwinnerguildid(winner);
        korvane::globalDispatcher().dispatch(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, engine::MessagePtr(m), true);
        return LayerManager::getModal("PopupGuildWarNotice") != nullptr;
    };
    EXPECT_TRUE(castle(1, 5));
    EXPECT_FALSE(castle(1, 5));  // the open one is removed first; the day is taken
    EXPECT_TRUE(castle(2, 0));   // the battle stage has its own day
    EXPECT_FALSE(castle(3, 0));
    c.set_lv(60);
    EXPECT_FALSE(castle(1, 5));
}

// The choice works in two stages: the troops are sorted into ranked groups by type and status, and
// the end time decides only inside the first group that has a troop. The function needs just the
// list, so no scene is opened.
TEST(MarchButtonTest, ShowsTheFirstGroupsTroopThatEndsFirst) {
    namespace TS = korvane::mdl::TroopStatus;
    namespace MT = korvane::mdl::MovingTroopType;
    struct Troop {
        std::int64_t id;
        int type, status;
        std::int64_t end;
    };
    struct Row {
        const char* what;
        std::vector<Troop> troops;
        std::int64_t shown;
    };
    // The expected troop is the second in the list throughout, so taking the first would fail.
    // Except in the row about one group, it also ends later than its rival, for example 90 against
    // 5, so comparing end times alone would fail too.
    const std::vector<Row> rows{
        {"an empire troop on its way beats every normal troop",
         {{1, MT::Normal, TS::CollectFull, 5}, {2, MT::LocalEmpire, TS::OnWay2Target, 90}},
         2},
        {"an empire troop holding beats one on its way",
         {{1, MT::TopEmpire, TS::OnWay2Target, 5}, {2, MT::TopEmpire, TS::OnHoldInNodeWait4Battle, 90}},
         2},
        {"in one group the one ending first",
         {{1, MT::Normal, TS::OnWay2Target, 50}, {2, MT::Normal, TS::OnWay2Target, 20}},
         2},
        {"a full collection before a running one",
         {{1, MT::Normal, TS::CollectingResource, 5}, {2, MT::Normal, TS::CollectFull, 50}},
         2},
        {"any troop holding before a normal troop on its way",
         {{1, MT::Normal, TS::OnWay2Target, 5}, {2, MT::NpcCity, TS::OnHoldInNodeWait4Battle, 50}},
         2},
        {"on its way back before fighting",
         {{1, MT::Normal, TS::TroopIsFighting, 5}, {2, MT::CrossNormal, TS::OnWayBackBase, 50}},
         2},
        {"fighting before every other troop",
         {{1, MT::NpcCity, TS::OnWay2Target, 5}, {2, MT::Normal, TS::TroopIsFighting, 50}},
         2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        google::protobuf::RepeatedPtrField<korvane::proto::MovingTroopProto> list;
        for (const auto& t : r.troops) {
            auto* m = list.Add();
            m->set_uniqid(t.id);
            m->set_type(t.type);
            m->set_status(t.status);
            m->set_endtime(t.end);
        }
        const auto* shown = korvane::game_world::getMarchButtonShowTroopData(list);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->uniqid(), r.shown);
    }
    // An empty list gives null, so a caller has to check the result before reading a troop from
    // it.
    EXPECT_EQ(korvane::game_world::getMarchButtonShowTroopData({}), nullptr);
}

TEST_F(HomeSceneTest, MarchLabelByTheShownTroopsState) {
    namespace TS = korvane::mdl::TroopStatus;
    namespace MT = korvane::mdl::MovingTroopType;
    open();
    const std::int64_t now = korvane::Player::instance().getServerTime();
    // Started 30 seconds ago and ending in 70, so 30 of 100 seconds are done, which the first row
    // below expects as "30%".
    auto* t = addTroop(7, MT::Normal, TS::CollectingResource, (now - 30) * 1000, (now + 70) * 1000);
    korvane::globalDispatcher().dispatch(svr::S2C_TROOP_SENT_OUT, 0);
    auto lab = marchLabel();
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->getString(), "00m00s");  // until the next one-second tick
    struct Row {
        int type, status;
        std::int64_t startMs, endMs;
        std::string text;
    };
    // The order of the rows matters, because two of them expect the text of the row before to
    // stay. The collection without length must not divide by zero and keeps "100%", and the
    // fighting troop keeps the stationed text. In the second row 150 of 100 seconds have passed,
    // and the share is capped at 100%.
    for (const auto& r : std::vector<Row>{
             {MT::Normal, TS::CollectingResource, (now - 30) * 1000, (now + 70) * 1000, "30%"},
             {MT::Normal, TS::CollectingResource, (now - 150) * 1000, (now - 50) * 1000, "100%"},
             {MT::Normal, TS::CollectingResource, now * 1000, now * 1000, "100%"},  // no length: kept as it was
             {MT::Normal, TS::CollectFull, 0, 0, "100%"},
             {MT::Normal, TS::OnWayBackBase, 0, (now + 61) * 1000, "01m01s"},
             {MT::TopEmpire, TS::OnHoldInNodeWait4Battle, 0, 0,
              korvane::TT(korvane::txt::homescene::AwaitingBattle).text()},
             {MT::LocalEmpire, TS::CastleCollecting, 0, 0, korvane::TT(korvane::txt::homescene::Stationed).text()},
             {MT::Normal, TS::TroopIsFighting, 0, 0,
              korvane::TT(korvane::txt::homescene::Stationed).text()},  // unchanged
         }) {
        SCOPED_TRACE(r.text);
        // The troop is edited in place and no event is sent, so the button is not rebuilt and lab
        // stays the label on screen. updateTime finds the new state in the record by itself.
        t->set_type(r.type);
        t->set_status(r.status);
        t->set_starttime(r.startMs);
        t->set_endtime(r.endMs);
        home->updateTime();
        EXPECT_TRUE(lab->isVisible());
        EXPECT_EQ(lab->getString(), r.text);
        // Fitted into 100 points, never enlarged.
        EXPECT_NEAR(lab->getScale(), std::min(1.f, 100 / lab->getContentSize().width), 1e-4);
    }
    // The shown troop gone from the model: the label hides until the troop event rebuilds the button.
    korvane::Player::instance().charInfo->mutable_movingtroopsqueue()->clear_movingtroops();
    home->updateTime();
    EXPECT_FALSE(lab->isVisible());
}

// Set up by hand instead of through open, because the troop has to be in the record before the
// scene is created. 125 seconds must read "02m05s" right after entry, with no tick having run.
TEST_F(HomeSceneTest, ATroopOutAtEntryShowsTheMarchButtonWithItsLabelSet) {
    auto c = record(13);
    korvane::Player::instance().charInfo = c;
    const std::int64_t now = korvane::Player::instance().getServerTime();
    addTroop(7, 1, korvane::mdl::TroopStatus::OnWayBackBase, 0, (now + 125) * 1000);
    c->set_guidestep(7);
    korvane::guideManager() = korvane::GuideManager::create(1);
    home = HomeScene::create();
    home->playMusic = [](const std::string&) {};
    ASSERT_TRUE(home->tipButtons->isButtonExist("btnMarch"));  // made with the scene
    scene().addChild(home);
    EXPECT_EQ(marchLabel()->getString(), "02m05s");
}

TEST_F(HomeSceneTest, ALongFrameRunsOneTick) {
    namespace TS = korvane::mdl::TroopStatus;
    open();
    const std::int64_t now = korvane::Player::instance().getServerTime();
    addTroop(7, 1, TS::OnWay2Target, 0, (now + 100) * 1000);
    korvane::globalDispatcher().dispatch(svr::S2C_TROOP_SENT_OUT, 0);
    step(0.5f);
    EXPECT_EQ(marchLabel()->getString(), "00m00s");
    step(3);
    EXPECT_NE(marchLabel()->getString(), "00m00s");
    // A marker no tick would write, so the label shows whether one ran. The 3.5 seconds so far
    // gave a single tick and the counter began again at zero. Had the rest been carried over, the
    // next 0.9 seconds would already replace the marker.
    marchLabel()->setString("x");
    step(0.9f);  // the excess of the long frame was dropped
    EXPECT_EQ(marchLabel()->getString(), "x");
    step(0.1f);
    EXPECT_NE(marchLabel()->getString(), "x");
}

TEST_F(HomeSceneTest, CastleBuffButtonForTheProtectedCastleOrACastleDistrict) {
    open();
    auto& c = *korvane::Player::instance().charInfo;
    c.set_guildid(5);
    c.set_basex(300);
    c.set_basey(300);
    // The guild event makes the scene decide again whether the castle button belongs in the
    // column. Changes to the record in this test take effect through this call.
    auto refresh = [&] {
        korvane::globalDispatcher().dispatch(svr::S2C_JOINED_GUILD, 5);
        return home->tipButtons->isButtonExist("btnCastleIncrease");
    };
    EXPECT_FALSE(refresh());
    c.mutable_empiremainbldginfo()->set_status(korvane::mdl::EmpireBldgStatus::Protected);
    c.mutable_empiremainbldginfo()->set_lastwinnerguildid(5);
    // The record already qualifies at this point, yet the message about castle 36 must not bring
    // the button. It appears only with the guild event that follows.
    auto other = std::make_shared<korvane::proto::EmpireMainBldgNodeProto>();
    other->set_castleid(36);  // only the super castle 37 counts
    korvane::globalDispatcher().dispatch(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, engine::MessagePtr(other), true);
    EXPECT_FALSE(home->tipButtons->isButtonExist("btnCastleIncrease"));
    EXPECT_TRUE(refresh());
    EXPECT_TRUE(refresh());
    EXPECT_EQ(home->tipButtons->entries().size(), 1u);  // not pushed twice
    c.mutable_empiremainbldginfo()->set_lastwinnerguildid(6);
    EXPECT_FALSE(refresh());
    // Nobody has won it yet (winner 0) and the player is in no legion (0): no bonus.
    c.set_guildid(0);
    // Winner and guild are now both 0, so a plain comparison of the two would match. Zero means
    // none here and has to be ruled out separately.
    c.mutable_empiremainbldginfo()->set_lastwinnerguildid(0);
    EXPECT_FALSE(refresh());
    c.set_guildid(5);

    // The guild is 5 again but the recorded winner is still 0, so from here on only the district
    // can earn the button. The base at 300, 300 lies in the district held by guild 5; moved to 10,
    // 10 it lies outside, and the button goes.
    auto world = std::make_shared<korvane::WorldLayer>();
    korvane::currentWorldLayer() = world;
    const nlohmann::json buff{{"productionSpeed", 0.05}};
    world->setDominion(5, 9, {&buff});  // the middle district, where the base stands
    EXPECT_TRUE(refresh());
    c.set_basex(10);
    c.set_basey(10);
    EXPECT_FALSE(refresh());
}

TEST_F(HomeSceneTest, TipButtonTaps) {
    // A recording stand-in under the list's name: what the main scene hands it is what is tested here.
    LayerManager::add<korvane::StandIn<"EnemyStrikeLayer">>("EnemyStrikeLayer", "StandInScreen.csb");
    open();
    std::vector<int> sent;
    korvane::ProtoBuilder::setTransport([&](int id, std::optional<std::string_view>) { sent.push_back(id); });
    // Asking sends one request and covers the scene with the loading mask. The list screen opens
    // only when the answer arrives, and only if that answer names a troop.
    home->askComingAttacks();
    EXPECT_EQ(sent, std::vector<int>{svr::C2S_GET_COMING_ATTACK_TROOPS});
    EXPECT_NE(scene().getChildByName("LoadingLayer"), nullptr);
    // An empty answer lifts the mask and opens nothing.
    auto reply = std::make_shared<korvane::proto::MovingTroopsProto>();
    korvane::globalDispatcher().dispatch(svr::S2C_COMING_ATTACK_TROOPS, engine::MessagePtr(reply));
    EXPECT_EQ(scene().getChildByName("LoadingLayer"), nullptr);
    EXPECT_EQ(LayerManager::getModal("EnemyStrikeLayer"), nullptr);
    // The same reply object is filled and sent again. Its single troop must land in attackInfo and
    // also reach the opened screen under the argument "info".
    reply->add_movingtroops()->set_uniqid(3);
    korvane::globalDispatcher().dispatch(svr::S2C_COMING_ATTACK_TROOPS, engine::MessagePtr(reply));
    ASSERT_EQ(home->attackInfo.size(), 1u);
    EXPECT_EQ(home->attackInfo[0]->uniqid(), 3);
    auto strike = std::dynamic_pointer_cast<korvane::StandInScreen>(LayerManager::getModal("EnemyStrikeLayer"));
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(strike->args()["info"].asList().size(), 1u);

    home->openMarchingTroops();
    EXPECT_EQ(LayerManager::stack().back(), "ArmyLayer");
    auto army = std::dynamic_pointer_cast<korvane::ArmyLayer>(LayerManager::live("ArmyLayer"));
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(army->page(), 2);  // the march button opens the moving troops
    const auto opened = LayerManager::stack().size();
    home->openMarchingTroops();  // open already: nothing more opens
    EXPECT_EQ(LayerManager::stack().size(), opened);
    // The transport holds a reference to the local list of ids, so it is taken out before that
    // list goes away.
    korvane::ProtoBuilder::reset();
}

}  // namespace
