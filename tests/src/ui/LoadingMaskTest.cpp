// Loading masks: timings, tags, callbacks and the reconnect rule.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Widget.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::LoadingLayer;

// Masks and prompts are children of the scene itself, not of the scene view, so the helpers look
// there. The time is moved by hand with advance, which lets the checks sit just before and just
// after each deadline.
class LoadingMaskTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useStandInMailbox();
    }
    // Counts by walking the children, each comparison adding 0 or 1. Looking up by name would find
    // one prompt and hide a second.
    int prompts() {
        int n = 0;
        for (const auto& c : scene().getChildren()) n += c->getName() == "ReconnectPop";
        return n;
    }
    bool has(const std::string& name) { return scene().getChildByName(name) != nullptr; }
};

// The spinner appears after 0.5 s and the time-out is counted from there: with the default time
// the mask is still up at 5.48 s and gone at 5.51 s.
TEST_F(LoadingMaskTest, PlainMaskSpinsAtHalfASecondAndTimesOutIntoOneReconnectPrompt) {
    auto mask = LayerManager::showLoading();
    EXPECT_EQ(mask->getParent(), &scene());
    EXPECT_EQ(mask->getName(), "LoadingLayer");
    auto in = mask->child("imgLoadingIn");
    ASSERT_NE(in, nullptr);
    EXPECT_FLOAT_EQ(in->getScale(), 0.4f);
    advance(0.49f);
    EXPECT_FALSE(mask->spinnerVisible());
    advance(0.02f);
    EXPECT_TRUE(mask->spinnerVisible());
    EXPECT_TRUE(mask->child("imgLoadingOut")->isVisible());
    advance(1.0f);
    // After about one second of spinning the two rings have made half a turn in opposite
    // directions. The tolerance of 10 degrees covers the frame steps.
    EXPECT_NEAR(in->getRotation(), 180, 10);
    EXPECT_NEAR(mask->child("imgLoadingOut")->getRotation(), -180, 10);
    EXPECT_FLOAT_EQ(mask->child("imgLoading")->getRotation(), 0);
    advance(3.97f);  // 5.48 s
    EXPECT_TRUE(has("LoadingLayer"));
    EXPECT_EQ(prompts(), 0);
    advance(0.03f);
    EXPECT_FALSE(has("LoadingLayer"));
    ASSERT_EQ(prompts(), 1);
    auto prompt = std::dynamic_pointer_cast<korvane::MessageBox>(scene().getChildByName("ReconnectPop"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getLocalZOrder(), 100);
    EXPECT_EQ(prompt->text(), korvane::TT(korvane::txt::common::NotConnectedServerConnect).text());

    // A time-out while the prompt is up adds no second one.
    LayerManager::showLoading(1.0f);
    // A time of 1 s plus the half second before the spinner ends at 1.5 s, so 1.6 s is past it.
    advance(1.6f);
    EXPECT_EQ(prompts(), 1);
}

// Callbacks run at the time-out in every case. The reconnect prompt is held back in two of them:
// when a callback has the key "failgetsvrlist", and when the login base URL is still empty.
TEST_F(LoadingMaskTest, TimeOutRunsEveryCallbackAndPromptsOnlyWhenItShould) {
    struct Case {
        const char* what;
        std::optional<std::string> key;
        const char* loginUrl;
        int prompts;
    };
    for (const Case& c : {Case{"keyless callback", std::nullopt, "http://x/", 1},
                          Case{"keyed callback", "dropListener", "http://x/", 1},
                          Case{"server list wait", "failgetsvrlist", "http://x/", 0},
                          Case{"no login base url yet", std::nullopt, "", 0}}) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh fixture by hand. The order matters: it pairs with the SetUp that
        // gtest has already run and the TearDown it will run at the end.
        TearDown();
        SetUp();
        korvane::Global.loginBaseUrl = c.loginUrl;
        int ran = 0, other = 0;
        auto mask = LayerManager::showLoadingEx(3.0f, "wait");
        ASSERT_NE(mask, nullptr);
        mask->setTimeOutCall([&] { ++ran; }, c.key);
        // This second callback has no key. In the first case neither has one, and both still run,
        // so callbacks without a key do not replace each other.
        mask->setTimeOutCall([&] { ++other; });
        // The mask was asked for 3 s, so it ends at 3.5 s: nothing has run at 3.49 s, and
        // everything has at 3.51 s.
        advance(3.49f);
        EXPECT_EQ(ran, 0);
        advance(0.02f);
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(other, 1);
        EXPECT_FALSE(has("LoadingLayerwait"));
        EXPECT_EQ(prompts(), c.prompts);
    }
}

TEST_F(LoadingMaskTest, RemovedMaskRunsNothing) {
    int ran = 0;
    auto mask = LayerManager::showLoading();
    mask->setTimeOutCall([&] { ++ran; });
    advance(0.3f);
    LayerManager::removeLoading();  // the reply came before any spinner
    EXPECT_FALSE(mask->spinnerVisible());
    // Well past the 5.5 s at which the mask would have timed out. The test still holds the mask,
    // so silence here comes from its removal and not from the object being gone.
    advance(6);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(prompts(), 0);

    // Callbacks can be taken back, by key or by the id they were given.
    auto again = LayerManager::showLoading(1.0f);
    int id = again->setTimeOutCall([&] { ++ran; });
    again->setTimeOutCall([&] { ++ran; }, std::string("k"));
    again->setTimeOutCall([&] { ran += 10; }, std::string("k"));  // replaces
    again->removeTimeOutCall(id);
    advance(1.6f);
    // The first callback was taken back by its id and the second was replaced under the key "k".
    // Only the third is left, which gives 10; a leftover would make it 11 or 12.
    EXPECT_EQ(ran, 10);
}

// The first mask ends at 2.5 s. The second call at 2 s gets the same mask back and its 9 s are
// ignored, so the mask is gone at 2.51 s.
TEST_F(LoadingMaskTest, SecondShowNeitherRestartsNorLengthens) {
    auto first = LayerManager::showLoading(2.0f);
    advance(2.0f);
    EXPECT_EQ(LayerManager::showLoading(9.0f), first);
    advance(0.51f);
    EXPECT_FALSE(has("LoadingLayer"));
}

// The order of the calls matters: a tagged mask can be joined by a plain one, but while the plain
// one is up a request for a new tag gets the plain mask back. Each is removed on its own.
TEST_F(LoadingMaskTest, PlainAndTaggedMasksLiveSideBySide) {
    auto ack = LayerManager::showLoadingEx(5.0f, "ack");
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(ack->nameTag(), std::optional<std::string>("ack"));
    EXPECT_EQ(LayerManager::showLoadingEx(5.0f, "ack"), nullptr);  // a mask of that tag is up
    auto plain = LayerManager::showLoading();
    EXPECT_EQ(LayerManager::showLoadingEx(5.0f, "other"), plain);  // no tagged mask under a plain one
    EXPECT_FALSE(has("LoadingLayerother"));
    LayerManager::removeLoadingEx("ack");
    EXPECT_TRUE(has("LoadingLayer"));
    EXPECT_FALSE(has("LoadingLayerack"));

    // Masks lie over the scene view and its screens, under the battle root.
    LayerManager::createLayer("MailLayer");
    auto root = LayerManager::getBattleRoot();
    const auto& order = scene().getChildren();
    // Gives the index among the scene's children; a lower index lies further down.
    auto at = [&](const engine::NodePtr& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(at(view), at(plain));
    EXPECT_LT(at(plain), at(root));
}

// The same button is tapped twice. The second tap, after the mask is gone, closes the screen and
// so proves that it was the mask that stopped the first one.
TEST_F(LoadingMaskTest, MaskTakesEveryTouch) {
    auto screen = LayerManager::createLayer("MailLayer");
    advance(0.05f);
    LayerManager::showLoading();
    tap(*standIn("MailLayer")->child("btnClose"));
    EXPECT_TRUE(LayerManager::isShowing("MailLayer"));
    LayerManager::removeLoading();
    tap(*standIn("MailLayer")->child("btnClose"));
    EXPECT_FALSE(LayerManager::isShowing("MailLayer"));
}

// The mask carries its own tag, "loadingProtection", which is added to the name "LoadingLayer".
// The screen is opened at once, under the mask.
TEST_F(LoadingMaskTest, ProtectedOpeningShowsItsOwnMask) {
    LayerManager::createLayerWithProtection("PersonalInfoLayer", nullptr, engine::Value::record({{"id", 1}}));
    EXPECT_TRUE(has("LoadingLayerloadingProtection"));
    EXPECT_TRUE(LayerManager::isShowing("PersonalInfoLayer"));
}

}  // namespace

namespace {

class LoadingMaskWithoutLayoutTest : public viewstest::ViewsTest {};

// With an empty directory as the only search path the mask's layout cannot be found. That may cost
// the picture and a log line, but the mask must still block touches and time out.
TEST_F(LoadingMaskWithoutLayoutTest, MaskStillGuardsAndTimesOutWithALogLine) {
    testsupport::TempDir empty;
    engine::FileUtils::instance().setSearchPaths({empty.str() + "/"});
    engine::LogCapture log;
    auto mask = LayerManager::showLoading(1.0f);
    EXPECT_TRUE(log.contains("loading mask: layouts/LoadingLayer.json"));
    auto below = engine::ui::Widget::create();
    int touched = 0;
    below->setContentSize({640, 960});
    below->setTouchEnabled(true);
    below->addTouchEventListener([&](engine::ui::Widget*, engine::ui::TouchEventType) { ++touched; });
    // Added after the mask and covering the tapped point, yet it must not be touched: it sits
    // inside the scene view, and the mask lies over that view.
    view->addChild(below);
    tapAt({100, 100});
    EXPECT_EQ(touched, 0);
    // The time-out is the same as with a layout, 1 s plus the half second.
    advance(1.51f);
    EXPECT_EQ(scene().getChildByName("LoadingLayer"), nullptr);
}

}  // namespace
