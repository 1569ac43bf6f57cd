/*
 * Drives the two commander popups, the rank experience offers and the renaming dialog, through the
 * real layer manager and checks what the player sees and what is sent. Each test sets the player
 * record first, opens the popup through a helper, then calls its methods directly. A refused
 * action shows up as the last notice with no request in the recorder; an accepted one as exactly
 * one message, whose body is decoded. The refusals are provoked in an order that proves which
 * check runs before which.
 */
#include <gtest/gtest.h>

#include "engine/ui/TextField.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/commander/CommanderRules.h"
#include "src/features/commander/DecorateLayer.h"
#include "src/features/commander/PopRename.h"
#include "tests/src/features/commander/PersonalInfoFixture.h"

namespace {

using korvane::LayerManager;
using korvane::TT;
namespace ui = engine::ui;
namespace PI = korvane::commander;

class CommanderPopupsTest : public personaltest::PersonalInfoTest {
protected:
    // Runs one frame after creation so the offers can be read. The result is null if the manager
    // builds something else, so callers assert it before use.
    std::shared_ptr<korvane::DecorateLayer> boost() {
        auto d = std::dynamic_pointer_cast<korvane::DecorateLayer>(LayerManager::createLayer("DecorateLayer"));
        step(0);
        return d;
    }
    std::shared_ptr<korvane::PopRename> rename() {
        return std::dynamic_pointer_cast<korvane::PopRename>(LayerManager::createModal("PopRename"));
    }
    static void type(korvane::PopRename& p, const std::string& name) {
        p.child<ui::TextField>("inputName")->setString(name);
    }
};

TEST_F(CommanderPopupsTest, BoostBuysWithExactlyTheAmountAndRefusesInOrder) {
    const int today = static_cast<int>(korvane::Player::instance().getServerDay());
    record().set_lastincreaserankday(today - 1);
    // Offer 0 is paid in diamonds: 1000 is exactly its price, and the empty purse shows that gold
    // plays no part in it.
    record().set_diamondres(1000);
    gold(0);
    auto d = boost();
    ASSERT_NE(d, nullptr);
    d->buy(0);
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_INCREASE_RANK_EXP});
    EXPECT_EQ(decode<korvane::proto::IntValueProto>(sent[0].second).value(), 0);
    EXPECT_NE(scene().getChildByName("LoadingLayer"), nullptr);
    // Any rank-experience change lifts the mask and shows the notice.
    record().set_rankexp(40);
    korvane::globalDispatcher().dispatch(svr::S2C_RANK_EXPERIENCE_CHANGE, 40, 10);
    EXPECT_EQ(scene().getChildByName("LoadingLayer"), nullptr);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::RankExperienceGained).text());

    // From here each failing condition stays in place while the next is added, so a new notice
    // proves the newer check comes earlier. With no gold left, offer 1 first reports today's
    // boost, then the rank cap once that is reached too.
    sent.clear();
    d->buy(3);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::NotEnoughGold).text());
    record().set_diamondres(999);
    d->buy(0);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::NotEnoughDiamonds2).text());
    record().set_lastincreaserankday(today);
    d->buy(1);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::BoostedRankExperienceToday).text());
    record().set_ranklv(static_cast<int>(korvane::GConfig::getPrestigeLvLmt()));
    d->buy(1);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::equipstore::EquipmentReachedHighestLevel).text());
    EXPECT_TRUE(sent.empty());
    // Bought today: the buttons are greyed.
    d->updateList();
    auto button = find<ui::Button>(*d->child("offer2"), "btnBuy");
    EXPECT_FALSE(button->isBright());
}

// Each row's experience label: the row's experience and text 1731 in brackets, with nothing between them.
TEST_F(CommanderPopupsTest, BoostRowsShowTheirExperience) {
    auto d = boost();
    ASSERT_NE(d, nullptr);
    // Offers are numbered from 0 in the rules but from 1 in the layout, so flag 0 is found as
    // "offer1".
    for (int flag = 0; flag < 4; ++flag) {
        auto row = d->child("offer" + std::to_string(flag + 1));
        ASSERT_NE(row, nullptr) << flag;
        EXPECT_EQ(find<ui::Text>(*row, "labExp")->getString(),
                  "(" + std::to_string(PI::kBoostExp[flag]) + TT(korvane::txt::things::RankExperience).text() + ")");
    }
}

TEST_F(CommanderPopupsTest, RenameNeedsTheCardAValidNameAndAConfirmation) {
    auto p = rename();
    ASSERT_NE(p, nullptr);
    // No card: refused before the name is read; the card shows 0 held in red.
    auto need = p->child<ui::Text>("labNeed");
    // The label reads needed/held: one card is needed and none is held.
    EXPECT_EQ(need->getString(), "1/0");
    EXPECT_EQ(need->getTextColor().r, korvane::CLR::RED.r);
    type(*p, "指挥官大人好啊");
    p->sure();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::NoRenameCard).text());

    // The name still has seven characters, one too many. With a card in hand the same press now
    // gets as far as the length check.
    hold(PI::kRenameItem, 1);
    p->sure();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::Name16Characters).text());
    EXPECT_FALSE(p->confirming());
    type(*p, "指挥官大人好");
    p->sure();
    ASSERT_TRUE(p->confirming());
    EXPECT_EQ(p->child<ui::Text>("labConfirm")->getString(), "指挥官大人好");
    // Cancel returns to an empty field.
    p->cancel();
    EXPECT_FALSE(p->confirming());
    EXPECT_EQ(p->child<ui::TextField>("inputName")->getString(), "");
    EXPECT_TRUE(sent.empty());

    // Typed again because cancelling emptied the field.
    type(*p, "指挥官大人好");
    p->sure();
    p->confirmName();
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_USE_ITEM_2});
    const auto body = decode<korvane::proto::UseItemProto>(sent[0].second);
    EXPECT_EQ(body.itemid(), PI::kRenameItem);
    EXPECT_EQ(body.count(), 1);
    EXPECT_EQ(body.newname(), "指挥官大人好");
    // Confirming also closes the dialog, without waiting for an answer from the server.
    EXPECT_EQ(LayerManager::getModal("PopRename"), nullptr);
}

}  // namespace
