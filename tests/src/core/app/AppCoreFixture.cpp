/*
 * Returns the process to its starting state around each test and points the writable path at the
 * test's own temporary folder. The reset runs first, so that the path set after it stays.
 */
#include "tests/src/core/app/AppCoreFixture.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "src/core/tools/ProcessReset.h"
#include "src/core/config/GameSettings.h"

namespace apptest {

void AppCoreTest::SetUp() {
    korvane::resetProcess();
    engine::FileUtils::instance().setWritablePath(writable.str());
}

void AppCoreTest::TearDown() { korvane::resetProcess(); }

void AppCoreTest::useShippedRes(const std::string& language) {
    auto res = (testsupport::sourceDir() / "res").string();
    auto& files = engine::FileUtils::instance();
    // The language's data folder is listed ahead of the general res folder.
    files.setSearchPaths({res + korvane::dataTableFolder(language) + "/", res + "/"});
}

}  // namespace apptest
