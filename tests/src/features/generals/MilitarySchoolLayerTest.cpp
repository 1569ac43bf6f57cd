// The military school through the screen registry: rows per general with their counts, the free rule's busy
// counts, the card events, the quality filter and its counts, the secretary's narrowing and the chooser.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/features/guide/GuideConfig.h"
#include "src/features/generals/GeneralPropertyLayer.h"
#include "src/features/generals/GeneralRecruitLayer.h"
#include "src/features/generals/MilitarySchoolLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/features/generals/SchoolFixture.h"

namespace {

using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
using korvane::generals::GeneralPropertyLayer;
using korvane::generals::MilitarySchoolLayer;
using MilitarySchoolLayerIds = std::vector<std::int64_t>;

class MilitarySchoolLayerTest : public schooltest::SchoolTest {
protected:
    std::shared_ptr<MilitarySchoolLayer> open(engine::Value args = engine::Value::record({})) {
        school = std::dynamic_pointer_cast<MilitarySchoolLayer>(
            LayerManager::createLayer("MilitarySchoolLayer", view, args));
        EXPECT_NE(school, nullptr);
        advance(0.2f);
        return school;
    }
    const MilitarySchoolLayer::Row& row(std::int64_t id) { return school->rows().at(id); }
    std::string filterCount(int f) {
        auto b = school->child<engine::ui::Button>("btnFilter" + std::to_string(f));
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(b->findChildByName("labCount"));
        return t->isVisible() ? t->getString() : "";
    }
    std::shared_ptr<GeneralPropertyLayer> cardPopup() {
        return std::dynamic_pointer_cast<GeneralPropertyLayer>(LayerManager::getModal("GeneralPropertyLayer"));
    }
    void tapRow(std::size_t index) {
        auto* item = school->list()->getItem(index);
        ASSERT_NE(item, nullptr);
        school->touchRow(item, engine::ui::TouchEventType::Ended);
    }
    static korvane::proto::GeneralCardProto* stored(int instId) {
        for (auto& c : *Player::instance().charInfo->mutable_generalcards()->mutable_generalcards())
            if (c.instid() == instId) return &c;
        return nullptr;
    }

    std::shared_ptr<MilitarySchoolLayer> school;
};

TEST_F(MilitarySchoolLayerTest, BusyCountsFollowTheFreeRuleByUsageTroopAndSecretary) {
    const struct {
        Use usage;
        std::int64_t troop;
        int secretary;
        bool busy;
    } cases[] = {
        {Use::Troop, 0, 0, false},  // a troop usage without a troop is free
        {Use::Free, 77, 0, false},  // usage Free wins over a troop
        {Use::None, 0, 5, true},    // no usage record, with a secretary
        {Use::Secretary, 0, 2, true}, {Use::None, 9, 0, true}, {Use::None, 0, 0, false},
    };
    int instId = 0;
    int busy = 0;
    for (const auto& c : cases) {
        card(500001, ++instId, c.usage, c.troop, c.secretary);
        busy += c.busy ? 1 : 0;
    }
    open();
    EXPECT_EQ(row(500001).count, 6);
    EXPECT_EQ(row(500001).busy, busy);
}

TEST_F(MilitarySchoolLayerTest, RowsSortHighestIdFirstAndFollowTheCardEvents) {
    card(100001, 1);
    card(500002, 2);
    card(300001, 3);
    card(424242, 4);  // no row: listed nowhere
    open();
    EXPECT_EQ(school->shownIds(), (MilitarySchoolLayerIds{500002, 300001, 100001}));
    EXPECT_EQ(school->list()->getItems().size(), 3u);
    EXPECT_FALSE(school->child("imgEmpty")->isVisible());
    EXPECT_EQ(filterCount(0), "(4)");

    // The same card delivered twice keeps one copy and one count.
    for (int twice = 0; twice < 2; ++twice) {
        Player::instance().generals.onAdded(100001, 1, 9, 0, nullptr);
        raise(svr::S2C_GENERAL_CARD_ADD, {engine::Value(100001), engine::Value(1), engine::Value(9), engine::Value(0)});
    }
    EXPECT_EQ(row(100001).count, 2);

    // A card moved onto a marching troop raises the busy count; leaving it lowers it again.
    raise(svr::S2C_GENERAL_CARD_STATE_CHANGED,
          {engine::Value(100001), engine::Value(1), engine::Value(1), engine::Value(5001)});
    EXPECT_EQ(row(100001).busy, 1);
    // A secretary placement alone leaves it until the rows are rebuilt.
    raise(svr::S2C_GENERAL_CARD_STATE_CHANGED,
          {engine::Value(100001), engine::Value(1), engine::Value(9), engine::Value(0)});
    EXPECT_EQ(row(100001).busy, 1);
    raise(svr::S2C_GENERAL_CARD_STATE_CHANGED,
          {engine::Value(100001), engine::Value(1), engine::Value(1), engine::Value(0)});
    EXPECT_EQ(row(100001).busy, 0);
    // A removal naming a troop never takes the busy count below 0.
    raise(svr::S2C_GENERAL_CARD_REMOVE, {engine::Value(100001), engine::Value(1), engine::Value(9), engine::Value(3)});
    EXPECT_EQ(row(100001).busy, 0);
    EXPECT_EQ(row(100001).count, 1);

    // The last card of a general removed: its row goes and the list shrinks.
    Player::instance().generals.onRemoved(500002, 1, 2, 0);
    raise(svr::S2C_GENERAL_CARD_REMOVE, {engine::Value(500002), engine::Value(1), engine::Value(2), engine::Value(0)});
    EXPECT_EQ(school->shownIds(), (MilitarySchoolLayerIds{300001, 100001}));
    EXPECT_EQ(school->list()->getItems().size(), 2u);

    // A batch removal rebuilds from the model.
    Player::instance().generals.onBatchRemoved(std::vector<int>{1, 3, 9});
    raise(svr::S2C_GENERAL_CARD_BATCH_REMOVE, {engine::Value(engine::ValueList{engine::Value(1), engine::Value(3)})});
    EXPECT_TRUE(school->shownIds().empty());
    EXPECT_TRUE(school->child("imgEmpty")->isVisible());
    EXPECT_EQ(filterCount(0), "(1)");  // the card without a row is still a card
}

TEST_F(MilitarySchoolLayerTest, TheFilterCountsEveryCardOfItsQualityAndTheSecretaryNarrowsTheList) {
    card(500001, 1);  // resource type 1
    card(100001, 2);  // 1
    card(100002, 3);  // 2
    card(200001, 4);  // 3
    open(engine::Value::record({{"resourceType", 1}}));
    EXPECT_EQ(school->resourceType(), 1);
    EXPECT_EQ(school->shownIds(), (MilitarySchoolLayerIds{500001, 100001}));
    school->selectFilter(1);
    EXPECT_EQ(school->shownIds(), MilitarySchoolLayerIds{100001});
    EXPECT_EQ(filterCount(1), "(2)");  // both quality-1 cards, listed or not
    EXPECT_EQ(filterCount(0), "");
    EXPECT_FALSE(school->child<engine::ui::Button>("btnFilter1")->isTouchEnabled());
    EXPECT_TRUE(school->child<engine::ui::Button>("btnFilter0")->isTouchEnabled());
    school->switchToPage(4);  // any page shows every quality
    EXPECT_EQ(school->filter(), 0);
    EXPECT_EQ(school->shownIds(), (MilitarySchoolLayerIds{500001, 100001}));
}

TEST_F(MilitarySchoolLayerTest, ASecretarysEmptyChooserNamesTheResourceItWants) {
    card(500001, 1);  // iron
    card(100002, 2);  // copper
    open(engine::Value::record({{"resourceType", 4}}));
    auto empty = school->child("imgEmpty");
    ASSERT_TRUE(empty->isVisible());
    auto note = std::dynamic_pointer_cast<engine::ui::Text>(empty->getChildByName("labEmptyNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getString(), korvane::TF(korvane::txt::generals::NoneGeneralsServesSecretary,
                                             {engine::Value(korvane::TT(korvane::txt::things::SiliconMine).text())})
                                     .text());
}

TEST_F(MilitarySchoolLayerTest, AnEmptySchoolShowsItsEmptySignAndZero) {
    open();
    EXPECT_TRUE(school->child("imgEmpty")->isVisible());
    EXPECT_EQ(filterCount(0), "(0)");
}

TEST_F(MilitarySchoolLayerTest, TheChooserHandsOverTheFirstFreeCardOrNothing) {
    card(500001, 1, Use::None, 5001);  // on a troop
    card(500001, 2);
    card(500001, 3);
    card(300001, 4, Use::Secretary, 0, 1);
    engine::Value chosen = engine::Value(std::string("unset"));
    int calls = 0;
    school = std::dynamic_pointer_cast<MilitarySchoolLayer>(
        LayerManager::showChooseGeneralLayer(view, [&](const engine::Value& id) {
            chosen = id;
            ++calls;
        }));
    ASSERT_NE(school, nullptr);
    advance(0.2f);
    EXPECT_TRUE(school->choosing());

    tapRow(0);  // 500001
    auto popup = cardPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->child("btnLevelUp")->isVisible());
    EXPECT_FALSE(popup->child("btnShare")->isVisible());
    EXPECT_FLOAT_EQ(popup->child("btnBattle")->getPosition().x, 300);
    tap(*popup->child("btnBattle"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(chosen.asInt(), 2);
    EXPECT_EQ(LayerManager::getModal("GeneralPropertyLayer"), nullptr);
    EXPECT_TRUE(LayerManager::isShowing("MilitarySchoolLayer"));  // the caller closes the school

    // All cards of 300001 busy: the button is grey and does nothing.
    tapRow(1);
    popup = cardPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->child<engine::ui::Button>("btnBattle")->isEnabled());
    tap(*popup->child("btnBattle"));
    EXPECT_EQ(calls, 1);
    popup->removeFromParent();

    // The counts allowed it, but the model's cards went busy meanwhile: the callback gets nothing.
    tapRow(0);
    stored(2)->set_movingtroopuniqid(6001);
    stored(3)->set_secretarybrief(2);
    tap(*cardPopup()->child("btnBattle"));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(chosen.isNull());
}

TEST_F(MilitarySchoolLayerTest, OutsideTheChooserARowOpensTheCardForBatchDecompose) {
    card(500001, 1);
    card(500001, 2, Use::None, 5001);
    open();
    tapRow(0);
    auto popup = cardPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->batchDecompose());
    EXPECT_EQ(popup->generalTotalCount, 2);
    EXPECT_EQ(popup->generalOnTaskCount, 1);
    EXPECT_EQ(popup->child<engine::ui::Button>("btnBattle")->getTitleText(),
              TT(korvane::txt::generals::Decompose4).text());
    popup->removeFromParent();
    tap(*school->child("btnDecompose"));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::generals::OpenGeneralCardDecompose).text());
}

}  // namespace

namespace {

using korvane::generals::GeneralRecruitLayer;

// The school's screen guide acts on the open screens by name.
TEST_F(MilitarySchoolLayerTest, TheGuideTapsTheFirstRowAndRecruitsWithDiamonds) {
    card(100001, 1);
    card(500001, 2);
    open();
    korvane::GuideConfig::runAction("MilitarySchoolLayer_TouchFirstItem");
    auto popup = cardPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->staticId(), 500001);
    korvane::GuideConfig::runAction("MilitarySchool_ShutGeneralPropertyLayer");
    EXPECT_EQ(cardPopup(), nullptr);

    korvane::GuideConfig::runAction("MilitarySchoolLayer_OpenRecruit");
    auto recruit = std::dynamic_pointer_cast<GeneralRecruitLayer>(LayerManager::live("GeneralRecruitLayer"));
    ASSERT_NE(recruit, nullptr);
    advance(0.1f);
    korvane::GuideConfig::runAction("MilitarySchoolLayer_SelectPayWay");
    EXPECT_EQ(recruit->payType(), 2);
    korvane::GuideConfig::runAction("MilitarySchoolLayer_TouchRecruit");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sentValues(0), (std::vector<int>{2, 1}));
    recruit->result()->setVisible(true);
    korvane::GuideConfig::runAction("MilitarySchoolLayer_RemoveRecruitResult");
    EXPECT_FALSE(recruit->result()->isVisible());
}

}  // namespace
