// The login scene as it runs: the one switch to the main scene, music at entry and at the switch, the
// footer, the hidden announcement, the decorations' draw order and timing, the video box and the fade at
// the end of the opening comic.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "tests/src/ui/ViewsFixture.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Special.h"
#include "engine/ui/Standins.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/login/LoginScene.h"
#include "src/core/config/Config.h"
#include "src/core/event/EventDispatcher.h"

using namespace korvane;

namespace {

using Op = LoginScene::MusicOp;

// Runs the login scene with two replacements: the main scene is a counter, so a switch can be
// counted without building that scene, and the music calls go to a recorder. enter() makes the
// scene and lets it enter; some tests make one themselves to look at it before entry.
class LoginSceneRunTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // Drops an app left from before, so the main scene is registered on a new one.
        MyApp::reset();
        MyApp::create();
        MyApp::registerScene("HomeScene", [this](MyApp&) { ++homes; });
    }
    void TearDown() override {
        // The scene goes before the app and the dispatcher it works with are cleared.
        scene.reset();
        MyApp::reset();
        globalDispatcher().removeAllListeners();
        Global.textureResList.clear();
        // The volumes belong to a shared object and follow the stored settings, so a test that
        // turns the music off would otherwise silence the next one.
        engine::Audio::instance().setMusicVolume(1);
        engine::Audio::instance().setEffectsVolume(1);
        ViewsTest::TearDown();
    }
    // Makes the scene with a music recorder and lets it enter.
    void enter() {
        scene = std::make_shared<LoginScene>();
        // Set between construction and entry, because entering already preloads the music and that
        // call has to be recorded.
        scene->music = [this](Op op, const std::string& file) { music.emplace_back(op, file); };
        scene->showWithScene();
        // Handles what is due in the first frame without letting time pass.
        step(0);
    }
    std::shared_ptr<LoginScene> scene;
    std::vector<std::pair<Op, std::string>> music;
    int homes = 0;
};

TEST_F(LoginSceneRunTest, EnterGameAndPreloadInEitherOrderEnterTheMainSceneOnce) {
    for (bool replyFirst : {true, false}) {
        SCOPED_TRACE(replyFirst ? "reply first" : "preload first");
        homes = 0;
        // The scene of the previous round listens on the shared dispatcher. Its listeners must be
        // gone before the new scene is made, so that one reply is not answered twice.
        globalDispatcher().removeAllListeners();
        // Two pictures share one sheet and the third is a single picture without a sheet, so both
        // kinds of entry are preloaded.
        Global.textureResList = {{"a.png", {"sheet1.plist", "sheet1.png"}},
                                 {"b.png", {"sheet1.plist", "sheet1.png"}},
                                 {"c.png", {"", "single.png"}}};
        scene = std::make_shared<LoginScene>();
        if (replyFirst) globalDispatcher().dispatchEvent(svr::S2C_ENTERGAMERET);
        scene->loadTexAsy();
        scene->loadTexAsy();  // a second start tap: another pass
        // Even with the reply already in, the switch waits for the preload, which finishes in the
        // next frame.
        EXPECT_EQ(homes, 0);
        step(0);
        EXPECT_TRUE(scene->enterGameConditions().textureLoadfinished);
        if (!replyFirst) {
            EXPECT_EQ(homes, 0);
            globalDispatcher().dispatchEvent(svr::S2C_ENTERGAMERET);
        }
        EXPECT_EQ(homes, 1);
        // Once the switch has happened, neither a second reply nor another preload may start the
        // main scene again.
        globalDispatcher().dispatchEvent(svr::S2C_ENTERGAMERET);
        scene->loadTexAsy();
        step(0);
        EXPECT_EQ(homes, 1);
        EXPECT_FALSE(Global.isInLoginScreen);
    }
}

TEST_F(LoginSceneRunTest, EntryPreloadsTheMusicPlaysItHalfASecondLaterAndTheSwitchStopsIt) {
    // Stored before the scene enters, since entry applies it. Only the music volume may follow
    // this key; the effects stay at 1.
    engine::UserDefault::instance().setBoolForKey("music", false);
    enter();
    EXPECT_EQ(engine::Audio::instance().musicVolume(), 0.f);
    EXPECT_EQ(engine::Audio::instance().effectsVolume(), 1.f);
    using Calls = std::vector<std::pair<Op, std::string>>;
    EXPECT_EQ(music, (Calls{{Op::Preload, LoginScene::kMusic}}));
    // The checks bracket the half second: at 0.45 s only the preload is recorded, and at 0.55 s
    // the music plays.
    advance(0.45f);
    EXPECT_EQ(music.size(), 1u);
    advance(0.1f);
    EXPECT_EQ(music, (Calls{{Op::Preload, LoginScene::kMusic}, {Op::Play, LoginScene::kMusic}}));
    EXPECT_TRUE(Global.isInLoginScreen);

    scene->loadTexAsy();  // nothing to preload: done at once
    globalDispatcher().dispatchEvent(svr::S2C_ENTERGAMERET);
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(music.back().first, Op::Stop);
}

TEST_F(LoginSceneRunTest, TheFooterHidesInEnglishAndTheLineAboveItFollowsTheLanguage) {
    struct Case {
        const char* language;
        bool footerShown;
        bool version;  // "Version 1.0.2" in red, else the publication line in the footer's colour
    };
    for (auto c : {Case{"en", false, true}, Case{"tw", true, true}, Case{"cn", true, false}}) {
        SCOPED_TRACE(c.language);
        // The texts are set while the scene is constructed, so the table has to be loaded first.
        // enter() is not needed for this.
        TextTables::load(c.language);
        auto login = std::make_shared<LoginScene>();
        auto footer = login->child<engine::ui::Text>("labmsg");
        auto line = login->child<engine::ui::Text>("labVersion");
        ASSERT_TRUE(footer && line);
        EXPECT_EQ(footer->isVisible(), c.footerShown);
        EXPECT_EQ(footer->getString(), TT(txt::login::PlayInModerationGaming).text());
        // Compares two truth values, so for "cn" the line must not be the version text.
        EXPECT_EQ(line->getString() == "Version 1.0.2", c.version);
        EXPECT_FLOAT_EQ(line->getFontSize(), c.version ? 18 : 14);
        const auto colour = line->getTextColor();
        // Red is checked loosely, by full red with little green and blue. The other line is
        // compared with the footer's colour in red and green.
        if (c.version) EXPECT_TRUE(colour.r == 255 && colour.g < 100 && colour.b < 100);
        else EXPECT_TRUE(colour.r == footer->getTextColor().r && colour.g == footer->getTextColor().g);
    }
    globalDispatcher().removeAllListeners();
}

TEST_F(LoginSceneRunTest, StartTakesTheSignedInImageWithAnAccountAndTheLayoutsBackAfterALogout) {
    auto login = std::make_shared<LoginScene>();
    auto start = login->child<engine::ui::Button>("btnStart");
    auto label = login->child<engine::ui::Text>("labStart");
    ASSERT_TRUE(start && label);
    // Remembered before the login changes it, so the state after the logout can be compared with
    // the layout's own image.
    const std::string layoutImage = start->getNormalImage();
    // loginBack() takes the name from here, so it has to be set first.
    UtilTools::username = "amy";
    login->loginBack();
    EXPECT_EQ(start->getNormalImage(), LoginScene::kSignedInImage);
    EXPECT_EQ(label->getString(), TT(txt::login::Start).text());
    EXPECT_EQ(login->child<engine::ui::Text>("labUserName")->getString(), "amy");
    EXPECT_FALSE(login->startBtnInQuickLoginMode());
    auto logout = login->child("btnLogout");
    ASSERT_TRUE(logout);
    EXPECT_TRUE(logout->isVisible());
    EXPECT_FLOAT_EQ(logout->getScale(), 0.8f);  // four fifths of its layout size
    login->onLogout();
    EXPECT_EQ(start->getNormalImage(), layoutImage);
    EXPECT_EQ(label->getString(), TT(txt::login::QuickStart).text());
    EXPECT_TRUE(login->startBtnInQuickLoginMode());
    // Logging out must clear the shared name as well as the button; otherwise the next look at the
    // account would still find one.
    EXPECT_TRUE(UtilTools::username.empty());
    globalDispatcher().removeAllListeners();
}

TEST_F(LoginSceneRunTest, TheAnnouncementIsMadeHiddenAtEntry) {
    enter();
    auto announcement = scene->getChildByName("AnnouncementLayer");
    ASSERT_TRUE(announcement);
    EXPECT_FALSE(announcement->isVisible());
    // It keeps the order of a modal while hidden, so it lies over the controls as soon as it is
    // shown.
    EXPECT_EQ(announcement->getLocalZOrder(), LayerManager::kModalZOrder);
}

TEST_F(LoginSceneRunTest, DecorationsLieBetweenTheBackgroundAndTheControlsAndTheLogoAboveAll) {
    enter();
    // Draw orders can be compared only between siblings, so the helper also checks that the node
    // hangs directly under the scene's resource node. A missing node is reported and counts as 0.
    auto z = [&](const char* name) {
        auto node = scene->child(name);
        EXPECT_TRUE(node) << name;
        if (!node) return 0;
        EXPECT_EQ(node->getParent(), scene->getResourceNode().get()) << name;
        return node->getLocalZOrder();
    };
    // The order from back to front is background, Loading_1 together with Loading_3, Loading_2,
    // the jet, Loading_4, the controls and finally the logo.
    EXPECT_LT(z("imgBg"), z("Loading_1"));
    EXPECT_EQ(z("Loading_1"), z("Loading_3"));
    EXPECT_LT(z("Loading_3"), z("Loading_2"));
    EXPECT_LT(z("Loading_2"), z("loadingjet"));
    EXPECT_LT(z("loadingjet"), z("Loading_4"));
    for (const char* control : {"btnStart", "btnLogin", "btnServer", "labmsg"}) {
        EXPECT_LT(z("Loading_4"), z(control)) << control;
        EXPECT_LT(z(control), z("logoClip")) << control;
    }
    auto particles = scene->child<engine::ui::ParticleSystem>("Loading_2");
    ASSERT_TRUE(particles);
    EXPECT_EQ(particles->getSystemName(), "Loading_2.plist");
    auto video = scene->child("btnVideo");
    ASSERT_TRUE(video);
    EXPECT_FALSE(video->isVisible());  // the video switch is off as shipped
}

TEST_F(LoginSceneRunTest, TheJetFliesWholeBetweenTheLogoAndTheServerButton) {
    for (const int height : {960, 1136}) {
        SCOPED_TRACE(height);
        // Set before entering, because the layout is placed for the window size at that time.
        engine::Director::instance().setWindowSize(640, height);
        enter();
        auto logo = scene->child("logo");
        auto body = scene->child("Node_1");
        auto server = scene->child("btnServer");
        ASSERT_TRUE(logo && body && server);
        // Heights grow upwards, so the logo's lower edge is its local 0 and the button's upper
        // edge is its content height. The jet, from 170 above to 162 below its own origin, has to
        // fit between the two.
        const float logoBottom = logo->convertToWorldSpace({0, 0}).y;
        const float serverTop = server->convertToWorldSpace({0, server->getContentSize().height}).y;
        // The nose and the tailplanes as the jet's layout draws them.
        const float nose = body->convertToWorldSpace({0, 170}).y, tail = body->convertToWorldSpace({0, -162}).y;
        EXPECT_LT(nose, logoBottom) << "the nose hides under the logo";
        EXPECT_GT(tail, serverTop) << "the tail hides under the server button";
        // The middle of a window 640 wide.
        EXPECT_NEAR(body->convertToWorldSpace({0, 0}).x, 320, 0.5);
        scene.reset();
    }
    // The window size is shared, so the usual one is put back for the tests that follow.
    engine::Director::instance().setWindowSize(640, 960);
}

TEST_F(LoginSceneRunTest, TheShineCrossesTheLogoInFourSecondsAndStartsAgain) {
    enter();
    const auto size = engine::Director::instance().getVisibleSize();
    auto clip = scene->child<engine::ui::ClippingNode>("logoClip");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->getPosition().x, size.width / 2);
    EXPECT_FLOAT_EQ(clip->getPosition().y, size.height * 0.7f);
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.05f);
    ASSERT_TRUE(clip->getStencil());
    auto light = clip->getChildByName("lighteffect");
    auto logo = clip->getChildByName("logo");
    ASSERT_TRUE(light && logo);
    // With a visible width of 640 the light starts at -320. For a logo 400 wide it would pass 40,
    // the middle of the two ends, after 2 s and reach 400 at 4 s.
    const float from = -size.width / 2, to = logo->getContentSize().width;
    EXPECT_FLOAT_EQ(light->getPosition().x, from);
    advance(2);
    EXPECT_NEAR(light->getPosition().x, (from + to) / 2, 2);
    // The time is now 3.99 s, just before the end of the pass. The next 0.02 s cross it and
    // another 2 s reach the middle of the second pass.
    advance(1.99f);
    EXPECT_NEAR(light->getPosition().x, to, 2);
    advance(0.02f);  // the end of a pass jumps back to the start
    EXPECT_NEAR(light->getPosition().x, from, 2);
    advance(2);
    EXPECT_NEAR(light->getPosition().x, (from + to) / 2, 2);
}

TEST_F(LoginSceneRunTest, EachJetPartLoopsItsOwnTimelineFromItsOwnStart) {
    enter();
    // Gives -1 when the holder or its trail is missing, so the comparison fails with the holder's
    // name instead of crashing.
    auto trailOpacity = [&](const char* holder) -> float {
        auto node = scene->child(holder);
        EXPECT_TRUE(node) << holder;
        if (!node || node->getChildren().size() != 1) return -1;
        auto trail = node->getChildren().front()->getChildByName("trail");
        EXPECT_TRUE(trail) << holder;
        return trail ? trail->getOpacity() : -1;
    };
    // The wing trail's opacity rises from 0 to 200 by frame 30 and falls to 0 at frame 90.
    struct Case {
        const char* holder;
        float atStart, after45Frames;
    };
    // The opacities follow from the frame. Frame 17 gives 17/30 of 200, which is 113, and frame 35
    // is 5 into the fall, so 55/60 of 200 is 183. After 45 frames, frame 45 gives 150, frame 2
    // gives 13 and frame 20 gives 133.
    const Case cases[] = {
        {"ProjectNode_4", 0, 150},      // frames 0..90 from 0: frame 45
        {"ProjectNode_4_2", 113, 13},   // frames 0..60 from 17: 62 wraps to 2
        {"ProjectNode_4_3", 183, 133},  // frames 0..60 from 35: 80 wraps to 20
    };
    for (const auto& c : cases) EXPECT_NEAR(trailOpacity(c.holder), c.atStart, 2) << c.holder;
    // The timelines run at 60 frames a second, so this is 0.75 s.
    advance(45.f / 60);
    for (const auto& c : cases) EXPECT_NEAR(trailOpacity(c.holder), c.after45Frames, 3) << c.holder;
    // For the remaining holders only the content is checked: exactly one loaded part in each.
    for (const char* holder :
         {"ProjectNode_1", "ProjectNode_2", "ProjectNode_3", "ProjectNode_5", "ProjectNode_6", "ProjectNode_7",
          "ProjectNode_8", "ProjectNode_9", "ProjectNode_10", "ProjectNode_11", "ProjectNode_12"}) {
        auto node = scene->child(holder);
        ASSERT_TRUE(node) << holder;
        EXPECT_EQ(node->getChildren().size(), 1u) << holder;
    }
}

// Adds a search folder with a video file, so that the video box finds something to play.
class LoginSceneVideoTest : public LoginSceneRunTest {
protected:
    void SetUp() override {
        LoginSceneRunTest::SetUp();
        const auto dir = std::filesystem::path(writable->str()) / "media";
        std::filesystem::create_directories(dir / "video");
        std::ofstream(dir / "video" / "video.mp4") << "not a real video";
        // The length in seconds that the player takes for the clip; the end-of-video test below
        // waits 2.05 s for it.
        std::ofstream(dir / "video" / "video.mp4.len") << "2";
        engine::FileUtils::instance().addSearchPath(dir.string() + "/", true);
    }
};

TEST_F(LoginSceneVideoTest, TheButtonUnfoldsTheBoxPlaysAndAStopFoldsItAndRestartsTheMusic) {
    enter();
    // Lets the delayed start of the music at half a second pass, so that after the clear the
    // recorder holds only calls made for the video.
    advance(0.6f);
    music.clear();
    scene->playVideo(false);
    auto box = scene->videoBox();
    auto player = scene->videoPlayer();
    ASSERT_TRUE(box && player);
    EXPECT_TRUE(box->isVisible());
    // The box unfolds first, and the player starts only when it has reached full size.
    EXPECT_FALSE(player->isPlaying());
    advance(0.11f);
    EXPECT_FLOAT_EQ(box->getScale(), 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->isVisible());
    EXPECT_EQ(music.back().first, Op::Pause);
    EXPECT_FALSE(Global._newClient);
    // The default passed here is true, so a false result proves that the value was really stored.
    EXPECT_FALSE(engine::UserDefault::instance().getBoolForKey(GlobalTable::kNewClientKey, true));

    // Stopping folds the box before hiding it, and the music starts again.
    player->stop();
    advance(0.11f);
    EXPECT_FLOAT_EQ(box->getScale(), LoginScene::kVideoFolded);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(music.back(), std::make_pair(Op::Play, std::string(LoginScene::kMusic)));
}

TEST_F(LoginSceneVideoTest, PlayingAtOnceShowsTheFullBoxAndTheEndFoldsItAndGivesTheMusicBack) {
    enter();
    advance(0.6f);
    music.clear();
    // With true the unfolding is left out: the box is at full size and playing without time
    // passing.
    scene->playVideo(true);
    auto box = scene->videoBox();
    ASSERT_TRUE(box);
    EXPECT_FLOAT_EQ(box->getScale(), 1);
    EXPECT_TRUE(scene->videoPlayer()->isPlaying());
    // The box swallows every touch under it.
    EXPECT_TRUE(box->isTouchEnabled() && box->isSwallowTouches());
    advance(2.05f);
    EXPECT_FALSE(scene->videoPlayer()->isPlaying());
    advance(0.11f);
    EXPECT_FALSE(box->isVisible());
    using Calls = std::vector<std::pair<Op, std::string>>;
    // Exactly two calls: the end of the clip must give the music back once, although the player
    // also stops there.
    EXPECT_EQ(music, (Calls{{Op::Pause, LoginScene::kMusic}, {Op::Play, LoginScene::kMusic}}));
}

TEST_F(LoginSceneVideoTest, TheFirstRunPlaysTheVideoAtEntryOnlyWithTheVideoSwitchOn) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        ControlConstants.OpenNoviceVideo = on;
        // Set again in each round, because playing the video clears it.
        Global._newClient = true;
        enter();
        EXPECT_EQ(scene->child("btnVideo")->isVisible(), on);
        EXPECT_EQ(scene->videoBox() != nullptr, on);
        // With the switch off the client stays new, so the video has not been used up.
        EXPECT_EQ(Global._newClient, !on);
    }
}

TEST_F(LoginSceneRunTest, TheComicsEndFadesToBlackRemovesTheComicAndFadesBack) {
    enter();
    // Moves past the entry music's delayed start, so the Play recorded later can only come from
    // the fade.
    advance(0.6f);
    music.clear();
    LayerManager::createLayer("NoviceAnimationLayer");
    ASSERT_TRUE(LayerManager::live("NoviceAnimationLayer"));
    scene->noviceFadeOutAndNewNameFadeIn();
    auto black = scene->getChildByName("noviceFade");
    ASSERT_TRUE(black);
    EXPECT_EQ(black->getLocalZOrder(), LoginScene::kFadeZOrder);
    EXPECT_EQ(black->getOpacity(), 0);
    advance(0.55f);
    EXPECT_NEAR(black->getOpacity(), 127, 5);
    // Half way to black the comic must still be there; removing it now would be visible.
    EXPECT_TRUE(LayerManager::live("NoviceAnimationLayer"));
    EXPECT_TRUE(music.empty());
    advance(0.52f);
    // About 1.07 s in, the screen is black. The comic goes and the music starts under that cover,
    // before the black begins to fade.
    EXPECT_FALSE(LayerManager::live("NoviceAnimationLayer"));
    EXPECT_EQ(music, (std::vector<std::pair<Op, std::string>>{{Op::Play, LoginScene::kMusic}}));
    EXPECT_GT(black->getOpacity(), 240);
    advance(1.0f);
    // After the fade back the black node removes itself, so it does not stay over the scene.
    EXPECT_FALSE(scene->getChildByName("noviceFade"));
}

}  // namespace
