// The upgrade page of the default player's iron field, reached as a player would: device login against the
// test server, a tap on "btnBase" for the outside fields and one on the first plot; drawn headless.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/Widgets.h"
#include "src/features/buildings/FactoryLayer.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/game_world/OutSideLayer.h"
#include "src/ui/LayerManager.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;

// The single case goes from the outside view to the page of one field, checks that the page shows
// that field's id and level, and then opens the chooser for an empty plot. Each stage is asserted
// before the next, since later lookups rely on the layer opened before. Pictures are taken of the
// page and of the chooser.
class FactoryLayerE2ETest : public e2etest::DeviceLoginTest {};

using e2etest::busyShare;

TEST_F(FactoryLayerE2ETest, IronFieldPageFromTheOutsideView) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();

    auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(tapDisplayButton("btnBase", 0.5f));
    ASSERT_NE(world->outSideLayer, nullptr);
    ASSERT_TRUE(world->outSideLayer->isVisible());
    // The bounds-checked at makes an empty field list fail the test with an exception instead of
    // reading past its end.
    const auto& plot = world->outSideLayer->fields().at(0);
    // Fatal on purpose: with another building on the first plot, the id, level and label checks
    // below would be about the wrong field.
    ASSERT_EQ(plot.instId, 101);
    tap(*plot.btn);
    seconds(0.6f);

    auto page = std::dynamic_pointer_cast<korvane::FactoryLayer>(LayerManager::live("FactoryLayer"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->instId(), 101);
    EXPECT_EQ(page->currentLevel(), 2);
    EXPECT_EQ(page->child<engine::ui::Text>("labLevel")->getString(), "(Lv.2)");

    const std::string file = testsupport::shootFrame(*r, "factory_layer_iron.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(busyShare(s), 0.05);
    SDL_FreeSurface(s);

    // An empty field's chooser: each kind with its picture and its build time.
    LayerManager::removeLayer("FactoryLayer");
    // Created directly for position 30 with an empty callback value, as this part only looks at
    // the rows and builds nothing.
    auto chooser = LayerManager::createLayer(
        "BuildFieldLayer", nullptr,
        engine::Value::record({{"posid", engine::Value(30)}, {"callback", engine::Value()}}));
    ASSERT_NE(chooser, nullptr);
    seconds(0.6f);
    // The row name is added to each message, so a failure tells which of the three rows is
    // incomplete.
    for (const char* row : {"item1", "item2", "item3"}) {
        auto item = findNamed(*chooser, row);
        ASSERT_NE(item, nullptr) << row;
        auto icon = findNamed(*item, "imgIcon");
        ASSERT_TRUE(icon && icon->isVisible()) << row;
        // A visible icon can still have no size and draw nothing, so its width is checked as well.
        EXPECT_GT(icon->getContentSize().width, 0) << row;
        // The cast gives null for a missing label and for a node that is not a text, so the next
        // check covers both.
        auto time = std::dynamic_pointer_cast<engine::ui::Text>(findNamed(*item, "labTime"));
        ASSERT_NE(time, nullptr) << row;
        EXPECT_FALSE(time->getString().empty()) << row;
    }
    EXPECT_FALSE(testsupport::shootFrame(*r, "build_field_chooser.png", [&] { seconds(0.016f); }).empty());
    engine::Director::instance().reset();
}

}  // namespace
