#pragma once
// Every player-model test starts from a fresh process state: no record, no listeners, the shipped data
// tables, and a manual device clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>

#include "engine/platform/Clock.h"
#include "src/core/event/MessageBranches.h"
#include "src/core/model/Player.h"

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

// The player model's branches alone (registerPlayerBranches), in a table of their own.
const korvane::MessageBranches& modelBranches();
// Runs one message through them as the dispatcher does, with the player record as it is now; false when the
// id has no branch there or the message was dropped.
bool runPlayerBranch(int id, std::string_view body);

}  // namespace playertest
