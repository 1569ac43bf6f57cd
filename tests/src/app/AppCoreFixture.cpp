#include "app/AppCoreFixture.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "src/app/AudioHelper.h"
#include "src/app/BanWords.h"
#include "src/app/TextTable.h"
#include "src/app/UtilFormats.h"
#include "src/config/Config.h"
#include "src/config/GameSettings.h"
#include "src/server/GConfig.h"

namespace apptest {

void resetAppCore() {
    korvane::TextTables::reset();
    korvane::TextActions::reset();
    korvane::GConfig::reset();
    korvane::BanWords::reset();
    korvane::GameSettings::reset();
    korvane::ControlConstants.reset();
    korvane::UtilTools::resetStopwatch();
    korvane::_SoundID().clear();
    engine::UserDefault::instance().reset();
    engine::Device::instance().reset();
    engine::FileUtils::instance().reset();
    engine::Clock::install(nullptr);
}

void AppCoreTest::SetUp() {
    resetAppCore();
    engine::FileUtils::instance().setWritablePath(writable.str());
}

void AppCoreTest::TearDown() { resetAppCore(); }

void AppCoreTest::useShippedRes(const std::string& language) {
    auto res = (testsupport::sourceDir() / "res").string();
    auto& files = engine::FileUtils::instance();
    files.setSearchPaths({res + korvane::dataTableFolder(language) + "/", res + "/"});
}

}  // namespace apptest
