// Chapter 1's opening story after a device login of a new player whose chapter state is {1, 0}: the story is
// the first start-up step, its poster gives way to the first talk of the chapter's order, and that talk is
// drawn headless to a picture.
#include "tests/e2e/DeviceLogin.h"

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideView.h"
#include "src/features/story/StoryDialog.h"
#include "support/Screenshot.h"

namespace {

using korvane::GuideDialogLayer;
using korvane::GuideView;
using korvane::LayerManager;

class StoryE2ETest : public e2etest::DeviceLoginTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/story.json";
        return o;
    }
    // The device login as the client's main starts: the registry's start-up queue is made with the message layer,
    // so the chapter story the enter-game queues reaches it.
    void loginAsTheClientStarts() {
        korvane::StartupOptions options;
        options.resRoot = (testsupport::sourceDir() / "res").string();
        options.appRoot = appRoot.str() + "/";
        options.loadServices = [] {
            korvane::MsgCenter::load();
            LayerManager::init();
        };
        korvane::wireClient();
        ASSERT_TRUE(korvane::runStartup(options));
        ASSERT_TRUE(frames(listIn));
        loginScene()->onStart();
        ASSERT_TRUE(frames([] { return inHome() || LayerManager::live("InputNameLayer"); }));
        if (auto creation = std::dynamic_pointer_cast<korvane::InputNameLayer>(LayerManager::live("InputNameLayer")))
            creation->onStart();
        ASSERT_TRUE(frames(inHome));
    }
    static std::shared_ptr<GuideView> guideNode() {
        return std::dynamic_pointer_cast<GuideView>(LayerManager::isGuideNode());
    }
    static std::shared_ptr<GuideDialogLayer> dialog() {
        auto node = guideNode();
        if (!node) return nullptr;
        for (const auto& child : node->getChildren())
            if (auto d = std::dynamic_pointer_cast<GuideDialogLayer>(child)) return d;
        return nullptr;
    }
};

TEST_F(StoryE2ETest, ChapterOnesOpeningStoryComesFirstAndShowsItsFirstTalk) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(loginAsTheClientStarts());
    // The story is the queue's first step: its poster comes up before any other start-up popup.
    ASSERT_TRUE(frames([] { return guideNode() && guideNode()->getPosterVisable(); }));
    for (const char* name : {"DailyBonusLayer", "FirstChargePop", "SecondDayLogin", "CrossWarPopupNotice"})
        EXPECT_EQ(LayerManager::getModal(name), nullptr) << name;
    EXPECT_EQ(korvane::guideManager()->runningGuide().value_or(""), "Chapter");
    // The poster with its title, once the zoom is over.
    seconds(3.5f);
    ASSERT_TRUE(guideNode()->getPosterVisable());
    const std::string poster =
        testsupport::shootFrame(*r, "story_chapter1_poster.png", [] { engine::Director::instance().step(0.016f); });
    EXPECT_FALSE(poster.empty());
    ASSERT_TRUE(frames([] { return dialog() != nullptr; }, 900));
    LayerManager::removeLoadingEx("ack");

    auto first = GuideView::storyTalks(1, true);
    ASSERT_TRUE(first && !first->empty());
    auto talk = dialog();
    EXPECT_EQ(talk->talkId(), first->front());
    const auto row = GuideDialogLayer::talkRow(first->front());
    ASSERT_TRUE(row);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Label>(talk->label())->getString(),
              row->at("storyTalk").get<std::string>());
    seconds(0.3f);

    const std::string file =
        testsupport::shootFrame(*r, "story_chapter1_talk.png", [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* picture = IMG_Load(file.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(e2etest::busyShare(picture), 0.3);
    SDL_FreeSurface(picture);
    engine::Director::instance().setRenderer(nullptr);

    // A tap goes on to the next talk of the order.
    seconds(0.1f);
    tapAt({320, 480});
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->talkId(), (*first)[1]);
}

}  // namespace
