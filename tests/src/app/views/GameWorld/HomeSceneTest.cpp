// The home scene: the music timer, the guide check, the tip buttons it keeps and the war notice.
#include <gtest/gtest.h>

#include "proto/MessageIds.h"
#include "src/app/views/GameWorld/HomeScene.h"
#include "src/app/views/ViewHooks.h"
#include "src/event/EventDispatcher.h"
#include "tests/src/app/views/GameWorld/GameWorldFixture.h"

namespace {

using korvane::LayerManager;
using korvane::SceneType;
using korvane::GameWorld::HomeScene;
using Names = std::vector<std::string>;

// Sends the scene's music and guide calls into lists, so a test can read what would have been
// played or started.
class HomeSceneTest : public gameworldtest::GameWorldTest {
protected:
    std::shared_ptr<HomeScene> open(int guideStep = 7) {
        auto c = record(13);
        c->set_guidestep(guideStep);
        // The record must be in place before the scene is created, and the hooks before it is
        // added: adding it runs the guide check at once, as open(0) shows by finding "Novice"
        // without a step.
        korvane::Player::instance().charInfo = c;
        home = HomeScene::create();
        home->playMusic = [this](const std::string& f) { music.push_back(f); };
        korvane::ViewHooks::instance().startGuide = [this](const std::string& g) { guides.push_back(g); };
        scene().addChild(home);
        return home;
    }
    std::shared_ptr<HomeScene> home;
    Names music, guides;
};

TEST_F(HomeSceneTest, MusicStartsAtOnceThenEvery300sAndTenSecondsAfterTheWorldMap) {
    open();
    ASSERT_NE(LayerManager::live("GameWorldLayer"), nullptr);
    step(0.016f);
    EXPECT_EQ(music, Names{"backgroundmusic2.mp3"});
    // 150 and 149.9 make 299.9 s, just short of the next start; the 0.2 below passes 300.
    step(150);
    step(149.9f);
    EXPECT_EQ(music.size(), 1u);
    step(0.2f);
    EXPECT_EQ(music.size(), 2u);

    LayerManager::changeScene(SceneType::kWorld);
    // Longer than a full period, so a timer still running behind the map would have played again.
    step(400);  // no music time while the world map shows
    EXPECT_EQ(music.size(), 2u);
    LayerManager::changeScene(SceneType::kBase);  // leaving the map restarts the timer
    // Set to 290 of 300, the counter leaves 10 s to go: 9.9 s is too short, and 0.2 s more starts
    // the music.
    EXPECT_FLOAT_EQ(home->musicCounter(), 290);
    step(9.9f);
    EXPECT_EQ(music.size(), 2u);
    step(0.2f);
    EXPECT_EQ(music.size(), 3u);
}

TEST_F(HomeSceneTest, GuideCheckByGuideStep) {
    open(0);
    EXPECT_EQ(guides, Names{"Novice"});
    home->removeFromParent();
    guides.clear();
    // At step 3 the check starts no guide and opens a popup instead.
    korvane::Player::instance().charInfo->set_guidestep(3);
    home->checkForQuestGuide();
    EXPECT_TRUE(guides.empty());
    EXPECT_NE(LayerManager::getModal("Popup11"), nullptr);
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
    // End times are in milliseconds, server time in seconds. 65 s from now is what the label later
    // shows as "01m05s".
    t->set_endtime((korvane::Player::instance().getServerTime() + 65) * 1000);
    bus.dispatch(svr::S2C_TROOP_SENT_OUT, 0);
    ASSERT_TRUE(home->tipButtons->isButtonExist("btnMarch"));
    // The record and the event both tell of the attack, as the button is expected after the two
    // have changed.
    c.set_attackiscoming(true);
    bus.dispatch(svr::S2C_ATTACK_IS_COMING, true, 1);
    bus.dispatch(svr::S2C_ATTACK_IS_COMING, true, 1);
    ASSERT_EQ(home->tipButtons->entries().size(), 2u);  // pushed once
    EXPECT_EQ(home->tipButtons->entries()[0].key, "btnMarch");
    EXPECT_EQ(home->tipButtons->entries()[1].key, "btnAttacked");
    // Called by hand, so the label is filled without waiting for a timer.
    home->updateTime();
    auto lab =
        std::dynamic_pointer_cast<engine::ui::Text>(home->tipButtons->getButtons()[0]->getChildByName("labTime"));
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->getString(), "01m05s");

    // With no troops left in the record, the next status event takes the march button away again.
    c.mutable_movingtroopsqueue()->clear_movingtroops();
    bus.dispatch(svr::S2C_TROOP_STATUS_CHANGED, 0);
    EXPECT_FALSE(home->tipButtons->isButtonExist("btnMarch"));
}

TEST_F(HomeSceneTest, WarNoticeOncePerServerDayPerStage) {
    open();
    auto& c = *korvane::Player::instance().charInfo;
    c.set_guildid(5);
    c.set_lv(61);
    // Sends one castle state and tells whether a notice is up afterwards. A false result also
    // means that the notice from the call before is gone, since getModal would still find it.
    auto castle = [&](int status, int winner) {
        auto m = std::make_shared<korvane::proto::EmpireMainBldgNodeProto>();
        m->set_castleid(37);
        m->set_status(status);
        m->set_lastwinnerguildid(winner);
        korvane::globalDispatcher().dispatch(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, engine::MessagePtr(m), true);
        return LayerManager::getModal("PopupGuildWarNotice") != nullptr;
    };
    // The winner is the player's own guild, 5. The status picks the stage: 1 and 2 each bring a
    // notice once, while 3 brings none.
    EXPECT_TRUE(castle(1, 5));
    EXPECT_FALSE(castle(1, 5));  // the open one is removed first; the day is taken
    EXPECT_TRUE(castle(2, 0));   // the battle stage has its own day
    EXPECT_FALSE(castle(3, 0));
    c.set_lv(60);
    EXPECT_FALSE(castle(1, 5));
}

}  // namespace
