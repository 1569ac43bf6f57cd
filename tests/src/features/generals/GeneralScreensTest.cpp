// The screens the school opens: the card views, recruiting, advancing, levelling up, decomposing and the codex,
// on the shipped layouts and sample tables with the requests recorded.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/features/generals/GeneralAdvancedLayer.h"
#include "src/features/generals/GeneralBookLayer.h"
#include "src/features/generals/GeneralDecomposeLayer.h"
#include "src/features/generals/GeneralLevelUpLayer.h"
#include "src/features/generals/GeneralPropertyLayer.h"
#include "src/features/generals/GeneralRecruitLayer.h"
#include "src/features/generals/GeneralView.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ShareTo.h"
#include "tests/src/features/generals/SchoolFixture.h"

namespace {

using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
using namespace korvane::generals;
using Ids = std::vector<std::int64_t>;

// Adds the lookups shared by the screen tests to SchoolTest. A test taps widgets or raises a
// server event, then reads sent, lastNotice() and the layer's own accessors. Raising an event does
// not change the model, so a test that needs both updates Player itself, and does so before the
// event where the screen has to read the new state.
class GeneralScreensTest : public schooltest::SchoolTest {
protected:
    // Creates the layer under view by its registered name and lets 0.1 s pass before handing it
    // over. ASSERT_NE needs a void function, so a wrong name or type is only recorded as a failure
    // here and the caller receives null.
    template <class T>
    std::shared_ptr<T> openLayer(const std::string& name, engine::Value args = engine::Value::record({})) {
        auto layer = std::dynamic_pointer_cast<T>(LayerManager::createLayer(name, view, std::move(args)));
        EXPECT_NE(layer, nullptr);
        advance(0.1f);
        return layer;
    }
    // Looks at direct children only and returns the first box in child order, so an older box
    // still in the parent hides a newer one. Null means that no box was opened, which some tests
    // expect.
    static std::shared_ptr<korvane::MessageBox> boxIn(const engine::Node& parent) {
        for (const auto& c : parent.getChildren())
            if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) return p;
        return nullptr;
    }
    // The label must exist and be a Text, because the lookup result is used unchecked.
    static std::string textOf(const korvane::ViewBase& v, const std::string& name) {
        return v.child<engine::ui::Text>(name)->getString();
    }
};

// ---- card views ------------------------------------------------------------------------------------------

TEST_F(GeneralScreensTest, CardFacesAndPosters) {
    auto empty = GeneralView::create();
    EXPECT_EQ(empty->getContentSize().width, 200);
    EXPECT_EQ(empty->getContentSize().height, 300);
    EXPECT_EQ(empty->frame()->getImage(), GeneralView::kEmptyFrame);
    EXPECT_FALSE(empty->getGeneralBtn()->isVisible());

    // In the sample table the first digit of an id is its quality, and the image names follow it:
    // 500001 gives generalQuality5.png and generalQualityFrame5.png.
    auto face = GeneralView::create(500001);
    EXPECT_FALSE(face->isPoster());
    EXPECT_EQ(face->frame()->getImage(), "generalQuality5.png");
    EXPECT_EQ(face->plate()->getImage(), "generalQualityFrame5.png");
    EXPECT_EQ(face->getGeneralBtn()->getGeneralStaticId(), 500001);
    EXPECT_EQ(face->getGeneralBtn()->getName(), "GeneralView_BtnGaneral");

    auto poster = GeneralView::create(500001, true);
    EXPECT_TRUE(poster->isPoster());
    EXPECT_FALSE(poster->frame()->isVisible());
    // Quality 1 rows have no big picture: the poster falls back to the card face.
    auto fallback = GeneralView::create(100001, true);
    // Asking for a poster does not guarantee one; isPoster() reports what the view really became.
    EXPECT_FALSE(fallback->isPoster());
    EXPECT_EQ(fallback->plate()->getImage(), "generalQualityFrame1.png");
    // Qualities 2 and 3 swap their plates.
    EXPECT_EQ(GeneralView::create(200001)->plate()->getImage(), "generalQualityFrame3.png");
}

TEST_F(GeneralScreensTest, ThePropertyCardForEachOpener) {
    auto card = std::dynamic_pointer_cast<GeneralPropertyLayer>(
        LayerManager::createModal("GeneralPropertyLayer", engine::Value(100001)));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->picture()->isPoster());
    // Two property lines, name then value, 30 px apart.
    std::vector<std::string> lines;
    std::vector<float> ys;
    // Every property line uses the name labPropName, so a lookup by name could not tell them
    // apart. The scan keeps child order, which is the order expected below.
    for (const auto& c : card->child("propBox")->getChildren())
        if (auto t = std::dynamic_pointer_cast<engine::ui::Text>(c); t && c->getName() == "labPropName") {
            lines.push_back(t->getString());
            ys.push_back(c->getPosition().y);
        }
    EXPECT_EQ(lines, (std::vector<std::string>{"Crit defence", "Attack"}));
    // Stops the test here if a line is missing, since both entries are indexed next.
    ASSERT_EQ(ys.size(), 2u);
    EXPECT_FLOAT_EQ(ys[0] - ys[1], 30);
    card->setCannotOperate();
    for (const char* b : {"btnLevelUp", "btnDecompose", "btnBattle", "btnShare"})
        EXPECT_FALSE(card->child(b)->isVisible());
    // The next card opens under the same name, and getModal() below finds cards by that name, so
    // this one has to go first.
    card->removeFromParent();

    // Level-up of a general at the top of its chain: notice 1910, the card stays.
    card = std::dynamic_pointer_cast<GeneralPropertyLayer>(
        LayerManager::createModal("GeneralPropertyLayer", engine::Value(500201)));
    // 500201 ends the chain 500001, 500101, 500201, so there is no further form to level up to.
    tap(*card->child("btnLevelUp"));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::generals::GeneralCannotLevelledUp).text());
    EXPECT_NE(LayerManager::getModal("GeneralPropertyLayer"), nullptr);
    // Batch decompose without a free card: box 1917, the card stays.
    card->setEnableBatchDecompose();
    // The opener supplies both counts, and the free cards are their difference: 2 - 2 = 0 brings
    // the box, while 2 - 0 = 2 further down opens the popup for two cards.
    card->generalTotalCount = 2;
    card->generalOnTaskCount = 2;
    tap(*card->child("btnBattle"));
    ASSERT_NE(boxIn(*card), nullptr);
    EXPECT_EQ(boxIn(*card)->text(), TT(korvane::txt::generals::NoFreeCardGeneral).text());
    boxIn(*card)->removeFromParent();
    // With free cards the decompose popup opens in batch mode for them and the card goes.
    card->generalOnTaskCount = 0;
    tap(*card->child("btnBattle"));
    EXPECT_EQ(LayerManager::getModal("GeneralPropertyLayer"), nullptr);
    // The popup is a named child of view and not of the card, so it outlives the card that opened
    // it.
    auto popup = std::dynamic_pointer_cast<GeneralDecomposeLayer>(view->getChildByName("GeneralDecomposeLayer"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->batch());
    EXPECT_EQ(popup->cardCount(), 2);
}

TEST_F(GeneralScreensTest, SharingPutsTheBoxInAMaskThatGoesWhenItIsDone) {
    auto card = std::dynamic_pointer_cast<GeneralPropertyLayer>(
        LayerManager::createModal("GeneralPropertyLayer", engine::Value(500001)));
    ASSERT_NE(card, nullptr);
    tap(*card->child("btnShare"));
    auto mask = view->getChildByName("shareMask");
    ASSERT_NE(mask, nullptr);
    // Holding a shared_ptr keeps the box alive during shareToGuild(), which takes the mask, and
    // the box with it, out of the scene.
    std::shared_ptr<korvane::ShareTo> box;
    for (const auto& c : mask->getChildren())
        if (auto s = std::dynamic_pointer_cast<korvane::ShareTo>(c)) box = s;
    ASSERT_NE(box, nullptr);
    box->shareToGuild();  // outside a legion: nothing is sent, the box reports done
    EXPECT_EQ(view->getChildByName("shareMask"), nullptr);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::generals::Shared).text());
}

// ---- recruit ---------------------------------------------------------------------------------------------

TEST_F(GeneralScreensTest, RecruitPricesMarksAndTheDrawResult) {
    // Both gold balances count together: 200 + 49 = 249 pays for one card at 50 but is one short
    // of the 250 for five.
    Player::instance().charInfo->set_gold1(200);
    Player::instance().charInfo->set_gold2(49);
    auto recruit = openLayer<GeneralRecruitLayer>("GeneralRecruitLayer");
    EXPECT_EQ(textOf(*recruit, "labGold1"), "50");
    EXPECT_EQ(textOf(*recruit, "labGold5"), "250");
    EXPECT_TRUE(recruit->enough(1, 1));
    EXPECT_FALSE(recruit->enough(1, 5));  // 249 of 250
    EXPECT_TRUE(recruit->child("pnlGoldPrice")->isVisible());
    EXPECT_FALSE(recruit->child("pnlDiamondPrice")->isVisible());

    // A change of either balance checks the sum again.
    Player::instance().charInfo->set_gold2(100);
    raise(svr::S2C_GOLD2_CHANGE, {engine::Value(100), engine::Value(1)});
    EXPECT_TRUE(recruit->enough(1, 5));
    // gold2 falls without an event of its own, so the check has to read both balances again. With
    // the former 100 the sum would be 110 and still cover a card; with 0 it is 10 and does not.
    Player::instance().charInfo->set_gold2(0);
    Player::instance().charInfo->set_gold1(10);
    raise(svr::S2C_GOLD1_CHANGE, {engine::Value(10), engine::Value(-190)});
    EXPECT_FALSE(recruit->enough(1, 1));
    tap(*recruit->child("btnRecruit1"));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::dialogs::NotEnoughGold).text());
    EXPECT_TRUE(sent.empty());

    Player::instance().charInfo->set_gold1(1000);
    raise(svr::S2C_GOLD1_CHANGE, {engine::Value(1000), engine::Value(990)});
    tap(*recruit->child("btnRecruit1"));
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_DRAW_GENERAL_CARD});
    // The request carries the pay type and then the number of cards: 1 for gold, one card.
    EXPECT_EQ(sentValues(0), (std::vector<int>{1, 1}));
    // The screen stays masked from the request until the answer arrives, which keeps a second draw
    // from being tapped in between.
    EXPECT_TRUE(masked());

    // The answer: the new count prices the next draws, and the marks follow the new prices.
    auto drawn = std::make_shared<korvane::proto::GeneralCardsProto>();
    drawn->set_todaydrawcardtimes(5);
    auto* c = drawn->add_generalcards();
    c->set_staticid(100001);
    c->set_instid(31);
    // The model takes the answer before the screen hears of it, the order in which the new draw
    // count is ready when prices are worked out again.
    Player::instance().generals.onDrawed(*drawn);
    // 55 lies between the old price of 50 and the new one of 60, so a mark still based on the old
    // price would show up as a wrong "enough". No gold event is raised; the draw event alone has
    // to renew the mark.
    Player::instance().charInfo->set_gold1(55);
    raise(svr::S2C_GENERAL_CARD_DRAWED, {engine::Value(engine::MessagePtr(drawn))});
    EXPECT_FALSE(masked());
    EXPECT_EQ(textOf(*recruit, "labGold1"), "60");
    EXPECT_FALSE(recruit->enough(1, 1));  // 55 of 60
    auto result = recruit->result();
    ASSERT_TRUE(result->isVisible());
    EXPECT_EQ(result->getName(), "RecruitResult");
    EXPECT_EQ(result->shownCount(), 1);
    EXPECT_TRUE(result->cards()[0]->isVisible());
    // The views exist whatever the size of the draw; those without a card are hidden, not missing.
    EXPECT_FALSE(result->cards()[1]->isVisible());
    EXPECT_EQ(result->goOnButton()->getTitleText(),
              TT(korvane::txt::generals::Recruit).text() + "1" + TT(korvane::txt::generals::More).text());
    EXPECT_FALSE(result->goOnButton()->isEnabled());
    // The button wakes after a delay: still disabled at 0.5 s, enabled by 0.75 s.
    advance(0.5f);
    EXPECT_FALSE(result->goOnButton()->isEnabled());
    advance(0.25f);
    EXPECT_TRUE(result->goOnButton()->isEnabled());
    // Go on checks the balance itself.
    result->tapGoOn();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::dialogs::NotEnoughGold).text());
    // The one request is the draw made earlier; going on with 55 of 60 gold added none.
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(GeneralScreensTest, ResultsOfOtherSizesStayInsideTheFiveCards) {
    auto recruit = openLayer<GeneralRecruitLayer>("GeneralRecruitLayer");
    auto drawn = std::make_shared<korvane::proto::GeneralCardsProto>();
    // Seven cards for five views: the first five positions are filled and the count shown stops at
    // 5 instead of running past the end.
    for (int i = 0; i < 7; ++i) {
        auto* c = drawn->add_generalcards();
        c->set_staticid(100001);
        c->set_instid(40 + i);
    }
    // The model is not told of these cards, so the result must be built from the message inside
    // the event.
    raise(svr::S2C_GENERAL_CARD_DRAWED, {engine::Value(engine::MessagePtr(drawn))});
    EXPECT_EQ(recruit->result()->shownCount(), 5);
    for (const auto& card : recruit->result()->cards()) EXPECT_TRUE(card->isVisible());
    recruit->recruit(7);  // neither 1 nor 5: nothing is sent
    EXPECT_TRUE(sent.empty());
}

TEST_F(GeneralScreensTest, PayTypeBoxesAndTheParade) {
    auto recruit = openLayer<GeneralRecruitLayer>("GeneralRecruitLayer");
    auto diamond = recruit->child<engine::ui::CheckBox>("cbDiamond");
    tap(*diamond);
    EXPECT_EQ(recruit->payType(), 2);
    EXPECT_FALSE(recruit->child<engine::ui::CheckBox>("cbGold")->isSelected());
    EXPECT_TRUE(recruit->child("pnlDiamondPrice")->isVisible());
    EXPECT_FALSE(recruit->child("pnlGoldPrice")->isVisible());
    tap(*diamond);  // unticked: both boxes off, still diamond
    EXPECT_FALSE(diamond->isSelected());
    EXPECT_EQ(recruit->payType(), 2);
    // Neither box is ticked now, so the 2 in the request proves that the pay type is kept apart
    // from the boxes' state.
    tap(*recruit->child("btnRecruit5"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sentValues(0), (std::vector<int>{2, 5}));

    for (int i = 0; i < 30; ++i) recruit->tickParade();
    const auto& seen = recruit->paraded();
    // A general may come round again, just not twice in a row, so only neighbours are compared.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);
}

// ---- advance ---------------------------------------------------------------------------------------------

TEST_F(GeneralScreensTest, AdvanceFillsSlotsAndPricesMissingItems) {
    for (int i = 1; i <= 4; ++i) card(100001, i);
    card(100002, 5, Use::None, 5001);  // busy: never offered
    card(500001, 6);                   // quality 5: never offered
    // Odd instance ids become 400002 and even ones 400001. Six cards of one quality may be
    // combined even when they are of different generals.
    for (int i = 7; i <= 12; ++i) card(400001 + (i % 2), i);
    item(9601, 25);
    // One gold short on purpose: tab 4 lacks 40 - 25 = 15 items, and their price of 75 comes to 5
    // gold an item.
    Player::instance().charInfo->set_gold1(74);
    auto adv = openLayer<GeneralAdvancedLayer>("GeneralAdvancedLayer");
    // Tab 1: four free cards, two slots empty; quality 1 needs no items.
    EXPECT_EQ(adv->tab(), 1);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::generals::NotEnoughFreeGenerals).text());
    EXPECT_EQ(textOf(*adv, "labNeed"), "0/");
    EXPECT_EQ(textOf(*adv, "labHeld"), "25");
    // The empty slots are refused before anything is said about items or gold.
    tap(*adv->child("btnAdvance"));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::generals::PutSixGeneralsIn).text());
    EXPECT_TRUE(sent.empty());

    // The button of the open tab is the bright one.
    EXPECT_TRUE(adv->child<engine::ui::Button>("btnTab1")->isBright());
    EXPECT_FALSE(adv->child<engine::ui::Button>("btnTab4")->isBright());

    // Tab 4: six cards, 40 items needed, 25 held: 75 gold, named in the box; 74 gold refuses.
    tap(*adv->child("btnTab4"));
    EXPECT_EQ(adv->tab(), 4);
    EXPECT_TRUE(adv->child<engine::ui::Button>("btnTab4")->isBright());
    EXPECT_FALSE(adv->child<engine::ui::Button>("btnTab1")->isBright());
    EXPECT_EQ(textOf(*adv, "labNeed"), "40/");
    tap(*adv->child("btnAdvance"));
    auto box = boxIn(*adv);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(),
              korvane::TF(korvane::txt::generals::NotEnoughPayGold, {std::string("General Medal"), 75}).text());
    // The gold is checked on confirming and not when the box opens, so the box still names its
    // price to a player who cannot pay.
    box->confirm();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::dialogs::NotEnoughGold).text());
    EXPECT_TRUE(sent.empty());
    Player::instance().charInfo->set_gold1(75);
    tap(*adv->child("btnAdvance"));
    // boxIn() returns the first box it meets, so the one confirmed above must have left the layer
    // for this to reach the new one.
    boxIn(*adv)->confirm();
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_COMBINE_GENERAL_CARD});
    // The values are the instance ids in slot order, not the ids of the generals.
    EXPECT_EQ(sentValues(0), (std::vector<int>{7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(masked());

    // The answer: the slots fly for a second, then the output shows the new general and the slots are empty.
    raise(svr::S2C_GENERAL_CARD_COMPOSED,
          {engine::Value(500003), engine::Value(1), engine::Value(40), engine::Value(0)});
    EXPECT_TRUE(adv->touchBlocked());
    // Taken while the slots are still flying, to show that emptying them adds no notice about too
    // few generals, unlike opening a tab with too few.
    const auto notices = LayerManager::notices().size();
    // Just past the one-second flight, when touches are accepted again.
    advance(1.05f);
    EXPECT_FALSE(adv->touchBlocked());
    EXPECT_EQ(adv->outputGeneral(), 500003);
    // Cards 7 to 12 are still in the model here, so empty slots also show that the layer does not
    // refill them by itself after an advance.
    for (const auto& s : adv->slots()) EXPECT_FALSE(s.has_value());
    EXPECT_EQ(LayerManager::notices().size(), notices);

    // A change of the compose items updates the line at once.
    raise(svr::S2C_ITEM_NUM_CHANGE, {engine::Value(9601), engine::Value(3), engine::Value(-22), engine::Value(true)});
    EXPECT_EQ(textOf(*adv, "labHeld"), "3");
}

TEST_F(GeneralScreensTest, QualityOneAdvancesWithoutAskingAndSlotsChangeByHand) {
    // Eight cards for six slots: opening the layer places 1 to 6 in order and leaves 7 and 8 over.
    for (int i = 1; i <= 8; ++i) card(100001 + i % 2, i);
    auto adv = openLayer<GeneralAdvancedLayer>("GeneralAdvancedLayer");
    ASSERT_TRUE(adv->slots()[2].has_value());
    // tapSlot() counts slots from 1 while slots() is indexed from 0, so slot 3 is slots()[2].
    adv->tapSlot(3);  // a filled slot empties without a notice
    const auto notices = LayerManager::notices().size();
    EXPECT_FALSE(adv->slots()[2].has_value());
    EXPECT_EQ(LayerManager::notices().size(), notices);
    adv->tapSlot(1);
    // The chooser is opened from slot 3 but serves both empty slots, hence its limit of 2.
    adv->tapSlot(3);  // an empty slot opens the chooser for the cards in no slot
    auto chooser = std::dynamic_pointer_cast<PopupChooseGeneralBatch>(adv->getChildByName("PopupChooseGeneralBatch"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->shownCount(), 4);  // cards 1, 3, 7, 8
    // A limit of 2 keeps the last two ticks.
    chooser->tick(0, true);
    chooser->tick(1, true);
    chooser->tick(2, true);
    // The list is 1, 3, 7, 8. Ticking a third entry drops the oldest tick, index 0, and leaves
    // index 2 (card 7) before index 1 (card 3).
    EXPECT_EQ(chooser->chosen(), (std::vector<int>{2, 1}));
    EXPECT_FALSE(chooser->ticked(0));
    tap(*chooser->child("btnConfirm"));
    // Empty slots are filled from the left in the order of chosen(): card 7 goes to slot 1 and
    // card 3 to slot 3, while the slots between keep theirs.
    EXPECT_EQ(adv->slots()[0]->instId(), 7);  // most recent first
    EXPECT_EQ(adv->slots()[2]->instId(), 3);
    tap(*adv->child("btnAdvance"));
    EXPECT_EQ(boxIn(*adv), nullptr);
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_COMBINE_GENERAL_CARD});
    EXPECT_EQ(sentValues(0), (std::vector<int>{7, 2, 3, 4, 5, 6}));
}

TEST_F(GeneralScreensTest, TheChooserPagesByBounces) {
    std::vector<AdvanceEntry> offered;
    for (int i = 1; i <= 25; ++i) {
        AdvanceEntry e;
        e.card.set_staticid(100001);
        e.card.set_instid(i);
        offered.push_back(e);
    }
    // The first argument is the most cards that may be ticked. The list shows up to 20 cards at
    // once, two to a row.
    auto chooser = std::make_shared<PopupChooseGeneralBatch>(6, offered, nullptr);
    view->addChild(chooser);
    EXPECT_EQ(chooser->shownCount(), 20);
    EXPECT_EQ(chooser->list()->getItems().size(), 10u);
    chooser->tick(0, true);
    chooser->bounceBottom();
    // The window moves on to 7 and shows cards 7 to 25, which is 19 cards in 10 rows, the last one
    // half full. Starting on an odd number keeps the same pairs in a row.
    EXPECT_EQ(chooser->windowStart(), 7);
    EXPECT_EQ(chooser->shownCount(), 19);
    EXPECT_EQ(chooser->list()->getItems().size(), 10u);
    // The last card is already in the window, so another bounce leaves it where it is.
    chooser->bounceBottom();
    EXPECT_EQ(chooser->windowStart(), 7);
    chooser->bounceTop();
    EXPECT_EQ(chooser->windowStart(), 1);
    EXPECT_TRUE(chooser->ticked(0));  // a choice survives the window's moves

    // Exactly 20 cards fit in one window, so there is nothing to move to.
    auto few = std::make_shared<PopupChooseGeneralBatch>(
        6, std::vector<AdvanceEntry>(offered.begin(), offered.begin() + 20), nullptr);
    few->bounceBottom();
    EXPECT_EQ(few->windowStart(), 1);
}

// ---- level-up --------------------------------------------------------------------------------------------

TEST_F(GeneralScreensTest, LevelUpRefusesInOrderAndLevelsTheFirstFreeCard) {
    // 500001 needs 2 of item 9501 and 1 of 9601.
    card(500001, 1, Use::None, 5001);
    item(9501, 1);
    item(9601, 1);
    auto page = openLayer<GeneralLevelUpLayer>("GeneralLevelUpLayer", engine::Value(500001));
    EXPECT_TRUE(page->targetShown());
    // Both panels name the same general: the level tells them apart.
    const auto title = [&](const char* panel) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(page->child(panel)->findChildByName("labName"));
        return t ? t->getString() : std::string("(none)");
    };
    EXPECT_EQ(title("pnlCurrent"), "Viktor  Lv.1");
    EXPECT_EQ(title("pnlTarget"), "Viktor  Lv.2");
    ASSERT_EQ(page->needs().size(), 2u);
    EXPECT_FALSE(page->itemsEnough());
    // The items are checked before the cards: the busy card is not mentioned while an item is
    // short.
    tap(*page->child("btnLevelUp"));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::generals::NotEnoughItemsLevel).text());
    LayerManager::removeLayer("GeneralLevelUpLayer");

    // Entry 0 is item 9501, the first one added. The stored number changes without an event, which
    // is why a fresh page is opened to read it.
    Player::instance().charInfo->mutable_items()->mutable_items(0)->set_num(2);
    page = openLayer<GeneralLevelUpLayer>("GeneralLevelUpLayer", engine::Value(500001));
    EXPECT_TRUE(page->itemsEnough());
    tap(*page->child("btnLevelUp"));
    EXPECT_EQ(lastNotice(),
              TT(korvane::txt::generals::GeneralBusyTroopSecretary).text());  // the only card is on a troop
    EXPECT_TRUE(sent.empty());

    // No event announces these cards; the page looks for a free one at the moment of the tap. Card
    // 1 is busy, so card 2 is sent.
    card(500001, 2);
    card(500001, 3);
    tap(*page->child("btnLevelUp"));
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_STRENGTHEN_GENERAL_CARD});
    EXPECT_EQ(sentValues(0), std::vector<int>{2});
    // The button stays disabled until the answer arrives, so the same level-up cannot be requested
    // twice.
    EXPECT_FALSE(page->child<engine::ui::Button>("btnLevelUp")->isEnabled());

    // The answer goes on with the new general; at the top of the chain no target and no needs show.
    raise(svr::S2C_GENERAL_CARD_STRENGTHENED,
          {engine::Value(500101), engine::Value(2), engine::Value(2), engine::Value(0)});
    EXPECT_EQ(page->shownGeneral(), 500101);
    EXPECT_EQ(title("pnlCurrent"), "Viktor  Lv.2");
    EXPECT_EQ(lastNotice(), TT(korvane::txt::generals::LevelledUp).text());
    EXPECT_TRUE(page->child<engine::ui::Button>("btnLevelUp")->isEnabled());
    raise(svr::S2C_GENERAL_CARD_STRENGTHENED,
          {engine::Value(500201), engine::Value(3), engine::Value(2), engine::Value(0)});
    EXPECT_FALSE(page->targetShown());
    EXPECT_TRUE(page->needs().empty());
    EXPECT_FALSE(page->child("needBox")->isVisible());
    // Drops the earlier request so that the check at the end covers only the taps made at the top
    // of the chain.
    sent.clear();
    tap(*page->child("btnLevelUp"));
    EXPECT_EQ(lastNotice(),
              TT(korvane::txt::generals::GeneralBusyTroopSecretary).text());  // no card of 500201 in the model
    // With a free card the tap gets one check further. The order is items, then a free card, then
    // the end of the chain; the empty needs of 500201 pass the first.
    card(500201, 9);
    tap(*page->child("btnLevelUp"));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::generals::GeneralCannotLevelledUp).text());
    EXPECT_TRUE(sent.empty());
}

// ---- decompose -------------------------------------------------------------------------------------------

TEST_F(GeneralScreensTest, DecomposeCountsCardsUpToTheCapAndSendsByMode) {
    // Batch mode counts the available cards up to 200, so 350 becomes 200 and 3 stays 3. Single
    // mode counts one card however many are available.
    const struct {
        bool batch;
        int available, counted;
    } cases[] = {{true, 350, 200}, {true, 3, 3}, {false, 350, 1}};
    for (const auto& c : cases) {
        auto popup = std::make_shared<GeneralDecomposeLayer>(500001, c.batch, c.available);
        EXPECT_EQ(popup->cardCount(), c.counted);
        // 5 gears, 1 alloy and 1 circuit a card.
        EXPECT_EQ(popup->shownCounts(), (std::vector<std::int64_t>{5LL * c.counted, c.counted, c.counted}));
        // Outputs stand two to a row, and the panel grows by 120 for the second row.
        EXPECT_FLOAT_EQ(popup->panelGrowth(), 120);  // three outputs: two rows
        if (c.batch) {
            EXPECT_EQ(popup->child<engine::ui::Button>("btnConfirm")->getTitleText(),
                      korvane::TF(korvane::txt::generals::Decompose6, {c.counted}).text());
        }
    }
    EXPECT_FLOAT_EQ(std::make_shared<GeneralDecomposeLayer>(100001, false, 1)->panelGrowth(),
                    0);  // two outputs: one row

    // Card 1 serves a secretary and is busy, so the single decompose has to pass over it and take
    // card 2.
    card(500001, 1, Use::Secretary, 0, 2);
    card(500001, 2);
    auto single = std::make_shared<GeneralDecomposeLayer>(500001, false, 1);
    view->addChild(single, 5, "GeneralDecomposeLayer");
    tap(*single->child("btnConfirm"));
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_DECOMPOSE_GENERAL_CARD});
    // Single mode sends 0 and the instance id of the card, whereas batch mode, at the end of this
    // test, sends 2 and the id of the general.
    EXPECT_EQ(sentValues(0), (std::vector<int>{0, 2}));
    raise(svr::S2C_GENERAL_CARD_REMOVE, {engine::Value(500001), engine::Value(1), engine::Value(2), engine::Value(0)});
    EXPECT_EQ(view->getChildByName("GeneralDecomposeLayer"), nullptr);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::generals::Decomposed).text());

    // Every card busy: box 1917, nothing sent, the popup stays.
    Player::instance().generals.onRemoved(500001, 1, 2, 0);
    sent.clear();
    single = std::make_shared<GeneralDecomposeLayer>(500001, false, 1);
    view->addChild(single, 5, "GeneralDecomposeLayer");
    tap(*single->child("btnConfirm"));
    EXPECT_TRUE(sent.empty());
    // This box opens as a modal of its own and not as a child of the popup, so boxIn() would not
    // find it.
    EXPECT_NE(LayerManager::getModal("Popup11"), nullptr);
    EXPECT_NE(single->getParent(), nullptr);

    auto batch = std::make_shared<GeneralDecomposeLayer>(500001, true, 5);
    view->addChild(batch, 6);
    tap(*batch->child("btnConfirm"));
    // Batch mode sends without looking for a free card in the model, where only the busy card 1 is
    // left. The number of cards is not part of the request.
    EXPECT_EQ(sentValues(0), (std::vector<int>{2, 500001}));
}

// ---- codex -----------------------------------------------------------------------------------------------

TEST_F(GeneralScreensTest, TheCodexRunsBackwardsFiltersByIdAndDimsTheUnowned) {
    card(300101, 1);  // an upgraded form of 300001
    auto book = openLayer<GeneralBookLayer>("GeneralBookLayer");
    Ids ids;
    for (const auto& e : book->shown()) ids.push_back(e.value("id", 0));
    // The order is not a plain sort by id: 400002 leads and the 500001 to 500005 group comes last,
    // though ids fall within each group. The owned 300101 has no entry of its own.
    EXPECT_EQ(ids, (Ids{400002, 400001, 300002, 300001, 200002, 200001, 100002, 100001, 500005, 500004, 500003, 500002,
                        500001}));
    EXPECT_EQ(book->list()->getItems().size(), 5u);  // 13 entries, three to a row
    // 13 entries fill four rows of three and leave one for the fifth.
    EXPECT_EQ(book->list()->getItems().back()->getChildren().size(), 1u);
    EXPECT_FALSE(book->child("imgEmpty")->isVisible());
    // Owned through its upgraded form: not dimmed; another is.
    auto cells = book->list()->getItems()[1]->getChildren();  // 300001, 200002, 200001
    auto owned = std::dynamic_pointer_cast<GeneralView>(cells[0]);
    auto unowned = std::dynamic_pointer_cast<GeneralView>(cells[1]);
    EXPECT_EQ(owned->frame()->getColor(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(unowned->frame()->getColor(), (engine::Color3B{100, 100, 100}));

    tap(*book->child("btnFilter5"));
    ids.clear();
    for (const auto& e : book->shown()) ids.push_back(e.value("id", 0));
    EXPECT_EQ(ids, (Ids{500005, 500004, 500003, 500002, 500001}));
    // The chosen filter's button is disabled, so the active filter cannot be tapped again.
    EXPECT_FALSE(book->child<engine::ui::Button>("btnFilter5")->isEnabled());

    // A tap on a general opens its card read-only.
    tap(*std::dynamic_pointer_cast<GeneralView>(book->list()->getItems()[0]->getChildren()[0])->getGeneralBtn());
    auto card = std::dynamic_pointer_cast<GeneralPropertyLayer>(LayerManager::getModal("GeneralPropertyLayer"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->staticId(), 500005);
    EXPECT_FALSE(card->child("btnBattle")->isVisible());
}

}  // namespace
