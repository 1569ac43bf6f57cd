// The tutorial's requests: a finished sub-guide is recorded once, so the next enter-game carries it; a finished
// phase of the novice tutorial moves the player's step on, which the next enter-game carries too.
#include <algorithm>

#include "testserver/GameState.h"

namespace testserver {

GuideState GuideState::fromEnterGame(const nlohmann::json& c) {
    GuideState s;
    for (const nlohmann::json& v : recordList(c, "subguideStats", "values"))
        if (v.is_number_integer()) s.finishedSubguides.push_back(v.get<int>());
    if (c.contains("guideStep")) s.guideStep = static_cast<int>(num(c, "guideStep"));
    return s;
}

void GuideState::applyTo(nlohmann::json& c) const {
    c["subguideStats"] = {{"values", finishedSubguides}};
    if (guideStep) c["guideStep"] = *guideStep;
}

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
    // Phases 1 to 3: the step moves past the phase (never back); the answer is the step kept.
    table.on("C2S_GUIDE_NEXT", [](const nlohmann::json& body, Turn& turn) {
        const auto phase = bodyValue(body);
        if (!phase || *phase < 1 || *phase > 3) {
            turn.refuse("C2S_GUIDE_NEXT", "no novice phase 1 to 3");
            return;
        }
        auto& step = turn.state.guideStep;
        step = std::max(step.value_or(0), static_cast<int>(*phase) + 1);
        turn.send("S2C_GUIDE_STEP_CHANGE", {{"value", *step}});
    });
}

}  // namespace testserver
