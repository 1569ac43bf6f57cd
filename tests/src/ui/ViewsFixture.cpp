/*
 * Builds and tears down the process-wide state that the UI tests run on, and gives them time and
 * touch input. SetUp resets the process, points file lookup at a temporary writable folder and the
 * source tree's res folder, installs the manual clock, starts a scene and only then wires the
 * client. Tests move time with advance, which feeds step one frame at a time, and tap works out a
 * screen point for tapAt.
 */
#include "tests/src/ui/ViewsFixture.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Touch.h"
#include "src/main/ClientWiring.h"
#include "src/core/tools/ProcessReset.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextTable.h"
#include "src/ui/ViewHooks.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/data/GConfig.h"
#include "src/core/model/Player.h"
#include "support/TempDir.h"

namespace viewstest {

void ViewsTest::SetUp() {
    korvane::resetProcess();
    writable = std::make_unique<testsupport::TempDir>();
    engine::FileUtils::instance().setWritablePath(writable->str());
    engine::FileUtils::instance().setSearchPaths({(testsupport::sourceDir() / "res").string() + "/"});
    korvane::TextTables::load("en");
    clock = std::make_shared<engine::ManualClock>();
    engine::Clock::install(clock);
    auto& director = engine::Director::instance();
    auto s = engine::Scene::create();
    view = engine::Node::create();
    view->setName("HomeScene");
    view->setContentSize(director.getVisibleSize());
    s->addChild(view);
    director.runWithScene(s);
    korvane::Global.loginBaseUrl = "http://127.0.0.1/login/";
    korvane::wireClient();
    step(0);
}

void ViewsTest::TearDown() {
    // The fixture drops its own hold on the view before the reset, and frees the temporary folder
    // last because the writable path points into it until then.
    view.reset();
    korvane::resetProcess();
    writable.reset();
}

void ViewsTest::advance(float seconds) {
    const float frame = 1.0f / 60;
    // The small threshold ends the loop despite rounding left over from the subtractions; zero or
    // negative seconds make no step.
    while (seconds > 1e-6f) {
        float dt = seconds < frame ? seconds : frame;
        step(dt);
        seconds -= dt;
    }
}

void ViewsTest::tap(const engine::Node& node) {
    auto size = node.getContentSize();
    tapAt(node.convertToScreenSpace({size.width / 2, size.height / 2}));
}

void ViewsTest::tapAt(engine::Vec2 p) {
    static int id = 1;
    auto& touches = engine::Director::instance().getEventDispatcher();
    // Each tap gets a fresh touch id, shared by its Began and Ended; the first tap uses 2.
    ++id;
    touches.dispatchTouches(engine::TouchPhase::Began, {{id, p}});
    touches.dispatchTouches(engine::TouchPhase::Ended, {{id, p}});
}

void ViewsTest::useSampleTables() {
    const std::string res = (testsupport::sourceDir() / "res").string();
    // Replaces the list from SetUp, with configEN placed ahead of the plain res folder.
    engine::FileUtils::instance().setSearchPaths({res + "/configEN/", res + "/"});
    korvane::GConfig::reset();
    korvane::GConfig::_init();  // the two-field keys are built at start-up
}

}  // namespace viewstest
