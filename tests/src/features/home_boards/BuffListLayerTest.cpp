/*
 * Checks the screen that lists nine timed buffs, from the fixed order of its rows to its
 * countdowns and buttons. The tests put buffs with an end time into the player record, open the
 * screen through the layer manager and then move server clock and frames together with pass(). The
 * countdowns are written by a tick once a second, so a change in the record shows only after the
 * next one. Rows are counted from 1 in timerOf and in the button tags, but from 0 in rows() and in
 * the list's items.
 */
#include <gtest/gtest.h>

#include "src/core/app/TextTable.h"
#include "engine/ui/ScrollView.h"
#include "src/core/app/TextIds.h"
#include "src/features/home_boards/BuffListLayer.h"
#include "src/features/bag/UseResLayer.h"
#include "src/core/model/Enums.h"
#include "tests/src/features/home_boards/BoardsFixture.h"

namespace {

using korvane::BuffListLayer;
namespace B = korvane::mdl::BuffType;

class BuffListLayerTest : public boardstest::BoardsTest {
protected:
    std::shared_ptr<BuffListLayer> screen;

    // The screen is made under its registered name, so that isShowing and removeLayer can find it
    // by that same name later on.
    void open() {
        screen = std::dynamic_pointer_cast<BuffListLayer>(
            korvane::LayerManager::createLayer("BufferLayer", view, engine::Value::list({})));
        ASSERT_NE(screen, nullptr);
        step(0);
    }
    // A buff of `type` ending `seconds` from now (server time, milliseconds on the wire).
    korvane::proto::BuffProto* addBuff(int type, std::int64_t seconds) {
        auto* b = korvane::Player::instance().charInfo->mutable_buffeffects()->add_buffs();
        b->set_buffid(type);
        b->set_buffendtime((now() + seconds) * 1000);
        // The player record's message owns the buff; the pointer is good only until the list is
        // cleared.
        return b;
    }
    std::string timer(int row) const { return screen->timerOf(row)->getString(); }
    bool shown(int row) const { return screen->timerOf(row)->isVisible(); }
    // The text a timer is expected to show: the table's prefix directly followed by the time.
    static std::string left(const std::string& time) {
        return korvane::TT(korvane::txt::homeboards::TimeLeft).text() + time;
    }
};

TEST_F(BuffListLayerTest, RowsStandForTheirBuffsInListOrder) {
    open();
    const int types[] = {B::TimedBuffIncreaseSelf20Hurt,
                         B::TimedBuffDecreaseEnemy20Hurt,
                         B::IncreaseMapSpeed,
                         B::NoWarProtection,
                         B::DiamondYieldUp,
                         B::IronYieldUp,
                         B::OilYieldUp,
                         B::CopperYieldUp,
                         B::SiYieldUp};
    // Index i stands for row i + 1 and text 9088 + i, so a row moved in the table breaks both its
    // buff and its caption.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(BuffListLayer::rows()[static_cast<std::size_t>(i)].buffType, types[i]) << i;
        EXPECT_EQ(BuffListLayer::rows()[static_cast<std::size_t>(i)].textId, 9088 + i) << i;
        ASSERT_NE(screen->timerOf(i + 1), nullptr) << i;
    }
    EXPECT_EQ(screen->child<engine::ui::Text>("labTitle")->getString(),
              korvane::TT(korvane::txt::homeboards::ActiveBuffs).text());
}

TEST_F(BuffListLayerTest, TimersShowWhatIsLeftFromTheFirstTickOn) {
    addBuff(B::TimedBuffIncreaseSelf20Hurt, 2 * 3600 + 5 * 60 + 30);  // row 1
    addBuff(B::CopperYieldUp, 65);                                    // row 8
    addBuff(B::ResourceProtection, 500);                              // no row
    open();
    // Before the first tick the layout's own look stays.
    pass(0.99);
    // At 0.99 s no tick has come yet, so even the rows with a running buff stay hidden.
    for (int row = 1; row <= 9; ++row) EXPECT_FALSE(shown(row)) << row;
    pass(0.01);
    EXPECT_TRUE(shown(1));
    // One second has gone by: 7530 - 1 = 7529 s, which is 2 h 5 min and 29 s that are not shown.
    // Row 8 likewise goes from 65 s to 64 s.
    EXPECT_EQ(timer(1), left("02h05m"));
    EXPECT_TRUE(shown(8));
    EXPECT_EQ(timer(8), left("01m04s"));
    // The resource protection buff has no row of its own and must not light up another one.
    for (int row : {2, 3, 4, 5, 6, 7, 9}) EXPECT_FALSE(shown(row)) << row;
}

TEST_F(BuffListLayerTest, EndingBuffCountsDownThenHides) {
    addBuff(B::IncreaseMapSpeed, 3);  // row 3
    open();
    pass(1);
    EXPECT_EQ(timer(3), left("00m02s"));
    pass(1);
    EXPECT_EQ(timer(3), left("00m01s"));
    EXPECT_TRUE(shown(3));
    // The third second leaves 0, and the row is hidden rather than left at 00m00s. The ended buff
    // is still in the record at this point.
    pass(1);
    EXPECT_FALSE(shown(3));
}

// A row is hidden by a buff whose time has run out, not by one that is missing. The tick passes
// over a row without a buff in the record, so text and visibility stay as last written.
TEST_F(BuffListLayerTest, BuffTheServerRemovesKeepsItsLastText) {
    addBuff(B::NoWarProtection, 600);  // row 4
    open();
    pass(1);
    EXPECT_EQ(timer(4), left("09m59s"));
    korvane::Player::instance().charInfo->mutable_buffeffects()->clear_buffs();
    pass(5);
    EXPECT_TRUE(shown(4));
    EXPECT_EQ(timer(4), left("09m59s"));
}

TEST_F(BuffListLayerTest, AddButtonOpensTheItemsOfItsRowsBuff) {
    open();
    auto list = screen->child<engine::ui::ListView>("lvBuffer");
    ASSERT_NE(list, nullptr);
    // The item at index 2 is the third row, and the button's tag carries the row number 3, not the
    // index.
    auto add = list->getItems()[2]->findChildByName("btnAdd");  // row 3: march speed
    EXPECT_EQ(add->getTag(), 3);
    tap(*add);
    auto popup = std::dynamic_pointer_cast<korvane::UseResLayer>(korvane::LayerManager::getModal("UseResLayer"));
    ASSERT_NE(popup, nullptr);
    // The offers of march speed among the buffs.
    const auto want = korvane::UseResLayer::offersFor(1, B::IncreaseMapSpeed);
    // Without this check an empty offer list on both sides would let the comparison below pass
    // without comparing anything.
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(popup->offers().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(popup->offers()[i].itemId, want[i].itemId);
}

TEST_F(BuffListLayerTest, ButtonsLeadToWarehouseAndVipAndClose) {
    open();
    tap(*screen->child("btnResBuff"));
    EXPECT_TRUE(korvane::LayerManager::isShowing("WarehouseLayer"));
    korvane::LayerManager::removeLayer("WarehouseLayer");
    tap(*screen->child("btnVIP"));
    EXPECT_TRUE(korvane::LayerManager::isShowing("VipLayer"));
    // The screens opened from here lie over the buff list and do not replace it; only its own
    // close button takes it away.
    EXPECT_TRUE(korvane::LayerManager::isShowing("BufferLayer"));
    korvane::LayerManager::removeLayer("VipLayer");
    tap(*screen->child("btnClose"));
    EXPECT_FALSE(korvane::LayerManager::isShowing("BufferLayer"));
}

TEST_F(BuffListLayerTest, TitleClosesOnlyFromItsUpperSeventyPercent) {
    struct Case {
        float heightShare;
        bool closes;
    };
    for (Case c : {Case{0.1f, false}, Case{0.29f, false}, Case{0.31f, true}, Case{0.9f, true}}) {
        // Each round needs a new screen, since a tap that closes has removed the last one. The
        // removal at the end of the round clears away those that stayed open.
        open();
        auto title = screen->child("btnTitle");
        const auto size = title->getContentSize();
        tapAt(title->convertToScreenSpace({size.width * 0.8f, size.height * c.heightShare}));
        EXPECT_EQ(!korvane::LayerManager::isShowing("BufferLayer"), c.closes) << c.heightShare;
        korvane::LayerManager::removeLayer("BufferLayer");
    }
}

}  // namespace
