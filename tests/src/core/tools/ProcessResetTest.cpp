// The one reset: every registered reset runs, layers top-down and by rank inside a layer, and a reset
// leaves the store and the writable folder alone until a fixture has chosen them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "src/core/app/Global.h"
#include "src/core/tools/ProcessReset.h"

namespace {

using korvane::ResetLayer;

std::vector<std::string>& ran() {
    static std::vector<std::string> names;
    return names;
}

void record(ResetLayer layer, int rank, const std::string& name) {
    korvane::registerReset(layer, rank, ("test." + name).c_str(), [name] { ran().push_back(name); });
}

TEST(ProcessReset, RunsLayersTopDownThenByRankAndASecondRegistrationReplacesTheFirst) {
    record(ResetLayer::Engine, 1, "engine");
    record(ResetLayer::Core, 5, "core late");
    record(ResetLayer::Core, 1, "core early");
    record(ResetLayer::Net, 1, "net");
    record(ResetLayer::Main, 1, "main");
    record(ResetLayer::UI, 1, "stale");
    record(ResetLayer::UI, 1, "ui");
    record(ResetLayer::Features, 1, "features");
    korvane::registerReset(ResetLayer::UI, 1, "test.stale", [] { ran().push_back("replaced"); });
    ran().clear();
    korvane::resetProcess();
    EXPECT_EQ(ran(), (std::vector<std::string>{"main", "features", "replaced", "ui", "net", "core early", "core late",
                                               "engine"}));
}

TEST(ProcessReset, PutsCoreAndTheEngineBackWithoutOpeningTheStore) {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-reset-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    auto& files = engine::FileUtils::instance();
    files.setWritablePath(folder.string());
    files.setSearchPaths({folder.string() + "/"});
    korvane::Global.regionid = "9";

    korvane::resetProcess();
    EXPECT_EQ(korvane::Global.regionid, korvane::GlobalTable{}.regionid);
    EXPECT_TRUE(files.searchPaths().empty());
    EXPECT_TRUE(korvane::Global._newClient);  // read from the store at start-up, not by a reset

    // A reset after the folder was chosen again still does not open the store in it.
    files.setWritablePath(folder.string());
    korvane::Global.reset();
    EXPECT_FALSE(std::filesystem::exists(folder / "UserDefault.sqlite"));
    korvane::resetProcess();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
