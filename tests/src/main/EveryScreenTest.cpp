// Every registered screen opened as a signed-in player opens it: a node its code binds by name that its layout
// lacks fails here, naming the screen, the layout and the node, as does a screen that throws while opening.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/scene/Director.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/model/Enums.h"
#include "src/ui/LayerManager.h"
#include "src/ui/NodeName.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace {

using korvane::LayerManager;
namespace mdl = korvane::mdl;

// The screens that refuse to open without what their opener always passes (they throw a named error).
const std::map<std::string, engine::Value>& openArguments() {
    static const std::map<std::string, engine::Value> args{
        {"Popup02", engine::Value::list({engine::Value(mdl::SpeedupType::Building), engine::Value(std::int64_t{1})})},
        {"PopupSlot3X3", engine::Value::list({engine::Value(mdl::Slot3X3::TankSlot), engine::Value()})},
    };
    return args;
}

class EveryScreen : public ::testing::Test {
protected:
    void TearDown() override { servertest::tearDownMessageLayer(); }

    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            servertest::clock().advance(1.0 / 60);
            engine::Director::instance().step(1.0f / 60);
        }
    }
};

TEST_F(EveryScreen, OpensWithEveryNodeItsCodeBindsAndWithoutAnError) {
    servertest::resetMessageLayer();
    const auto screens = LayerManager::registeredScreens();
    ASSERT_FALSE(screens.empty());
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        // Each screen on a fresh client, so one screen's leftovers do not show up as another's.
        servertest::resetMessageLayer();
        servertest::enterGame();
        korvane::resetErrorHandler();
        korvane::clearNodeMisses();
        const auto given = openArguments().find(screen.name);
        const engine::Value args = given == openArguments().end() ? engine::Value() : given->second;
        korvane::runGuarded(screen.name, [&] {
            if (screen.name == "GameWorldLayer")
                LayerManager::createLayer(screen.name, LayerManager::getCurrentScene());
            else LayerManager::createModal(screen.name, args);
        });
        frames(5);
        for (const auto& miss : korvane::nodeMisses())
            ADD_FAILURE() << "screen " << screen.name << " (" << miss.view << ") binds node \"" << miss.name
                          << "\" of layout " << miss.layout << ", which it lacks";
        EXPECT_EQ(korvane::guardedErrorCount(), 0)
            << "screen " << screen.name << " (" << screen.layout << ") threw while opening or in its first frames";
        korvane::runGuarded("close", [] { LayerManager::removeAllLayers(); });
    }
    korvane::clearNodeMisses();
    korvane::resetErrorHandler();
}

}  // namespace
