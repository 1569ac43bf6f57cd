// The gain queue through the real bus and a manual clock: merges, the head's overtaking, sleeping.
#include <gtest/gtest.h>

#include "proto/MessageIds.h"
#include "src/app/views/Actions/EmergeController.h"
#include "src/app/views/custom/FightPowerFont.h"
#include "src/event/EventDispatcher.h"
#include "tests/src/app/views/ViewsFixture.h"

namespace {

using korvane::EmergeController;
using Kind = EmergeController::Kind;

// One onShow call reduced to plain values, so that a whole sequence can be compared at once
// through the defaulted equality.
struct Shown {
    Kind kind;
    std::int64_t count;
    int position;
    bool operator==(const Shown&) const = default;
};

// Replaces onShow to record what the queue shows, in order and with the position passed along.
class GainQueue : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        queue = EmergeController::create();
        queue->onShow = [this](const EmergeController::Entry& e, int position) {
            shown.push_back({e.kind, e.count, position});
        };
    }
    void TearDown() override {
        // Lets go of the queue before the base fixture takes down what it runs on.
        queue.reset();
        ViewsTest::TearDown();
    }
    // Takes both values as std::int64_t so that int literals reach the bus in that type; direct
    // dispatches have to spell the type out.
    static void raise(int id, std::int64_t a, std::int64_t b) { korvane::globalDispatcher().dispatch(id, a, b); }
    std::shared_ptr<EmergeController> queue;
    std::vector<Shown> shown;
};

TEST_F(GainQueue, GoldOfOneSignMergesAndASignChangeDoesNot) {
    // Ten gains of 10 arrive before a tick and come out as a single entry of 100.
    for (int i = 0; i < 10; ++i) raise(svr::S2C_GOLD1_CHANGE, 100 + i * 10, 10);
    advance(0.25f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].count, 100);
    raise(svr::S2C_GOLD2_CHANGE, 0, 10);
    // The sign differs from the waiting +10, so this becomes an entry of its own; merged, the two
    // would show as one 5.
    raise(svr::S2C_GOLD1_CHANGE, 0, -5);
    advance(0.45f);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].count, 10);
    EXPECT_EQ(shown[2].count, -5);
}

TEST_F(GainQueue, PowerChangesThatCancelShowNothing) {
    // The values are the new power and the change. Here +50 and -50 add up to 0, and the entry is
    // not shown.
    raise(svr::S2C_MAX_POWER_CHANGED, 1050, 50);
    raise(svr::S2C_MAX_POWER_CHANGED, 1000, -50);
    advance(1.0f);
    EXPECT_TRUE(shown.empty());
    raise(svr::S2C_MAX_POWER_CHANGED, 1050, 50);
    raise(svr::S2C_MAX_POWER_CHANGED, 1080, 30);
    advance(0.25f);
    // The changes 50 and 30 add up to 80. Power is shown at position 0, whereas the positions of
    // ordinary gains start at 1.
    EXPECT_EQ(shown, (std::vector<Shown>{{Kind::Power, 80, 0}}));
}

TEST_F(GainQueue, LevelUpOvertakesQueuedItems) {
    // Asleep, the queue holds all five gains until the level-up has arrived behind them.
    queue->forceSleep();
    for (int i = 0; i < 5; ++i) raise(svr::S2C_EXPERIENCE_CHANGE, 0, 1 + i);
    korvane::globalDispatcher().dispatch(svr::S2C_LEVELUP, std::int64_t{12});
    queue->forceResume();
    advance(0.25f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::LevelUp);
    advance(1.0f);
    // Unlike gold, the five experience gains aren't merged: one level-up and five gains make 6.
    ASSERT_EQ(shown.size(), 6u);
    // The first ordinary gain still gets position 1, although the level-up was shown before it.
    EXPECT_EQ(shown[1], (Shown{Kind::Experience, 1, 1}));
}

TEST_F(GainQueue, NothingShowsWhileAsleepAndAllFollowOneByOneAfter) {
    queue->forceSleep();
    raise(svr::S2C_EXPERIENCE_CHANGE, 0, 5);
    raise(svr::S2C_ENERGY_CHANGE, 0, -2);
    raise(svr::S2C_EXPERIENCE_CHANGE, 0, 0);  // no gain, no entry
    advance(2.0f);
    EXPECT_TRUE(shown.empty());
    queue->forceResume();
    advance(0.25f);
    EXPECT_EQ(shown.size(), 1u);
    // One entry is shown per tick, so the second needs this further 0.2 s.
    advance(0.2f);
    EXPECT_EQ(shown, (std::vector<Shown>{{Kind::Experience, 5, 1}, {Kind::Energy, -2, 2}}));
    advance(1.0f);
    EXPECT_FALSE(queue->ticking());  // empty ticks run out
}

TEST_F(GainQueue, ResourcesGatherWithinATenthAndOnlyWithTheReminder) {
    auto& bus = korvane::globalDispatcher();
    // The last value is the reminder flag; the first is the amount that this test varies.
    bus.dispatch(svr::S2C_RESOURCE_CHANGED, std::int64_t{100}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                 std::int64_t{0}, std::int64_t{1});
    // Still within the tenth of a second in which gains are gathered, so the next 50 joins the
    // 100.
    advance(0.05f);
    bus.dispatch(svr::S2C_RESOURCE_CHANGED, std::int64_t{50}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                 std::int64_t{0}, std::int64_t{1});
    // A loss is left out of the sum: the result is 150, not 120.
    bus.dispatch(svr::S2C_RESOURCE_CHANGED, std::int64_t{-30}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                 std::int64_t{0}, std::int64_t{1});
    // With the flag at 0 this gain of 70 isn't counted either.
    bus.dispatch(svr::S2C_RESOURCE_CHANGED, std::int64_t{70}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                 std::int64_t{0}, std::int64_t{0});
    advance(0.6f);
    EXPECT_EQ(shown, (std::vector<Shown>{{Kind::Resource, 150, 1}}));
}

TEST_F(GainQueue, ClearQueueEmptiesAndRestartsPositions) {
    queue->forceSleep();
    raise(svr::S2C_EXPERIENCE_CHANGE, 0, 5);
    // Queues an overtaking entry beside an ordinary one, so clearing has to remove both kinds and
    // bring head() back to 1.
    korvane::globalDispatcher().dispatch(svr::S2C_LEVELUP, std::int64_t{2});
    queue->clearQueue();
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_EQ(queue->head(), 1);
    queue->forceResume();
    advance(1.0f);
    EXPECT_TRUE(shown.empty());
}

}  // namespace

namespace {

// Leaves onShow as the queue set it, so real popups are added to the scene.
class GainPopups : public viewstest::ViewsTest {};

TEST_F(GainPopups, PowerPopupTakesFurtherChangesWhileUp) {
    auto queue = EmergeController::create();
    korvane::globalDispatcher().dispatch(svr::S2C_MAX_POWER_CHANGED, std::int64_t{1050}, std::int64_t{50});
    advance(0.25f);
    auto node = scene().getChildByName("powerNode");
    ASSERT_NE(node, nullptr);
    korvane::globalDispatcher().dispatch(svr::S2C_MAX_POWER_CHANGED, std::int64_t{1100}, std::int64_t{50});
    advance(0.25f);
    // Looks in the node found before the second change, which proves that the first popup took the
    // new total and wasn't replaced.
    auto counter = std::dynamic_pointer_cast<korvane::FightPowerFont>(node->getChildByName("counter"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->newValue(), 1100);
    advance(3.1f);
    EXPECT_EQ(scene().getChildByName("powerNode"), nullptr);
}

TEST_F(GainPopups, TipsAlternateSides) {
    auto queue = EmergeController::create();
    for (int i = 0; i < 2; ++i) korvane::globalDispatcher().dispatch(svr::S2C_ENERGY_CHANGE, std::int64_t{0}, std::int64_t{-1 - i});
    std::vector<float> xs;
    for (int i = 0; i < 2; ++i) {
        const auto before = scene().getChildrenCount();
        advance(0.2f);
        ASSERT_GT(scene().getChildrenCount(), before);
        // The newest child is the tip that this tick added; the count check above makes sure there
        // is one.
        xs.push_back(scene().getChildren().back()->getPosition().x);
    }
    // The first tip stands 200 units to the right of the second.
    EXPECT_FLOAT_EQ(xs[0] - xs[1], 200);
}

}  // namespace
