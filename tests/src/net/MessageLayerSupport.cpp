/*
 * Puts the message layer into a known state for a test and takes it down again. A reset clears the
 * process, points the file search at the shipped data, installs a manual clock, runs a scene and
 * wires the client; on request it also replaces the transport with one that appends to a list.
 * Tests then feed messages to the dispatcher and read the resulting requests from that list.
 */
#include "tests/src/net/MessageLayerSupport.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/main/ClientWiring.h"
#include "src/net/sdk/SDK.h"
#include "src/core/tools/ProcessReset.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/net/LoginHelper.h"
#include "src/core/config/GameSettings.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/MsgCenter.h"
#include "src/net/ProtoBuilder.h"

namespace servertest {
namespace {

// Empty before the first reset and after a tear-down, so clock() may be called only between the
// two.
std::shared_ptr<engine::ManualClock> manualClock;
std::vector<Sent> recorded;
std::filesystem::path writable;

// The folder goes with the process, so runs leave no folders in the temporary directory.
struct RemovedAtExit {
    // The object is declared after the path and so destroyed before it, which keeps the path
    // readable here. The error code overload reports a failed removal without throwing from a
    // destructor.
    ~RemovedAtExit() {
        std::error_code ignored;
        if (!writable.empty()) std::filesystem::remove_all(writable, ignored);
    }
} removedAtExit;

// A private writable folder for the key-value store, made once per process.
const std::filesystem::path& writableFolder() {
    if (writable.empty()) {
        // mkdtemp replaces the X characters in place, so it needs a string it can write to. If it
        // fails, the path stays empty and the next call tries again.
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-msg-XXXXXX").string();
        if (mkdtemp(pattern.data())) writable = pattern;
    }
    return writable;
}

}  // namespace

std::vector<Sent>& sent() { return recorded; }
engine::ManualClock& clock() { return *manualClock; }

void resetMessageLayer(bool record) {
    korvane::resetProcess();
    engine::FileUtils::instance().setWritablePath(writableFolder().string());
    const std::string res = std::string(KORVANE_TEST_SOURCE_DIR) + "/res";
    engine::FileUtils::instance().setSearchPaths({res + korvane::dataTableFolder("en") + "/", res + "/"});
    korvane::TextTables::load("en");

    // A new clock for each reset, so time advanced by one test does not carry over to the next.
    manualClock = std::make_shared<engine::ManualClock>();
    engine::Clock::install(manualClock);
    auto& director = engine::Director::instance();
    auto scene = engine::Scene::create();
    auto view = engine::Node::create();
    view->setName("HomeScene");
    scene->addChild(view);
    director.runWithScene(scene);

    korvane::Global.isInLoginScreen = false;  // the scene above is the main scene
    korvane::MsgCenter::load();
    korvane::wireClient();
    korvane::Global.loginBaseUrl = "http://127.0.0.1/login/";
    recorded.clear();
    if (record)
        korvane::ProtoBuilder::setTransport([](int id, std::optional<std::string_view> body) {
            // Filled in steps: GCC 12 warns falsely (-Wmaybe-uninitialized) on the optional made inline.
            Sent sent;
            sent.id = id;
            // A request without a body stays distinct from one with a body of no bytes. The text
            // is copied because the view does not own it.
            if (body) sent.body = std::string(*body);
            recorded.push_back(std::move(sent));
        });
}

void tearDownMessageLayer() {
    korvane::resetProcess();
    manualClock.reset();
    std::error_code ec;
    if (!writable.empty()) std::filesystem::remove_all(writable, ec);
    // With the path empty, the next reset makes a new folder and the exit handler has nothing to
    // remove.
    writable.clear();
}

bool hasAckMask() {
    auto* scene = engine::Director::instance().getRunningScene();
    return scene && scene->getChildByName("LoadingLayerack");
}

bool hasPlainMask() {
    auto* scene = engine::Director::instance().getRunningScene();
    return scene && scene->getChildByName("LoadingLayer");
}

int reconnectPrompts() {
    // A count rather than a yes or no, so that tests can see whether repeated disconnects stack up
    // prompts.
    int n = 0;
    if (auto* scene = engine::Director::instance().getRunningScene())
        for (const auto& child : scene->getChildren()) n += child->getName() == "ReconnectPop";
    return n;
}

std::string enterGameBody(int cid, std::int64_t nowMs) {
    korvane::proto::EnterGameRetProto m;
    auto* c = m.mutable_entergamechar();
    c->set_cid(cid);
    c->set_name("Tester");
    c->set_lv(3);
    c->set_currenttime(nowMs);
    c->set_gold1(100);
    return m.SerializeAsString();
}

void enterGame(int cid) {
    korvane::GlobalOnReceiveProtoMessage(svr::S2C_ENTERGAMERET, enterGameBody(cid));
    // Entering leaves requests and SDK submissions behind; both lists are cleared so that a test
    // sees just what follows.
    recorded.clear();
    korvane::SDK::reset();
}

}  // namespace servertest
