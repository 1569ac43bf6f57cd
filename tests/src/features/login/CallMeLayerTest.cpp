/*
 * Checks the language popup in its two uses. A tap on a button stores the choice, shows a notice
 * and closes the popup, while the run keeps its texts. onChangeLanguage() instead asks in a
 * message box and, once confirmed, stores the language, loads its texts, calls the layer reset
 * hook and runs the main scene. Both write the "language" key in UserDefault, so the tests read
 * that key to see whether a choice was made.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/UserDefault.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/login/CallMeLayer.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::settings::CallMeLayer;

class CallMeLayerTest : public viewstest::ViewsTest {};

TEST_F(CallMeLayerTest, AChoiceIsStoredAndAnnouncedInTheChosenLanguage) {
    struct Case {
        const char* button;
        const char* stored;
        // The first three are written out in the chosen language, because the loaded table still
        // holds the running one; the notice for "auto" comes from that table.
        std::string notice;
    } cases[] = {
        {"jianti", "cn", "重启游戏即可生效"},
        {"fanti", "tw", "重啟游戲即可生效"},
        {"yingyu", "en", "Restart the game to take effect"},  // the running language, chosen again
        {"auto", "auto", korvane::TT(korvane::txt::common::NextStartLanguageFollows).text()},
    };
    for (const auto& c : cases) {
        auto popup = LayerManager::createModal("CallMeLayer");
        ASSERT_TRUE(popup);
        tap(*popup->child(c.button));
        EXPECT_EQ(engine::UserDefault::instance().getStringForKey("language"), c.stored) << c.button;
        // Notices pile up over the loop, so the last one belongs to this case.
        EXPECT_EQ(LayerManager::notices().back(), c.notice) << c.button;
        EXPECT_FALSE(popup->getParent()) << c.button;
        // The run keeps its texts until the next start.
        EXPECT_EQ(korvane::UtilTools::language(), "en");
    }
}

TEST_F(CallMeLayerTest, ATouchOutsideTheBoxClosesWithoutAChoice) {
    auto popup = LayerManager::createModal("CallMeLayer");
    tapAt({5, 5});
    EXPECT_FALSE(popup->getParent());
    // Tests for the key itself and not its value, so that even a stored default would be noticed.
    EXPECT_FALSE(engine::UserDefault::instance().hasKey("language"));
    EXPECT_TRUE(LayerManager::notices().empty());

    auto again = LayerManager::createModal("CallMeLayer");
    tap(*again->child("imgBg"));  // inside the box, on no button
    EXPECT_TRUE(again->getParent());
}

TEST_F(CallMeLayerTest, ASwitchWithinTheRunAsksFirstThenReloadsResetsAndRunsTheMainScene) {
    int homeScenes = 0, resets = 0;
    korvane::MyApp::registerScene("HomeScene", [&](korvane::MyApp&) { ++homeScenes; });
    korvane::AppHooks.layerManagerReSet = [&] { ++resets; };
    auto& store = engine::UserDefault::instance();
    // The stored value and the one in memory differ on purpose. Global can end up false only if
    // the switch reads the settings again.
    store.setBoolForKey(korvane::_KK("guildMailRemind"), false);
    korvane::Global.guildMailRemind = true;

    auto popup = std::dynamic_pointer_cast<CallMeLayer>(LayerManager::createModal("CallMeLayer"));
    ASSERT_TRUE(popup);
    // Taken before the question is asked, because the popup leaves its parent at that moment and
    // the box takes a place one level higher.
    auto* grandparent = popup->getParent()->getParent();
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(popup->onChangeLanguage("tw"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getParent(), grandparent);
    EXPECT_EQ(box->text(),
              korvane::TT(korvane::txt::common::NextStartLanguageFollows).text());  // asked in the running language
    EXPECT_FALSE(popup->getParent());
    EXPECT_FALSE(store.hasKey("language"));
    EXPECT_EQ(homeScenes, 0);

    // Up to here nothing has been stored or run; the confirmation sets off the whole switch.
    box->confirm();
    EXPECT_EQ(store.getStringForKey("language"), "tw");
    EXPECT_EQ(korvane::UtilTools::language(), "tw");
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(korvane::Global.guildMailRemind);
    EXPECT_EQ(homeScenes, 1);
}

TEST_F(CallMeLayerTest, ASwitchWithinTheRunDoesNothingWhenRefusedOrNotALanguage) {
    int homeScenes = 0;
    korvane::MyApp::registerScene("HomeScene", [&](korvane::MyApp&) { ++homeScenes; });
    auto popup = std::dynamic_pointer_cast<CallMeLayer>(LayerManager::createModal("CallMeLayer"));
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(popup->onChangeLanguage());
    ASSERT_TRUE(box);
    box->cancel();
    EXPECT_FALSE(engine::UserDefault::instance().hasKey("language"));
    EXPECT_EQ(korvane::UtilTools::language(), "en");

    // "auto" is a stored choice, not a language a run can take.
    auto again = std::dynamic_pointer_cast<CallMeLayer>(LayerManager::createModal("CallMeLayer"));
    // A refused language returns no box and leaves the popup open.
    EXPECT_FALSE(again->onChangeLanguage("auto"));
    EXPECT_TRUE(again->getParent());
    EXPECT_EQ(homeScenes, 0);
}

}  // namespace
