/*
 * Keeps one process-wide list in call order, repeats included; the reference from submitted()
 * shows later submissions and empties on reset().
 */
#include "src/SDK/SDK.h"

#include "engine/core/Log.h"

namespace korvane {
namespace {
std::vector<std::string> submissions;
}

void SDK::submitExtraDataForSDK(const std::string& type) {
    engine::log().debug("SDK role data: {}", type);
    submissions.push_back(type);
}

const std::vector<std::string>& SDK::submitted() { return submissions; }

void SDK::reset() { submissions.clear(); }

}  // namespace korvane
