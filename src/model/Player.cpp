/*
 * Holds the one shared player record and derives server time from the device clock plus an offset
 * taken at enter-game.
 */
#include "src/model/Player.h"

#include <cmath>

#include "engine/platform/Clock.h"

namespace korvane {

Player& Player::instance() {
    static Player player;
    return player;
}

// A null record clears the stored one; without a currentTime the earlier offset stays.
void Player::onEnterGameRet(std::shared_ptr<CharInfoProto> record) {
    charInfo = std::move(record);
    if (charInfo && charInfo->has_currenttime())
        clockOffset_ = static_cast<double>(charInfo->currenttime()) / 1000.0 - engine::Clock::current().wallSeconds();
}

// Floors the sum: 100.75 device seconds plus an offset of 2.5 gives 103.
std::int64_t Player::getServerTime() const {
    return static_cast<std::int64_t>(std::floor(engine::Clock::current().wallSeconds() + clockOffset_));
}

void Player::reset() {
    charInfo.reset();
    serverCoolDownTime = {};
    clockOffset_ = 0;
}

}  // namespace korvane
