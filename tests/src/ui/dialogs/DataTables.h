#pragma once
// The shipped data tables (English), for dialogs that list table rows.
#include "engine/platform/FileUtils.h"
#include "src/core/data/GConfig.h"
#include "support/TempDir.h"

namespace viewstest {

inline void loadDataTables() {
    const auto res = (testsupport::sourceDir() / "res").string();
    engine::FileUtils::instance().setSearchPaths({res + "/config/", res + "/"});
    korvane::GConfig::reset();
    korvane::GConfig::_init();
}

}  // namespace viewstest
