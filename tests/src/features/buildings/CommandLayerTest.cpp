// The command centre through the screen registry on the shipped layout and sample tables: its secretaries'
// rows, slots by level, the general chooser's filter and the assign and removal requests, the bonus line,
// and the secretary level-up popup's costs and refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/buildings/CommandLayer.h"
#include "src/features/buildings/UpSecretaryLayer.h"
#include "src/ui/LayerManager.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ChooserStandIn.h"
#include "tests/src/features/buildings/BuildingsFixture.h"

namespace {

using korvane::CommandLayer;
using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
using Slot = CommandLayer::SlotState;
using Ints = std::vector<int>;

class CommandLayerTest : public buildingstest::BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        LayerManager::add<viewstest::ChooserStandIn>("MilitarySchoolLayer", "StandInScreen.csb");
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_ironres(50000);
        c->set_oilres(50000);
        c->set_copperres(50000);
        c->set_gold1(500);
        c->set_buildingworkercount(2);
        auto* b = c->mutable_buildings()->add_buildings();
        b->set_id(6);
        b->set_instid(6);
        b->set_level(10);
        b->set_positionid(1);
        Player::instance().charInfo = c;
        Player::instance().buildingInstIdToType[6] = 6;
        card(2, 300002);  // quality 3: resource addition 0.06
        card(4, 500004);  // quality 5: 0.1
        secretary(1, 1, {{0, 2}});
    }

    static void card(int instId, int staticId) {
        auto* g = Player::instance().charInfo->mutable_generalcards()->add_generalcards();
        g->set_instid(instId);
        g->set_staticid(staticId);
    }
    static korvane::proto::SecretaryProto* secretary(int id, int level,
                                                     std::vector<std::pair<int, int>> generals = {}) {
        auto* list = Player::instance().charInfo->mutable_secretaries();
        korvane::proto::SecretaryProto* s = nullptr;
        for (auto& one : *list->mutable_secretary())
            if (one.id() == id) s = &one;
        if (!s) s = list->add_secretary();
        s->set_id(id);
        s->set_level(level);
        s->clear_generals();
        for (const auto& [slot, cardId] : generals) {
            auto* g = s->add_generals();
            g->set_id(slot);
            g->set_value(cardId);
        }
        return s;
    }
    static void item(int id, int num) {
        auto* i = Player::instance().charInfo->mutable_items()->add_items();
        i->set_id(id);
        i->set_num(num);
    }

    std::shared_ptr<CommandLayer> open() {
        page = std::dynamic_pointer_cast<CommandLayer>(
            LayerManager::createLayer("CommandLayer", nullptr,
                                      engine::Value::record({{"level", engine::Value(std::string("10"))},
                                                             {"instId", engine::Value(6)},
                                                             {"posId", engine::Value(1)},
                                                             {"id", engine::Value(6)}})));
        EXPECT_NE(page, nullptr);
        step(0);
        return page;
    }
    std::shared_ptr<CommandLayer> openSecretaries() {
        open();
        tap(*page->child("btnSec"));
        EXPECT_EQ(page->page(), 2);
        return page;
    }
    engine::NodePtr rowChild(int i, const std::string& name) const { return page->row(i)->getChildByName(name); }
    std::string rowText(int i, const std::string& name) const {
        return std::dynamic_pointer_cast<engine::ui::Text>(rowChild(i, name))->getString();
    }
    engine::NodePtr slotButton(int i, int index) const {
        return rowChild(i, "img_hero" + std::to_string(index + 1))->getChildByName("btn");
    }
    Ints sentValues(std::size_t k) const {
        korvane::proto::IntValuesProto v;
        EXPECT_TRUE(v.ParseFromString(sent.at(k).second));
        return Ints(v.values().begin(), v.values().end());
    }
    // A server message as the client takes it: the request's wait mask lifts, then the event.
    static void raise(int id, engine::ValueList values) {
        LayerManager::removeLoadingEx("ack");
        korvane::globalDispatcher().dispatchEvent(id, values);
    }
    static engine::Value message(const korvane::proto::SecretaryProto& s) {
        return engine::Value(engine::MessagePtr(std::make_shared<korvane::proto::SecretaryProto>(s)));
    }
    std::shared_ptr<CommandLayer> page;
};

TEST_F(CommandLayerTest, OpensOnItsUpgradePageAndTurnsToTheSecretaries) {
    open();
    EXPECT_TRUE(page->child("lay1")->isVisible());
    EXPECT_FALSE(page->child("lay2")->isVisible());
    EXPECT_EQ(page->currentLevel(), 10);
    EXPECT_EQ(page->child<engine::ui::Text>("labLevel")->getString(), "(Lv.10)");
    EXPECT_EQ(page->child<engine::ui::Button>("btnLevelUp")->getTitleText(), TT(korvane::txt::command::Upgrade).text());
    EXPECT_NE(page->getChildByName("btnHelp"), nullptr);
    tap(*page->child("btnSec"));
    EXPECT_FALSE(page->child("lay1")->isVisible());
    EXPECT_TRUE(page->child("lay2")->isVisible());
    EXPECT_FALSE(page->child<engine::ui::Button>("btnSec")->isTouchEnabled());
    tap(*page->child("btnBuildInfo"));
    EXPECT_EQ(page->page(), 1);
    EXPECT_TRUE(page->child("lay1")->isVisible());
}

// At the top level the level-up's refusal shows on the scene view, not on the page, which may close under it;
// the gold upgrade's refusal stays on the page.
TEST_F(CommandLayerTest, TheTopLevelRefusalShowsOnTheSceneView) {
    Player::instance().findBuildingWithInstId(6)->set_level(40);
    page = std::dynamic_pointer_cast<CommandLayer>(LayerManager::createLayer(
        "CommandLayer", nullptr, engine::Value::record({{"level", 40}, {"instId", 6}, {"posId", 1}, {"id", 6}})));
    ASSERT_NE(page, nullptr);
    step(0);
    EXPECT_EQ(page->child<engine::ui::Text>("labNeedLv"), nullptr);  // no command-centre row here
    tap(*page->child("btnLevelUp"));
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::common::BuildingHighestLevel).text());
    EXPECT_EQ(page->getChildByName("Notice"), nullptr);
    tap(*page->child("btnUpgradeUseGold"));
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::command::BuildingHighestLevel).text());
    EXPECT_NE(page->getChildByName("Notice"), nullptr);
    EXPECT_TRUE(sent.empty());
}

// Rows by record; slots open when their opening level is at most the secretary's level.
TEST_F(CommandLayerTest, RowsAndSlotsFollowTheSecretariesAndTheirLevels) {
    secretary(3, 10);  // slot 2 opens at level 10
    openSecretaries();
    EXPECT_EQ(rowText(1, "lv"), TT(korvane::txt::command::Lv).text() + "1");
    EXPECT_TRUE(rowChild(1, "btnUp")->isVisible());
    EXPECT_EQ(page->slot(1, 0).kind, Slot::Filled);
    EXPECT_EQ(page->slot(1, 0).card, 2);
    EXPECT_EQ(page->slot(1, 1).kind, Slot::Locked);
    EXPECT_EQ(page->slot(3, 0).kind, Slot::Empty);
    EXPECT_EQ(page->slot(3, 1).kind, Slot::Empty);
    EXPECT_EQ(page->slot(3, 2).kind, Slot::Locked);

    // Secretary 2 has no record: not available, no upgrade button, its row's notice names its level.
    EXPECT_FALSE(page->record(2));
    EXPECT_EQ(rowText(2, "lv"), TT(korvane::txt::command::Lv).text() + "0");
    EXPECT_EQ(rowText(2, "lab_secInfo"), TT(korvane::txt::command::NotAvailableYet).text());
    EXPECT_FALSE(rowChild(2, "btnUp")->isVisible());
    tap(*page->row(2));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::command::AvailableCommandCentreLevel).text() + "10" +
                                TT(korvane::txt::command::Dot).text());
    tap(*slotButton(1, 1));
    EXPECT_EQ(lastNotice(), korvane::TF(korvane::txt::command::SlotOpensSecretaryLevel, {std::int64_t{10}}).text());
    EXPECT_TRUE(sent.empty());
}

// The bonus line in shortest form: 0.06 and 0.06 + 0.1 give "6" and "16", never "6.000000000000001".
TEST_F(CommandLayerTest, GeneralsBonusLineInShortestForm) {
    secretary(3, 10, {{0, 2}, {1, 4}});
    openSecretaries();
    EXPECT_EQ(rowText(1, "lab_heroInfo"), korvane::TF(korvane::txt::command::GeneralsYield,
                                                      {TT(korvane::txt::things::IronMine).text(), std::string("6")})
                                              .text());
    EXPECT_EQ(rowText(3, "lab_heroInfo"), korvane::TF(korvane::txt::command::GeneralsYield,
                                                      {TT(korvane::txt::things::CopperMine).text(), std::string("16")})
                                              .text());
    EXPECT_EQ(rowText(4, "lab_heroInfo"), TT(korvane::txt::command::NoGeneralAssigned).text());
}

// An open empty slot opens the chooser filtered by the secretary's resource type; the pick sends
// [1, secretary, slot, card], a filled slot's tap sends [2, ...] at once, and the change closes the chooser.
TEST_F(CommandLayerTest, AssignThroughTheChooserAndRemoveWithoutAConfirm) {
    secretary(2, 10);  // oil: secretary type 3
    openSecretaries();
    tap(*slotButton(2, 1));
    auto chooser = std::dynamic_pointer_cast<viewstest::ChooserStandIn>(LayerManager::live("MilitarySchoolLayer"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->choosing);
    EXPECT_EQ(chooser->args()["resourceType"].asInt(), 3);
    chooser->choose(engine::Value());  // no free card
    EXPECT_TRUE(sent.empty());
    chooser->choose(engine::Value(4));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, svr::C2S_SECRETARY_GENERAL_OPERATE);
    EXPECT_EQ(sentValues(0), (Ints{1, 2, 1, 4}));

    raise(svr::S2C_SECRETARY_GENERAL_CHANGED, {message(*secretary(2, 10, {{1, 4}}))});
    EXPECT_EQ(LayerManager::live("MilitarySchoolLayer"), nullptr);
    EXPECT_EQ(page->slot(2, 1).kind, Slot::Filled);

    tap(*slotButton(1, 0));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sentValues(1), (Ints{2, 1, 0, 2}));
    EXPECT_EQ(page->getChildByName("Popup11"), nullptr);
}

// A secretary that becomes available while the page is open shows at once.
TEST_F(CommandLayerTest, ANewSecretaryShowsAtOnce) {
    openSecretaries();
    EXPECT_FALSE(page->record(4));
    raise(svr::S2C_SECRETARY_UPGRADED, {engine::Value(true), message(*secretary(4, 1))});
    ASSERT_TRUE(page->record(4));
    EXPECT_TRUE(rowChild(4, "btnUp")->isVisible());
}

class UpSecretaryTest : public CommandLayerTest {
protected:
    std::shared_ptr<korvane::UpSecretaryLayer> popupFor(int id) {
        openSecretaries();
        tap(*rowChild(id, "btnUp"));
        auto p = std::dynamic_pointer_cast<korvane::UpSecretaryLayer>(LayerManager::getModal("UpSceretaryLayer"));
        EXPECT_NE(p, nullptr);
        return p;
    }
    std::string text(const korvane::UpSecretaryLayer& p, const std::string& name) const {
        return p.child<engine::ui::Text>(name)->getString();
    }
};

TEST_F(UpSecretaryTest, TopLevelShowsOneHundredAndNoButton) {
    secretary(2, 100);
    auto p = popupFor(2);
    EXPECT_EQ(text(*p, "lablvnum1"), "100");
    EXPECT_EQ(text(*p, "lablvnum2"), "100");
    EXPECT_EQ(text(*p, "labinfo2"), TT(korvane::txt::command::SecretaryHighestLevel).text());
    EXPECT_FALSE(p->child("btnLevelUp")->isVisible());
    EXPECT_TRUE(p->child("imgGirl2")->isVisible());
    EXPECT_FALSE(p->child("imgGirl1")->isVisible());
}

// Every step costs gears: level 1 needs one, sent once the bag holds it; level 5 needs one too, and without
// it 9891 and nothing sent.
TEST_F(UpSecretaryTest, CostsAgainstTheBag) {
    auto p = popupFor(1);
    EXPECT_EQ(p->child("needBox")->getChildren().size(), 1u);
    tap(*p->child("btnLevelUp"));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(lastNotice(), TT(korvane::txt::command::NotEnoughItemsLevel).text());
    item(9501, 1);
    p->needUpRes();
    tap(*p->child("btnLevelUp"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, svr::C2S_UPGRADE_SECRETARY);
    EXPECT_EQ(sentValues(0), (Ints{1}));

    // Secretary 4's level-up while secretary 1's popup is open changes neither its level nor its page.
    raise(svr::S2C_SECRETARY_UPGRADED, {engine::Value(false), message(*secretary(4, 5))});
    EXPECT_EQ(p->level(), 1);
    raise(svr::S2C_SECRETARY_UPGRADED, {engine::Value(false), message(*secretary(1, 5))});
    EXPECT_EQ(p->level(), 5);
    EXPECT_EQ(p->child("needBox")->getChildren().size(), 1u);
    Player::instance().charInfo->mutable_items()->clear_items();  // the gear went into level 1
    p->needUpRes();
    EXPECT_FALSE(p->canUpgrade());
    tap(*p->child("btnLevelUp"));
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::command::NotEnoughItemsLevel).text());
    item(9501, 1);
    p->needUpRes();
    EXPECT_TRUE(p->canUpgrade());
}

}  // namespace
