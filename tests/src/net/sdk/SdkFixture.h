#pragma once
// A clean message layer with the native-side stand-in playing one platform, the facade loaded for it, a
// selected server, and a login scene that the application can run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "native/DeviceBridge.h"
#include "src/net/sdk/SDK.h"

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Plays the platform on both sides and loads the facade (billing type as configured).
    void play(native::NativePlatform platform);
    static native::DeviceBridge& device() { return native::deviceBridge(); }
    static void step(float dt);
    // Enter-game for character 500001, in the legion given (0: none).
    static void enterGame(int guildId = 0);

    std::vector<std::string> calls;  // services the facade called, by name
};
