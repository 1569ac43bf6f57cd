// The whole start-up against the in-process test server: search paths, texts and tables from the shipped
// res/, the configuration pointing at the server, a login scene of the test asking for the server list.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/src/core/app/AppStateFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/StartScreen.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/Startup.h"
#include "testserver/TestServer.h"

using namespace korvane;

namespace {

// The login scene as the start-up reaches it, without the client's screens: starts the login data
// (Global::init) and shows the selected server once the list is in.
void registerLoginSceneDouble() {
    MyApp::registerScene("LoginScene", [](MyApp&) {
        auto scene = engine::makeStartScene();
        auto view = engine::Node::create();
        view->setName("LoginScene");
        auto label = engine::Label::createWithSystemFont("", 28);
        label->setName("serverName");
        view->addChild(label);
        scene->addChild(view);
        engine::Director::instance().replaceScene(scene);
        Global.isInLoginScreen = true;
        std::weak_ptr<engine::Label> shown = label;
        Global.init([shown] {
            std::string names;
            for (auto& server : Global.servicesTable)
                names += (names.empty() ? "" : ", ") + server.value("name", "?") + " (" +
                         std::to_string(server.value("id", -1)) + ")";
            engine::log().info("server list: {} server(s): {}; selected {}", Global.servicesTable.size(), names,
                               Global.selectedServerId());
            if (auto l = shown.lock()) l->setString(Global.latelyService.value("name", ""));
        });
    });
}

class StartupE2ETest : public apptest::AppStateTest {
protected:
    void SetUp() override {
        AppStateTest::SetUp();
        registerLoginSceneDouble();
        testserver::TestServerOptions o;
        o.http.services = nlohmann::json::array({{{"id", 3}, {"name", "Three"}}, {{"id", 8}, {"name", "Eight"}}});
        server = std::make_unique<testserver::TestServer>(o);
        server->start();
        // The application's folder: the shipped res/ beside a configuration naming this server.
        appRoot.write("res/GameConfig.json",
                      nlohmann::json{{"url", server->http().baseUrl()},
                                     {"regionid", "1 &2"},
                                     {"bugRepostUtl", server->http().baseUrl() + "/crashreport/report.php"},
                                     {"reportKey", "abcdef123456"}}
                          .dump());
    }
    void TearDown() override {
        server->stop();
        AppStateTest::TearDown();
    }
    // Frames of the director with the HTTP stage until the list is in (each poll waits for network
    // activity, not for a clock).
    bool runFramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            engine::Director::instance().step(1.0f / 60);
            engine::HttpClient::instance().poll(50);
        }
        return done();
    }
    testsupport::TempDir appRoot;
    std::unique_ptr<testserver::TestServer> server;
};

TEST_F(StartupE2ETest, StartUpReachesTheLoginSceneAndReceivesTheServerList) {
    engine::LogCapture log;
    StartupOptions options;
    options.resRoot = (testsupport::sourceDir() / "res").string();
    options.appRoot = appRoot.str() + "/";
    const auto level = engine::log().level();
    engine::log().set_level(spdlog::level::debug);  // the start-up's last line is a debug line
    ASSERT_TRUE(runStartup(options));
    engine::log().set_level(level);
    EXPECT_TRUE(log.contains("entering scene LoginScene"));
    EXPECT_TRUE(log.contains("---- end of main ----"));
    for (const auto& line : log.lines()) {
        if (line.text.find("end of main") != std::string::npos) {
            EXPECT_EQ(line.level, spdlog::level::debug);
        }
    }
    EXPECT_TRUE(Global.isInLoginScreen);
    EXPECT_TRUE(errorHandlerInstalled());

    ASSERT_TRUE(runFramesUntil([] { return !Global.servicesTable.empty(); }));
    auto view = engine::Director::instance().findSceneView("LoginScene");
    ASSERT_TRUE(view);
    auto label = std::dynamic_pointer_cast<engine::Label>(view->getChildByName("serverName"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "Eight");
    EXPECT_TRUE(log.contains("server list: 2 server(s): Eight (8), Three (3); selected 8"));
    EXPECT_EQ(Global.loginBaseUrl, server->http().baseUrl() + "/account/");
    auto requests = server->http().requests("/services");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "regionid=1+%262");  // the region id is form-encoded
    EXPECT_EQ(requests[0].field("regionid"), "1 &2");
    for (auto& line : log.texts()) EXPECT_EQ(line.find(Global.deviceid), std::string::npos) << line;
}

}  // namespace
