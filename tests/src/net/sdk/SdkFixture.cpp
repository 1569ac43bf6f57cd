#include "tests/src/net/sdk/SdkFixture.h"

#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/MyApp.h"
#include "src/core/config/Config.h"
#include "src/core/model/Player.h"
#include "src/net/MsgCenter.h"
#include "tests/src/net/MessageLayerSupport.h"

void SdkTest::SetUp() {
    servertest::resetMessageLayer();
    device().reset();
    korvane::SDK::services().onLoginStatusChanged = [this] { calls.push_back("onLoginStatusChanged"); };
    korvane::AppHooks.endApplication = [this] { calls.push_back("quit"); };
    korvane::MyApp::registerScene("LoginScene", [](korvane::MyApp&) {
        auto scene = engine::Scene::create();
        auto view = engine::Node::create();
        view->setName("LoginScene");
        scene->addChild(view);
        engine::Director::instance().replaceScene(scene);
    });
    korvane::Global.latelyService = {{"id", 8}, {"name", "Iron Coast"}};
    korvane::Global.regionid = "3";
    korvane::Global.billingBaseUrl = "http://127.0.0.1/bill/";
}

void SdkTest::TearDown() {
    device().reset();
    device().setAndroidReceiver(nullptr);
    servertest::tearDownMessageLayer();
}

// Both platform settings come before load, which picks the channel and registers the iOS peer
// according to them. NativePlatform::None counts as linux.
void SdkTest::play(native::NativePlatform platform) {
    device().play(platform);
    engine::Device::instance().setPlatform(platform == native::NativePlatform::Android ? "android"
                                           : platform == native::NativePlatform::IOS   ? "ios"
                                                                                       : "linux");
    korvane::SDK::load();
}

void SdkTest::step(float dt) { engine::Director::instance().step(dt); }

// Starts from a valid body, changes the legion, gold and VIP level, and delivers it through the
// dispatcher, so the real enter-game handlers run.
void SdkTest::enterGame(int guildId) {
    korvane::proto::EnterGameRetProto m;
    m.ParseFromString(servertest::enterGameBody(500001));
    m.mutable_entergamechar()->set_guildid(guildId);
    m.mutable_entergamechar()->set_gold2(20);
    m.mutable_entergamechar()->mutable_vip()->set_level(4);
    korvane::GlobalOnReceiveProtoMessage(svr::S2C_ENTERGAMERET, m.SerializeAsString());
}
