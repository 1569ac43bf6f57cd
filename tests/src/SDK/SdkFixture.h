#pragma once
// A clean message layer with the native-side stand-in playing one platform, the facade loaded for it and
// its services recorded where a test needs to see them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "native/DeviceBridge.h"
#include "src/SDK/SDK.h"

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Plays the platform on both sides and loads the facade (billing type as configured).
    void play(native::NativePlatform platform);
    static native::DeviceBridge& device() { return native::deviceBridge(); }
    static korvane::SdkAccount& account() { return korvane::SDK::services().account(); }
    static void step(float dt);
    // Enter-game for character 500001 with optional legion and no submits recorded.
    static void enterGame(int guildId = 0);

    std::vector<std::string> calls;  // services the facade called, by name
};
