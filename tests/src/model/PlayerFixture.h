#pragma once
// Every player-model test starts from a fresh process state: no record, no listeners, the shipped data
// tables, and a manual device clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/platform/Clock.h"
#include "src/model/Player.h"

namespace playertest {

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Enters the game with an empty record (currentTime = the device clock) that `fill` completes.
    std::shared_ptr<korvane::CharInfoProto> enter(const std::function<void(korvane::CharInfoProto&)>& fill = {});

    korvane::Player& player = korvane::Player::instance();
    std::shared_ptr<engine::ManualClock> clock;
};

void resetAll();

}  // namespace playertest
