// The power counter on a manual clock: the wait, the count and the change labels.
#include <gtest/gtest.h>

#include "src/ui/widgets/FightPowerFont.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::FightPowerFont;

// Fixture that puts a counter into the running scene, so that advance drives its wait and its
// count. setPower sets the starting value at once, without counting.
class PowerCounter : public viewstest::ViewsTest {
protected:
    std::shared_ptr<FightPowerFont> make(std::int64_t power) {
        auto f = FightPowerFont::create();
        scene().addChild(f);
        f->setPower(power);
        return f;
    }
};

// The change label appears at once, but the number holds for about a second: still 1000 at 0.9 s,
// in between at 1.5 s, and 1050 by 2.1 s.
TEST_F(PowerCounter, WaitsThenCountsToTheNewValue) {
    auto f = make(1000);
    f->changeTo(1050, 50);
    ASSERT_EQ(f->labChanges().size(), 1u);
    EXPECT_EQ(f->labChanges()[0]->getString(), "+50");
    EXPECT_EQ(f->labChanges()[0]->getTextColor().g, 255);
    advance(0.9f);
    EXPECT_EQ(f->shown(), 1000);
    advance(0.6f);
    EXPECT_GT(f->shown(), 1000);
    EXPECT_LT(f->shown(), 1050);
    advance(0.6f);
    EXPECT_EQ(f->shown(), 1050);
    EXPECT_TRUE(f->labChanges().empty());  // gone after 1 s
}

// The second change arrives while the first is still counting. The number must not jump back, and
// it must end on 1100, the newest total.
TEST_F(PowerCounter, ASecondChangeMidCountStillEndsOnTheTotal) {
    auto f = make(1000);
    f->changeTo(1050, 50);
    advance(1.5f);
    const auto midway = f->shown();
    f->changeTo(1100, 50);
    advance(0.05f);
    EXPECT_GE(f->shown(), midway);
    advance(1.1f);
    EXPECT_EQ(f->shown(), 1100);
}

// Zero is written "+0" yet coloured red like a loss, so the sign and the colour follow different
// rules. Both labels exist side by side; the second does not replace the first.
TEST_F(PowerCounter, NegativeAndZeroChangesAreRed) {
    auto f = make(500);
    f->changeTo(480, -20);
    f->changeTo(480, 0);
    ASSERT_EQ(f->labChanges().size(), 2u);
    EXPECT_EQ(f->labChanges()[0]->getString(), "-20");
    EXPECT_EQ(f->labChanges()[0]->getTextColor().r, 255);
    EXPECT_EQ(f->labChanges()[1]->getString(), "+0");
    EXPECT_EQ(f->labChanges()[1]->getTextColor().g, 0);
    advance(2.5f);
    EXPECT_EQ(f->shown(), 480);
}

}  // namespace
