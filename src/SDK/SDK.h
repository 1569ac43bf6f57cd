#pragma once
// The device bridge facade. For now it only records the role-data submissions that the message layer
// makes ("SR_CREATE_ROLE", "SR_LOGIN_GAME", "SR_LEVEL_UP"); the native side is not called.
#include <string>
#include <vector>

namespace korvane {

class SDK {
public:
    static void submitExtraDataForSDK(const std::string& type);
    static const std::vector<std::string>& submitted();
    static void reset();
};

}  // namespace korvane
