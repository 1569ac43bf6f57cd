// The tutorial's requests: a finished sub-guide is recorded once, so the next enter-game carries it.
#include <algorithm>

#include "testserver/GameState.h"

namespace testserver {

void registerGuides(AreaHandlers& table) {
    table.on("C2S_SUBGUIDE_FINISHED", [](const nlohmann::json& body, Turn& turn) {
        const bool given = body.is_object() && body.contains("value") && body["value"].is_number_integer();
        const int type = given ? body["value"].get<int>() : 0;
        if (type <= 0) {
            turn.refuse("C2S_SUBGUIDE_FINISHED", "no sub-guide type");
            return;
        }
        auto& done = turn.state.finishedSubguides;
        if (std::find(done.begin(), done.end(), type) == done.end()) done.push_back(type);
        turn.send("S2C_ACK");
    });
}

}  // namespace testserver
