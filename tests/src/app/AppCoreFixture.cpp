/*
 * Resets the application core and the platform services around a test, and points file lookups at
 * the shipped resources when a test asks for them.
 */
#include "app/AppCoreFixture.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "src/app/AppCore.h"
#include "src/config/GameSettings.h"

namespace apptest {

void resetAppCore() {
    korvane::resetAppCore();
    engine::UserDefault::instance().reset();
    engine::Device::instance().reset();
    engine::FileUtils::instance().reset();
    engine::Clock::install(nullptr);
}

void AppCoreTest::SetUp() {
    resetAppCore();
    // Comes after the reset, which also resets FileUtils.
    engine::FileUtils::instance().setWritablePath(writable.str());
}

void AppCoreTest::TearDown() { resetAppCore(); }

void AppCoreTest::useShippedRes(const std::string& language) {
    auto res = (testsupport::sourceDir() / "res").string();
    auto& files = engine::FileUtils::instance();
    // The folder of the language's tables is listed ahead of res itself.
    files.setSearchPaths({res + korvane::dataTableFolder(language) + "/", res + "/"});
}

}  // namespace apptest
