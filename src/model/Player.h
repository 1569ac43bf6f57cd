#pragma once
// The player record as the server last sent it. Until the player model lands this holds only the
// enter-game record and the server clock.
#include <cstdint>
#include <memory>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane {

using CharInfoProto = proto::CharInfoProto;

class Player {
public:
    static Player& instance();

    // The enter-game record itself, shared with whoever received it; absent before the first enter-game.
    std::shared_ptr<CharInfoProto> charInfo;

    struct CoolDowns {
        std::int64_t addConcernCoolDown = 0;  // server seconds before which no follow request is offered
    } serverCoolDownTime;

    // Takes the record as the player record and sets the server clock from its currentTime (ms).
    void onEnterGameRet(std::shared_ptr<CharInfoProto> record);
    // The server's time in whole seconds.
    std::int64_t getServerTime() const;

    void reset();

private:
    double clockOffset_ = 0;  // server seconds minus device seconds
};

}  // namespace korvane
