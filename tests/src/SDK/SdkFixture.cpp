/*
 * Puts the message layer, the SDK facade, the device bridge and the engine's device into a known
 * state around a test. SetUp installs services that append their names to calls or return fixed
 * values; play then sets the platform and loads the facade, and enterGame feeds a serialized reply
 * through the message handler, as if it had come from the server.
 */
#include "tests/src/SDK/SdkFixture.h"

#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "proto/MessageIds.h"
#include "src/config/Config.h"
#include "src/model/Player.h"
#include "src/server/MsgCenter.h"
#include "tests/src/server/MessageLayerSupport.h"

void SdkTest::SetUp() {
    servertest::resetMessageLayer();
    korvane::ControlConstants.reset();
    engine::Device::instance().reset();
    device().reset();
    auto& s = korvane::SDK::services();
    // These callbacks capture this, so none may run once the fixture is gone.
    s.enableUserCenter = [this] { calls.push_back("enableUserCenter"); };
    s.allowFirstChargeAgain = [this] { calls.push_back("allowFirstChargeAgain"); };
    s.onLoginStatusChanged = [this] { calls.push_back("onLoginStatusChanged"); };
    s.quit = [this] { calls.push_back("quit"); };
    s.selectedServer = [] { return korvane::SelectedServer{8, "Iron Coast"}; };
    s.regionId = [] { return std::string("3"); };
    s.billingBaseUrl = [] { return std::string("http://127.0.0.1/bill/"); };
}

void SdkTest::TearDown() {
    korvane::SDK::reset();
    device().reset();
    device().setAndroidReceiver(nullptr);
    engine::Device::instance().reset();
    korvane::ControlConstants.reset();
    servertest::tearDownMessageLayer();
}

void SdkTest::play(native::NativePlatform platform) {
    device().play(platform);
    // Both sides must agree on the platform before the facade loads; a platform other than Android
    // or IOS becomes "linux".
    engine::Device::instance().setPlatform(platform == native::NativePlatform::Android ? "android"
                                           : platform == native::NativePlatform::IOS   ? "ios"
                                                                                       : "linux");
    korvane::SDK::load();
}

void SdkTest::step(float dt) { engine::Director::instance().step(dt); }

void SdkTest::enterGame(int guildId) {
    korvane::proto::EnterGameRetProto m;
    m.ParseFromString(servertest::enterGameBody(500001));
    // Changes a parsed default body, so fields not set here keep what the helper gave them.
    m.mutable_entergamechar()->set_guildid(guildId);
    m.mutable_entergamechar()->set_gold2(20);
    m.mutable_entergamechar()->mutable_vip()->set_level(4);
    korvane::GlobalOnReceiveProtoMessage(svr::S2C_ENTERGAMERET, m.SerializeAsString());
}
