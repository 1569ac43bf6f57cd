// The upgrade bar of the six building screens that open on the upgrade page: each draws the elapsed
// fraction by its own rule, through the registry on the shipped layouts with the clock held.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "proto/MessageIds.h"
#include "src/features/buildings/TankFactoryLayer.h"
#include "src/features/buildings/UpgradePage.h"
#include "tests/src/features/buildings/BuildingsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::Player;
using korvane::UpgradePage;

class UpgradeBarTest : public buildingstest::FactoryTest {
protected:
    void SetUp() override {
        FactoryTest::SetUp();
        add(1, 101, 2, 1);  // iron field
        add(7, 7, 3, 7);    // science centre
        add(8, 2, 3, 2);    // tank factory
        add(9, 4, 3, 4);    // refit factory
        add(10, 10, 0, 6);  // item factory, being built
    }
    static korvane::proto::BuildingProto& record(int instId) {
        return *Player::instance().findBuildingWithInstId(instId);
    }
    // An upgrade of 600 s on the record whose start lies `startFromNow` seconds away.
    static void running(int instId, std::int64_t startFromNow) {
        const std::int64_t now = Player::instance().getServerTime();
        record(instId).set_upgradestarttime((now + startFromNow) * 1000);
        record(instId).set_upgradeendtime((now + startFromNow + 600) * 1000);
    }
    // The screen's upgrade page (the tank factory's is a page of its screen).
    static std::shared_ptr<UpgradePage> open(const std::string& name, int type, int instId, int level) {
        auto screen = LayerManager::createLayer(
            name, nullptr, engine::Value::record({{"level", level}, {"instId", instId}, {"posId", 1}, {"id", type}}));
        step(0);
        if (auto tanks = std::dynamic_pointer_cast<korvane::TankFactoryLayer>(screen)) return tanks->upgradePage();
        return std::dynamic_pointer_cast<UpgradePage>(screen);
    }
};

struct BarCase {
    const char* screen;
    int type, instId, level;
    float beforeStart;   // the upgrade starts 60 s from now: fraction -0.1
    float silentChange;  // the record's end moves 200 s earlier with no event
    float due;           // 400 s later: the countdown has passed zero, fraction above 1
    float off;           // the upgrade is given up
};

TEST_F(UpgradeBarTest, EachScreenDrawsTheFractionByItsOwnRule) {
    const BarCase cases[] = {
        {"FactoryLayer", 1, 101, 2, 0, 0.5f, 0, 0},
        {"CommandLayer", 6, 6, 10, 0, 0.5f, 0.5f, 0},
        {"RefitLayer", 9, 4, 3, 0, 0.5f, 0.5f, 0},
        {"ManuFactoryLayer", 10, 10, 0, 0, 0.5f, 0.5f, 0},
        {"TechnologyLayer", 7, 7, 3, 0.01f, 0.5f, 0.5f, 0},
        // No end time kept: the record's new end shows at once (100 s left of 400).
        {"TankFactoryLayer", 8, 2, 3, 0, 0.75f, 1, 0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        running(c.instId, 60);
        auto page = open(c.screen, c.type, c.instId, c.level);
        ASSERT_NE(page, nullptr);
        advance(0.25f);
        EXPECT_FLOAT_EQ(page->barScale(), c.beforeStart);
        LayerManager::removeLayer(c.screen);

        running(c.instId, -300);
        page = open(c.screen, c.type, c.instId, c.level);
        ASSERT_NE(page, nullptr);
        advance(0.25f);
        EXPECT_NEAR(page->barScale(), 0.5f, 0.01f);
        record(c.instId).set_upgradeendtime(record(c.instId).upgradeendtime() - 200 * 1000);
        advance(0.25f);
        EXPECT_NEAR(page->barScale(), c.silentChange, 0.01f);
        clock->advance(400);
        advance(0.25f);
        EXPECT_NEAR(page->barScale(), c.due, 0.01f);
        EXPECT_TRUE(page->upgrading());  // only the finish event ends the upgrading state

        record(c.instId).set_upgradestarttime(0);
        record(c.instId).set_upgradeendtime(0);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_BUILDING_UPGRADE_CANCELED, {engine::Value(c.instId)});
        advance(0.25f);
        EXPECT_FALSE(page->upgrading());
        EXPECT_FLOAT_EQ(page->barScale(), c.off);
        LayerManager::removeLayer(c.screen);
    }
}

// The rule itself at the edges of the range.
TEST(UpgradeBarScale, EdgesOfTheRange) {
    using korvane::UpgradeBar;
    using korvane::upgradeBarScale;
    struct Edge {
        UpgradeBar rule;
        double fraction;
        std::optional<float> scale;
    };
    const Edge edges[] = {
        {UpgradeBar::EmptiesWhenDue, -0.01, std::nullopt},
        {UpgradeBar::EmptiesWhenDue, 0, 0.0f},
        {UpgradeBar::EmptiesWhenDue, 1.5, 1.0f},
        {UpgradeBar::InRangeOnly, -0.01, std::nullopt},
        {UpgradeBar::InRangeOnly, 1, 1.0f},
        {UpgradeBar::InRangeOnly, 1.01, std::nullopt},
        {UpgradeBar::SliverBelowZero, -0.01, 0.01f},
        {UpgradeBar::SliverBelowZero, 0, 0.0f},
        {UpgradeBar::SliverBelowZero, 1.01, std::nullopt},
        {UpgradeBar::ClampedFromRecord, -3, 0.0f},
        {UpgradeBar::ClampedFromRecord, 3, 1.0f},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(e.rule) << " at " << e.fraction);
        EXPECT_EQ(upgradeBarScale(e.rule, e.fraction), e.scale);
    }
}

}  // namespace
