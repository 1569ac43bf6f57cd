#pragma once
// Runs one request through the test server's area handlers against a player's state, as the server's turn
// would, and gives the names of the answers (and the answers themselves when asked).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"

namespace areatest {

inline std::vector<std::string> run(testserver::PlayerState& s, const std::string& request, const nlohmann::json& body,
                                    std::int64_t now, std::vector<testserver::ScenarioMessage>* out = nullptr) {
    const auto* handler = testserver::AreaHandlers::all().find(request);
    EXPECT_NE(handler, nullptr) << request;
    testserver::Turn t{s, now, {}};
    if (handler) (*handler)(body, t);
    std::vector<std::string> names;
    for (const auto& m : t.out) names.push_back(m.message);
    if (out) *out = t.out;
    return names;
}

}  // namespace areatest
