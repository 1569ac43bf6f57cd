#pragma once
// The client's real start-up against the in-process test server, as far as the main scene: real HTTP to the
// account service, a real socket to the game server, frames of simulated time. Screen tests of every area
// derive from it; `serverOptions()` picks another scenario.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/src/core/app/AppStateFixture.h"
#include "engine/platform/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"
#include "native/Msg.h"
#include "src/main/ClientWiring.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/Startup.h"
#include "engine/ui/ScrollView.h"
#include "src/features/game_world/BaseLayer.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/login/InputNameLayer.h"
#include "src/features/login/LoginScene.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/net/LoginHelper.h"
#include "src/net/MsgCenter.h"
#include "testserver/Scenario.h"
#include "testserver/TestServer.h"
#include "tests/e2e/PictureChecks.h"

namespace e2etest {

class DeviceLoginTest : public apptest::AppStateTest {
protected:
    void SetUp() override {
        AppStateTest::SetUp();
        // The world's clock and the other side stand still unless a test runs them (its state's clock and
        // neighbours are the test's to set going).
        testserver::holdNewClocks(true);
        server = std::make_unique<testserver::TestServer>(serverOptions());
        server->start();
        writeConfig(server->http().baseUrl());
    }
    void TearDown() override {
        // A test ends without the reconnect prompt ("Not connected to the server. Connect again?") unless it cut
        // the connection itself: the prompt after a wait mask's time-out means a request went unanswered.
        if (auto* scene = engine::Director::instance().getRunningScene();
            !connectionCut && scene && scene->getChildByName("ReconnectPop"))
            ADD_FAILURE() << "the reconnect prompt is up at the end of the test";
        native::msg().Disconnect();
        server->stop();
        AppStateTest::TearDown();
    }
    // Two listed servers; the default scenario unless a test names its own file.
    virtual testserver::TestServerOptions serverOptions() {
        testserver::TestServerOptions o;
        o.http.services = nlohmann::json::array({{{"id", 3}, {"name", "Three"}}, {{"id", 8}, {"name", "Eight"}}});
        return o;
    }
    void writeConfig(const std::string& url) {
        appRoot.write("res/GameConfig.json",
                      nlohmann::json{{"url", url}, {"regionid", "1"}, {"accountKey", "0123456789ab"}}.dump());
        // The name file is read beside the configuration, from the application's folder.
        std::ifstream names(testsupport::sourceDir() / "res/configEN/NameConfig.json");
        appRoot.write("res/configEN/NameConfig.json", std::string(std::istreambuf_iterator<char>(names), {}));
    }
    void start() {
        korvane::StartupOptions options;
        options.resRoot = resRoot.empty() ? (testsupport::sourceDir() / "res").string() : resRoot;
        options.appRoot = appRoot.str() + "/";
        options.loadServices = [] { korvane::MsgCenter::load(); };
        korvane::wireClient();  // as the client's main does before start-up
        ASSERT_TRUE(korvane::runStartup(options));
    }
    // Frames of 1/60 s; each waits a little for network activity, not for a clock.
    // The frames' clock may run at most four times faster than the wall clock: the server answers in real
    // time, and a clock far ahead would run out the client's wait masks (and raise the reconnect prompt)
    // before a loaded machine's server has answered.
    class Pace {
    public:
        void step(int frame) {
            std::this_thread::sleep_until(start_ + std::chrono::microseconds(frame * 1000000LL / (60 * 4)));
        }

    private:
        std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    };
    // While a request is out (its "ack" wait mask is up) the simulated clock stands still and the network is
    // polled in real time until the answer is in, so that how fast the machine answers never decides what a
    // test sees; a mask that stays up for kSettleSeconds of real time is left to run out (tests of time-outs).
    static constexpr double kSettleSeconds = 3.0;
    // How long a wait for a state goes on in real time once its frames have run (see frames()).
    static constexpr double kLateSeconds = 10.0;
    static engine::NodePtr requestMask() {
        auto* scene = engine::Director::instance().getRunningScene();
        return scene ? scene->getChildByName("LoadingLayerack") : nullptr;
    }
    static void settle() {
        static std::weak_ptr<engine::Node> waited;
        static std::chrono::steady_clock::time_point since;
        auto mask = requestMask();
        if (!mask) return;
        if (waited.lock() != mask) {
            waited = mask;
            since = std::chrono::steady_clock::now();
        }
        const auto limit = since + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(kSettleSeconds));
        while (requestMask() == mask && std::chrono::steady_clock::now() < limit) {
            native::msg().poll();
            engine::HttpClient::instance().poll(1);
        }
    }
    static bool frames(const std::function<bool()>& done, int most = 600) {
        Pace pace;
        for (int i = 0; i < most && !done(); ++i) {
            settle();
            engine::Director::instance().step(1.0f / 60);
            engine::HttpClient::instance().poll(5);
            pace.step(i + 1);
        }
        // A loaded machine may answer later than those frames allowed: the network is polled a while longer in
        // real time, with the simulated clock standing still, so what the test sees never depends on its speed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLateSeconds);
        while (!done() && std::chrono::steady_clock::now() < until) {
            engine::Director::instance().step(0);
            engine::HttpClient::instance().poll(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    static void seconds(float s) {
        Pace pace;
        int frame = 0;
        for (float t = 0; t < s; t += 1.0f / 60) {
            settle();
            engine::Director::instance().step(1.0f / 60);
            engine::HttpClient::instance().poll(0);
            pace.step(++frame);
        }
    }
    static std::shared_ptr<korvane::LoginScene> loginScene() {
        return std::dynamic_pointer_cast<korvane::LoginScene>(engine::Director::instance().findSceneView("LoginScene"));
    }
    static bool inHome() { return engine::Director::instance().findSceneView("HomeScene") != nullptr; }
    static bool listIn() {
        auto view = loginScene();
        return view && view->startEnabled();
    }
    // A tap at the middle of `node`, as the platform delivers it.
    static void tap(const engine::Node& node) {
        const auto size = node.getContentSize();
        tapAt(node.convertToScreenSpace({size.width / 2, size.height / 2}));
    }
    static void tapAt(engine::Vec2 at) {
        settle();  // a tap while a request's mask is up would land on the mask
        static int id = 1000;
        auto& touches = engine::Director::instance().getEventDispatcher();
        ++id;
        touches.dispatchTouches(engine::TouchPhase::Began, {{id, at}});
        touches.dispatchTouches(engine::TouchPhase::Ended, {{id, at}});
    }
    // The first node named `name` below `root`, depth first.
    static engine::NodePtr findNamed(const engine::Node& root, const std::string& name) {
        for (const auto& c : root.getChildren()) {
            if (c->getName() == name) return c;
            if (auto found = findNamed(*c, name)) return found;
        }
        return nullptr;
    }
    // Starts, waits for the list, taps start and creates the character when asked.
    void deviceLoginToHome() {
        start();
        ASSERT_TRUE(frames(listIn));
        loginScene()->onStart();
        ASSERT_TRUE(frames([] { return inHome() || korvane::LayerManager::live("InputNameLayer"); }));
        if (auto creation = std::dynamic_pointer_cast<korvane::InputNameLayer>(
                korvane::LayerManager::live("InputNameLayer")))
            creation->onStart();
        ASSERT_TRUE(frames(inHome));
    }

    // Logged in at home with nothing on top: the "ack" mask lifted, the start-up popups stopped and every
    // stacked screen but the home view and the game world removed.
    void toQuietHome() {
        deviceLoginToHome();
        seconds(0.5f);
        korvane::LayerManager::removeLoadingEx("ack");
        korvane::LayerManager::popChain().stop();
        // The popups the queue opened before it stopped (the daily slot cannot be closed before a spin).
        for (const char* name : {"DailyBonusLayer", "FirstChargePop", "SecondDayLogin", "PopGetMonthlyCardReward",
                                 "PopGetWeeklyCardReward"})
            if (auto popup = korvane::LayerManager::getModal(name)) popup->removeFromParent();
        for (const auto& name : std::vector<std::string>(korvane::LayerManager::stack()))
            if (name != "HomeLayer" && name != "GameWorldLayer") korvane::LayerManager::removeLayer(name);
        seconds(0.1f);
    }
    // The start-up popups stand aside: each is closed as it comes up, for `rounds` tenths of a second; with
    // `tours` the first-visit tours go too.
    static void closeStartupPopups(int rounds = 10, bool tours = true) {
        for (int round = 0; round < rounds; ++round) {
            for (const char* name : {"DailyBonusLayer", "FirstChargePop", "SecondDayLogin", "Popup11",
                                     "PopGetMonthlyCardReward", "PopGetWeeklyCardReward", "CrossWarPopupNotice"})
                if (auto popup = korvane::LayerManager::getModal(name)) {
                    popup->removeFromParent();
                } else if (korvane::LayerManager::isShowing(name)) {
                    korvane::LayerManager::removeLayer(name);
                }
            if (auto* scene = engine::Director::instance().getRunningScene(); scene && tours)
                scene->removeChildByName("guideNode");
            seconds(0.1f);
        }
    }
    static std::shared_ptr<korvane::GameWorldLayer> world() {
        return std::dynamic_pointer_cast<korvane::GameWorldLayer>(korvane::LayerManager::live("GameWorldLayer"));
    }
    // What the server keeps for the logged-in player (a copy).
    std::optional<testserver::PlayerState> state() { return server->game().playerState(korvane::UtilTools::userid); }
    // Brings base site `site` to the middle of the screen and taps it as a finger would.
    static void tapSite(korvane::game_world::BaseLayer& base, int site) {
        const auto rect = base.buildingBtnRect().at(base.site(site).name);
        const engine::Vec2 local{rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
        auto& sc = base.scroll();
        const auto screen = engine::Director::instance().getVisibleSize();
        // The base may be drawn tilted: step towards the middle of the screen a few times.
        for (int i = 0; i < 4; ++i) {
            const auto at = base.imgBase().convertToScreenSpace(local);
            sc.setInnerContainerPosition(sc.getInnerContainerPosition() +
                                         engine::Vec2(screen.width / 2 - at.x, screen.height / 2 - at.y));
            seconds(0.05f);
        }
        tapAt(base.imgBase().convertToScreenSpace(local));
    }
    // The button `name` of the heads-up display, which is the game world's child, not a stacked screen.
    static engine::NodePtr displayButton(const std::string& name) {
        auto w = world();
        if (!w || !w->homeLayer) return nullptr;
        return w->homeLayer->findChildByName(name);
    }
    // Taps the display's button `name` and lets `wait` seconds pass; false when there is no such button.
    static bool tapDisplayButton(const std::string& name, float wait = 0.6f) {
        auto button = displayButton(name);
        if (!button) return false;
        tap(*button);
        seconds(wait);
        return true;
    }
    // A headless renderer for the director, for tests that take pictures; null when none can be made.
    static std::shared_ptr<engine::SdlRenderer> useHeadlessRenderer() { return e2etest::useHeadlessRenderer(); }

    // The default scenario with `change` made to its enter-game record, as a file of this test: for
    // `serverOptions()` of a test whose player differs from the default one in a few fields.
    testserver::TestServerOptions defaultScenarioWith(testserver::TestServerOptions o,
                                                      const std::function<void(nlohmann::json&)>& change) {
        std::ifstream in(testserver::Scenario::defaultFile());
        auto doc = nlohmann::json::parse(in);
        change(doc["templates"]["enterGame"]["body"]["enterGameChar"]);
        editedScenario = std::make_unique<testsupport::TempDir>();
        editedScenario->write("scenario.json", doc.dump());
        o.scenarioFile = std::filesystem::path(editedScenario->str()) / "scenario.json";
        return o;
    }

    testsupport::TempDir appRoot;
    std::string resRoot;         // the shipped res/ folder unless a test gives its own copy
    bool connectionCut = false;  // set by a test that drops the connection on purpose
    std::unique_ptr<testsupport::TempDir> editedScenario;
    std::unique_ptr<testserver::TestServer> server;
};

}  // namespace e2etest
