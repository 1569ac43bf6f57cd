/*
 * Follows the language popup from a tap to its effects: the choice is stored in the user defaults,
 * a notice asks for a restart, and the popup closes. A touch outside the box closes it with
 * nothing stored, and one inside the box but on no button leaves it open.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/UserDefault.h"
#include "src/app/TextTable.h"
#include "src/app/views/LayerManager.h"
#include "src/app/views/login/CallMeLayer.h"
#include "tests/src/app/views/ViewsFixture.h"

namespace {

using korvane::LayerManager;

class CallMeLayerTest : public viewstest::ViewsTest {};

TEST_F(CallMeLayerTest, AChoiceIsStoredAndAnnouncedInTheChosenLanguage) {
    // Three notices are spelled out because they come in the chosen language while the texts
    // loaded are English; "auto" names no language and takes its notice from the loaded texts.
    struct Case {
        const char* button;
        const char* stored;
        std::string notice;
    } cases[] = {
        {"jianti", "cn", "重启游戏即可生效"},
        {"fanti", "tw", "重啟游戲即可生效"},
        {"yingyu", "en", "Restart the game to take effect"},  // the running language, chosen again
        {"auto", "auto", korvane::TT(9622).text()},
    };
    for (const auto& c : cases) {
        auto popup = LayerManager::createModal("CallMeLayer");
        ASSERT_TRUE(popup);
        tap(*popup->child(c.button));
        EXPECT_EQ(engine::UserDefault::instance().getStringForKey("language"), c.stored) << c.button;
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
    EXPECT_FALSE(engine::UserDefault::instance().hasKey("language"));
    EXPECT_TRUE(LayerManager::notices().empty());

    auto again = LayerManager::createModal("CallMeLayer");
    tap(*again->child("imgBg"));  // inside the box, on no button
    EXPECT_TRUE(again->getParent());
}

}  // namespace
