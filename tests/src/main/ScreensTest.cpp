// The areas' front doors: each registers its own screens, no two claim one name, and together they are the
// registry the client runs with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "src/core/app/MyApp.h"
#include "src/main/screens.h"
#include "src/ui/LayerManager.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace {

using korvane::LayerManager;
namespace fs = std::filesystem;

// The set-up leaves the whole client's screens registered, and the tests use that as their
// reference. A test that calls namesOf replaces this registry and must take its copy first.
class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override { servertest::resetMessageLayer(); }
    void TearDown() override { servertest::tearDownMessageLayer(); }

    // What one front door registers alone.
    template <class Register>
    static std::vector<std::string> namesOf(Register registerAll) {
        // Emptied first, so the names returned come from registerAll alone. The registry keeps
        // just those names afterwards.
        LayerManager::reset();
        registerAll();
        return LayerManager::registeredNames();
    }
    // Gives an empty path when the variable is not set; the tests that read the source tree then
    // skip.
    static fs::path sourceDir() {
        const char* dir = std::getenv("KORVANE_SOURCE_DIR");
        return dir ? fs::path(dir) : fs::path();
    }
    // "legion_economy" -> "LegionEconomyArea.cpp"
    static std::string frontDoorFile(const std::string& area) {
        std::string out;
        // Starts true so that the first letter becomes a capital too. An underscore is dropped and
        // sets it again for the letter that follows.
        bool upper = true;
        for (char c : area) {
            if (c == '_') {
                upper = true;
                continue;
            }
            // toupper is defined for unsigned char values, hence the inner cast; the outer one
            // makes the result a character again.
            out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        }
        return out + "Area.cpp";
    }
};

TEST_F(ScreensTest, AreasRegisterDisjointScreensThatTogetherMakeTheRegistry) {
    // Taken before namesOf runs, because that empties the registry.
    const auto all = LayerManager::registeredNames();
    const std::set<std::string> whole(all.begin(), all.end());
    ASSERT_FALSE(whole.empty());

    std::map<std::string, std::string> owner;  // registry name -> the area that registered it
    std::set<std::string> seen;
    auto claim = [&](const std::string& area, const std::vector<std::string>& names) {
        EXPECT_FALSE(names.empty()) << area << " registers nothing";
        for (const auto& name : names) {
            // emplace leaves an existing entry alone, so on a clash the iterator points at the
            // first owner and the message can name both areas.
            auto [it, fresh] = owner.emplace(name, area);
            EXPECT_TRUE(fresh) << name << " is registered by both " << it->second << " and " << area
                               << "; the later one replaces the other";
            EXPECT_TRUE(whole.count(name)) << name << " of " << area << " is missing from the client's registry";
            seen.insert(name);
        }
    };
    // The shared ui screens are not claimed through the area list, so they are claimed by hand;
    // otherwise the check below would report them as coming from no area.
    claim("ui", namesOf(korvane::registerUiScreens));
    for (const auto& area : korvane::clientAreas()) claim(area.name, namesOf(area.registerAll));
    for (const auto& name : whole) EXPECT_TRUE(seen.count(name)) << name << " comes from no listed area";

    // Registering the whole client again gives the same registry.
    EXPECT_EQ(namesOf(korvane::registerScreens), all);
}

TEST_F(ScreensTest, TheScenesComeFromTheirAreas) {
    for (const char* scene : {"LoginScene", "HomeScene"}) EXPECT_TRUE(korvane::MyApp::hasScene(scene)) << scene;
}

TEST_F(ScreensTest, EveryScreenLayoutIsShipped) {
    const fs::path layouts = sourceDir() / "res" / "layouts";
    if (sourceDir().empty()) GTEST_SKIP() << "KORVANE_SOURCE_DIR is not set";
    for (const auto& screen : LayerManager::registeredScreens()) {
        if (screen.layout.empty()) continue;  // built in code
        // Whatever extension the screen's layout name has, the shipped file is looked up as JSON.
        const fs::path file = layouts / fs::path(screen.layout).replace_extension(".json");
        EXPECT_TRUE(fs::exists(file)) << screen.name << " loads " << screen.layout << ", which has no " << file;
    }
}

TEST_F(ScreensTest, EveryAreaWithAFrontDoorIsListedAndEveryListedAreaHasOne) {
    if (sourceDir().empty()) GTEST_SKIP() << "KORVANE_SOURCE_DIR is not set";
    // Compared in both directions: a listed area must have its front door file, and a folder with
    // such a file must be listed. Folders without one are passed over.
    std::set<std::string> listed;
    for (const auto& area : korvane::clientAreas()) {
        listed.insert(area.name);
        EXPECT_TRUE(fs::exists(sourceDir() / "src/features" / area.name / frontDoorFile(area.name)))
            << area.name << " is listed without its front door";
    }
    for (const auto& dir : fs::directory_iterator(sourceDir() / "src/features")) {
        const std::string area = dir.path().filename().string();
        if (fs::exists(dir.path() / frontDoorFile(area))) {
            EXPECT_TRUE(listed.count(area)) << area << " has a front door that src/main/screens.cpp does not list";
        }
    }
}

}  // namespace
