// The main scene left untouched after a device login comes to rest for every kind of player the test server
// plays (a newcomer, a level-30 player, a legion member, a cross-war fighter), with the start-up popups as they
// come: only endless loops and the parts marked as ambient move, so the program draws it at the rest pace.
#include "tests/e2e/DeviceLogin.h"

#include "engine/scene/FramePacing.h"

namespace {

class MainSceneRestE2ETest : public e2etest::DeviceLoginTest, public testing::WithParamInterface<const char*> {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios" / (std::string(GetParam()) + ".json");
        return o;
    }
};

TEST_P(MainSceneRestE2ETest, OnlyAmbientMotionIsLeftOnceTheScreenSettles) {
    ASSERT_NO_FATAL_FAILURE(deviceLoginToHome());
    seconds(4);  // the popups come in, the display's boards settle
    ASSERT_GT(engine::ambientMarks(), 0u);
    int lively = 0;
    for (int frame = 0; frame < 120; ++frame) {
        seconds(1.0f / 60);
        if (engine::livelyActionsStepped() > 0) ++lively;
    }
    EXPECT_EQ(lively, 0) << "frames of two seconds in which more than ambient motion ran";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, MainSceneRestE2ETest, testing::Values("default", "veteran", "legion12", "crosswar"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
