// Countdowns and bars on a manual server clock.
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/animation/CustomAction.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

namespace CA = korvane::CustomAction;

class Countdowns : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        saved = CA::serverClock();
        // The lambda reads the member now through this, so a test moves server time by assigning
        // to it. TearDown has to put the saved clock back before the fixture object goes away.
        CA::serverClock() = [this] { return now; };
    }
    void TearDown() override {
        CA::serverClock() = saved;
        ViewsTest::TearDown();
    }
    double now = 1000;
    std::function<double()> saved;
};

TEST_F(Countdowns, PastEndShowsZeroAndKeepsRunningUntilStopped) {
    auto label = engine::Label::createWithSystemFont("", 20);
    scene().addChild(label);
    CA::TimeChange(label, 1001);
    EXPECT_EQ(label->getString(), korvane::UtilTools::formatTime(1));
    now = 1005;
    // Changing now does not rewrite the label by itself; the running action needs stepped frames
    // to pick it up.
    advance(0.55f);
    EXPECT_EQ(label->getString(), "00m00s");
    EXPECT_EQ(label->getNumberOfRunningActions(), 1u);
    label->stopAllActions();
    // At 900 there would be 101 seconds left until 1001, so an unchanged label proves that the
    // countdown stopped.
    now = 900;
    advance(0.6f);
    EXPECT_EQ(label->getString(), "00m00s");
}

TEST_F(Countdowns, BarIsHeldBetweenStartAndEnd) {
    auto bar = engine::Node::create();
    scene().addChild(bar);
    CA::BarProgress(bar, 1100, 1200);
    EXPECT_FLOAT_EQ(bar->getScaleX(), 0);
    // The scale is (1150 - 1100) / (1200 - 1100) = 0.5. The same sum gives -1 at 1000 and 2 at
    // 1300, which are held to 0 and 1.
    now = 1150;
    advance(0.55f);
    EXPECT_FLOAT_EQ(bar->getScaleX(), 0.5f);
    now = 1300;
    advance(0.55f);
    EXPECT_FLOAT_EQ(bar->getScaleX(), 1);
}

TEST_F(Countdowns, ElapsedTime) {
    auto label = engine::Label::createWithSystemFont("", 20);
    scene().addChild(label);
    CA::TimeIncrease(label, 940);
    EXPECT_EQ(label->getString(), korvane::UtilTools::formatTime(60));
}

}  // namespace
