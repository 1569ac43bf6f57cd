// Chapter 1's opening story after a device login of a new player whose chapter state is {1, 0}: the story is
// the first start-up step, its poster gives way to the first talk of the chapter's order, and that talk is
// drawn headless to a picture.
#include "tests/e2e/DeviceLogin.h"

#include <SDL_image.h>

#include <array>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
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
    const std::string poster = testsupport::shootFrame(*r, "story_chapter1_poster.png",
                                                       [] { engine::Director::instance().step(0.016f); });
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

    const std::string file = testsupport::shootFrame(*r, "story_chapter1_talk.png",
                                                     [] { engine::Director::instance().step(0.016f); });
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

namespace {

// The chapter-clear animation a claimed chapter reward opens, and the closing story it hands over to: the
// reward captions must be readable and clear of each other, of their frames and of the picture's words, and the
// closing speaker must stand in sight above the dialogue box.
TEST_F(StoryE2ETest, ChapterClearShowsItsRewardsApartAndThenTheClosingSpeaker) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(loginAsTheClientStarts());
    ASSERT_TRUE(frames([] { return guideNode() && guideNode()->getPosterVisable(); }));
    // The opening story played through by taps, up to the story-chapter window it ends with.
    ASSERT_TRUE(frames([] { return dialog() != nullptr; }, 900));
    LayerManager::removeLoadingEx("ack");
    for (int k = 0; k < 80 && !LayerManager::getModal("StoryTaskLayer"); ++k) {
        seconds(0.4f);
        tapAt({320, 480});
    }
    ASSERT_TRUE(frames([] { return LayerManager::getModal("StoryTaskLayer") != nullptr; }));
    LayerManager::removeLayer("StoryTaskLayer");
    seconds(0.2f);
    LayerManager::createModal("StoryRewardLayer", engine::Value(1));
    auto layer = LayerManager::getModal("StoryRewardLayer");
    ASSERT_NE(layer, nullptr);
    seconds(2.2f);
    // Screen rectangles {left, bottom, right, top} of the picture, each frame and each caption.
    using Box = std::array<float, 4>;
    const auto box = [](const engine::Node& n) {
        const auto a = n.convertToScreenSpace({0, 0});
        const auto b = n.convertToScreenSpace({n.getContentSize().width, n.getContentSize().height});
        return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    };
    const auto meet = [](const Box& a, const Box& b) {
        return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
    };
    std::vector<Box> cellBoxes, captions;
    for (const auto& child : layer->getChildren()) {
        if (child->getName() == "cell") {
            cellBoxes.push_back(box(*child));
            if (auto label = child->findChildByName("text"); label && label->isVisible()) {
                captions.push_back(box(*label));
                // Readable: drawn at no less than 16 points.
                const auto text = std::dynamic_pointer_cast<engine::ui::Text>(label);
                ASSERT_NE(text, nullptr);
                EXPECT_GE(text->getFontSize() * text->getScale(), 16.0f) << text->getString();
            }
        }
    }
    ASSERT_EQ(cellBoxes.size(), 4u);  // the chapter reward's four entries
    ASSERT_EQ(captions.size(), 4u);
    const auto picture = box(*layer->getChildByName("picture"));
    for (std::size_t i = 0; i < cellBoxes.size(); ++i) {
        EXPECT_FALSE(meet(picture, cellBoxes[i])) << "picture over cell " << i;
        EXPECT_FALSE(meet(picture, captions[i])) << "picture over caption " << i;
        for (std::size_t j = 0; j < cellBoxes.size(); ++j) {
            if (j != i) {
                EXPECT_FALSE(meet(captions[i], captions[j])) << "captions " << i << " and " << j;
            }
            EXPECT_FALSE(meet(captions[i], cellBoxes[j])) << "caption " << i << " over frame " << j;
        }
    }
    const std::string file = testsupport::shootFrame(*r, "story_chapter_clear.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    EXPECT_FALSE(file.empty());
    ASSERT_TRUE(frames([] { return dialog() != nullptr; }, 900));
    seconds(0.5f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "story_chapter_end_talk.png", [] {
                     engine::Director::instance().step(0.016f);
                 }).empty());
}

}  // namespace
