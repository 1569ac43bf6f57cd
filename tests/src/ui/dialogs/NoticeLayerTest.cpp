// The item card's record rules and the fixed info windows.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/NoticeLayer.h"
#include "src/core/tools/TextWrap.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using engine::Value;
using korvane::NoticeLayer;

// The scale is the square root of 130 / 260. Smaller text is lower and also fits more on a line,
// so the height falls with the square of the scale: 260 * 0.5 = 130.
TEST(ItemCardDescription, TallTextIsScaledAndWrappedWider) {
    // Every wrap of the long text is 260 units high the first time, 130 the second.
    int calls = 0;
    const auto fitted = NoticeLayer::fitDescription(std::string(400, 'a'),
                                                    [&](const std::string&) { return ++calls == 1 ? 260.f : 130.f; });
    EXPECT_NEAR(fitted.scale, 0.7071f, 1e-3);
    // The scale rests on the first measurement alone. The second, wider wrap is not measured, so
    // the 130 branch of the callback is not reached.
    EXPECT_EQ(calls, 1);
    // Lines of the second wrap are measured against 350 / 0.7071 = 495 units.
    EXPECT_EQ(fitted.text, korvane::stringAutoWrap(std::string(400, 'a'), 350 / fitted.scale));
    // A text 40 high already fits, so it comes back unscaled and unchanged.
    const auto small = NoticeLayer::fitDescription("short", [](const std::string&) { return 40.f; });
    EXPECT_FLOAT_EQ(small.scale, 1);
    EXPECT_EQ(small.text, "short");
}

// The two first keys differ only in case: iconBg is a finished file name and wins, while iconbg is
// a number looked up through ItemBg. color and ColorLvl are numbers handled the same way when
// given alone. With none of the keys the name is empty, not an error.
TEST(ItemCardFrame, FirstChoiceWins) {
    EXPECT_EQ(NoticeLayer::frameOf(Value::record({{"iconBg", "mine.png"}, {"iconbg", 3}})), "mine.png");
    EXPECT_EQ(NoticeLayer::frameOf(Value::record({{"iconbg", 3}})), *korvane::UtilTools::ItemBg(3));
    EXPECT_EQ(NoticeLayer::frameOf(Value::record({{"color", 2}})), *korvane::UtilTools::ItemBg(2));
    EXPECT_EQ(NoticeLayer::frameOf(Value::record({{"ColorLvl", 5}})), *korvane::UtilTools::ItemBg(5));
    EXPECT_EQ(NoticeLayer::frameOf(Value::record({})), "");
}

class ItemCard : public viewstest::ViewsTest {
protected:
    // The card's fields sit in a record under "Info", not at the top level of the arguments. The
    // iconbg value of 4 also decides the colour of the name.
    static std::shared_ptr<NoticeLayer> LayerManagerOpen() {
        return std::dynamic_pointer_cast<NoticeLayer>(korvane::LayerManager::createModal(
            "NoticeLayer", Value::record({{"Info", Value::record({{"itemName", "Speed-up"},
                                                                  {"iconbg", 4},
                                                                  {"count", 3},
                                                                  {"desc", "Shortens a job."}})}})));
    }
};

TEST_F(ItemCard, CountLineOnlyWithACountAndAnyTapCloses) {
    auto card = LayerManagerOpen();
    auto count = card->child<engine::ui::Text>("labCount");
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->getString(), korvane::TT(korvane::txt::dialogs::Count).text() + "3");
    const auto colour = korvane::UtilTools::TankQuality(4);
    // Compares the red channel only, against the quality colour for the card's iconbg of 4.
    EXPECT_EQ(card->child<engine::ui::Text>("imgName")->getTextColor().r, colour->r);
    // A point near the corner, not on a button, to show that a tap elsewhere closes the card too.
    tapAt({20, 20});
    EXPECT_EQ(card->getParent(), nullptr);

    // This record uses name where the first card used itemName, and has no count. The count line
    // is hidden, and the name then sits at the height of imgSkillBook.
    auto plain = korvane::LayerManager::createModal(
        "NoticeLayer", Value::record({{"Info", Value::record({{"name", "Iron"}, {"isEffect", 0}})}}));
    auto* p = dynamic_cast<NoticeLayer*>(plain.get());
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->child("labCount")->isVisible());
    EXPECT_FLOAT_EQ(p->child("imgName")->getPosition().y, p->child("imgSkillBook")->getPosition().y);
}

// Popup07 takes no arguments: its texts come from the text table, so the test compares with the
// table rather than with fixed English words.
TEST_F(ItemCard, StaticWindowsShowTheirTextsAndClose) {
    auto w = korvane::LayerManager::createModal("Popup07");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->child<engine::ui::Text>("labColLevel")->getString(), korvane::TT(korvane::txt::dialogs::Level).text());
    EXPECT_EQ(w->child<engine::ui::Text>("labWinTitle")->getString(),
              korvane::TT(korvane::txt::dialogs::Rankings).text());
    tap(*w->child("btnClose"));
    EXPECT_EQ(w->getParent(), nullptr);
}

}  // namespace
