// The four report views on their shipped layouts: the battle report's sections, grid, first strike, bar and
// operations; the spy report's base and mine boards; the ladder report's sides, cells, sharing and its delete
// that waits for the server; the common report's words by castle and subtype.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/Layout.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/features/mail/CommonReportLayer.h"
#include "src/features/mail/MailInfoHelper.h"
#include "src/features/mail/MailPVPBattleReportLayer.h"
#include "src/features/mail/MailReportLayer.h"
#include "src/features/mail/MailSpyReportLayer.h"
#include "src/ui/ShareTo.h"
#include "src/ui/widgets/ReportViews.h"
#include "src/ui/widgets/TroopsView.h"
#include "tests/src/features/mail/MailFixture.h"

namespace {

using korvane::LayerManager;
using korvane::TF;
using korvane::TT;
using korvane::proto::MailProto;
namespace RV = korvane::ReportViews;

// Appends one lost unit: a tank id and how many of it were lost. The id may lack a row in the
// tables, as 424242 does in the ladder test.
void loseReportViews(google::protobuf::RepeatedPtrField<korvane::proto::TroopUnitProto>* list, int tank, int count) {
    auto* u = list->Add();
    u->mutable_tankinfo()->set_id(tank);
    u->mutable_tankinfo()->set_count(count);
}

// A battle with Steel as attacker and Kestrel as defender. Param3 is the level of each side, 30
// and 18. Param1 and param2 are current and total prosperity, except on a type-3 report, where the
// defender's 12 and 1 are read as mine level and kind. The names do not change with the type, so
// in types 6 and 7 Steel is still the side that attacked. The result is left unset and reads as 0.
std::shared_ptr<MailProto> battleMailReportViews(int type, std::int64_t id = 71) {
    auto m = std::make_shared<MailProto>();
    m->set_mailid(id);
    m->set_type(type);
    auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
    r->set_attackername("Steel");
    r->set_defendername("Kestrel");
    r->set_attackermapx(290);
    r->set_attackermapy(340);
    r->set_mapx(305);
    r->set_mapy(330);
    r->set_attackerparam1(900);
    r->set_attackerparam2(1000);
    r->set_attackerparam3(30);
    r->set_defenderparam1(12);
    r->set_defenderparam2(1);
    r->set_defenderparam3(18);
    r->set_location("Northern Plain");
    // Asking for the mutable field marks it as present although nothing is in it; the replay
    // button depends on that presence.
    r->mutable_battleresult();
    return m;
}

// A node that is missing or is no text gives a marker instead of an empty string, so it cannot
// pass for an empty label.
std::string textOfReportViews(const engine::NodePtr& node) {
    auto t = std::dynamic_pointer_cast<engine::ui::Text>(node);
    return t ? t->getString() : std::string("<no label>");
}

// A missing node, or one that is no widget, counts as not enabled.
bool enabledReportViews(const engine::NodePtr& node) {
    auto w = std::dynamic_pointer_cast<engine::ui::Widget>(node);
    return w && w->isEnabled();
}

class ReportViewsTest : public mailtest::MailTest {
protected:
    // The mail listed in the report box with its detail cached, as the mailbox leaves it.
    void store(const MailProto& m) {
        // Types 10 and 11 are ladder reports and belong to box 4; other types go to box 2. The
        // brief is listed before its detail arrives, as when a mail is opened from the list.
        feedList(m.type() == 10 || m.type() == 11 ? 4 : 2, {brief(m.mailid(), m.type(), 1)});
        feed(svr::S2C_MAIL_INFO, m);
    }
    // Creates the screen through the registry and returns null when it is not a T. Nothing is
    // stored here, so a battle report opened this way without store() waits for its detail.
    template <class T>
    std::shared_ptr<T> open(const std::string& screen, const std::shared_ptr<MailProto>& m) {
        auto view = LayerManager::createLayer(screen, nullptr, engine::Value(engine::MessagePtr(m)));
        step(0.5f);
        return std::dynamic_pointer_cast<T>(view);
    }
    // Stores the mail first, so that the battle report finds its detail at once instead of waiting
    // for it.
    std::shared_ptr<korvane::MailReportLayer> battle(const std::shared_ptr<MailProto>& m) {
        store(*m);
        return open<korvane::MailReportLayer>("MailReportLayer", m);
    }
    // Looks at direct children and keeps their order, which the grid tests take as the order of
    // the cells.
    static std::vector<engine::NodePtr> named(const engine::NodePtr& parent, const std::string& name) {
        std::vector<engine::NodePtr> out;
        for (const auto& c : parent->getChildren())
            if (c->getName() == name) out.push_back(c);
        return out;
    }
    // A null parent gives null back, so that calls can be nested to reach a label in a row of a
    // section.
    static engine::NodePtr under(const engine::NodePtr& parent, const std::string& name) {
        return parent ? parent->findChildByName(name) : nullptr;
    }
};

TEST_F(ReportViewsTest, ABattleWithoutABattleResultCannotBeReplayed) {
    for (bool fought : {false, true}) {
        SCOPED_TRACE(fought);
        auto m = battleMailReportViews(4);
        // Clearing the field takes away the presence that the helper had set. The report must then
        // grey the replay and show both explanations; with an empty result present it must do the
        // opposite.
        if (!fought) m->mutable_content()->mutable_report()->mutable_mapbattlereport()->clear_battleresult();
        auto v = battle(m);
        ASSERT_TRUE(v);
        EXPECT_EQ(enabledReportViews(v->child("btnReview")), fought);
        EXPECT_EQ(v->child("labVicNoBat")->isVisible(), !fought);
        EXPECT_EQ(v->child("labDefNull")->isVisible(), !fought);
        EXPECT_EQ(textOfReportViews(v->child("labVicNoBat")), TT(korvane::txt::reports::NoBattleFought).text());
        EXPECT_EQ(textOfReportViews(v->child("labDefNull")), TT(korvane::txt::reports::NoDefendingTroop).text());
        LayerManager::removeLayer("MailReportLayer");
    }
}

TEST_F(ReportViewsTest, LostUnitsFillRowsOfTwo) {
    // Number of lost units and the height expected for their grid. A row is 120 high and holds two
    // cells, so 5 units need three rows and 360; with no losses a band of 50 takes the grid's
    // place.
    struct Case {
        int units;
        float grid;
    };
    for (const Case c : {Case{0, 50}, Case{1, 120}, Case{2, 120}, Case{5, 360}}) {
        SCOPED_TRACE(c.units);
        auto m = battleMailReportViews(4);
        auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
        // Tank ids run from 101 to 104 and begin again, while the count is 10 + k. The fifth unit
        // is tank 101 with 14 lost, the number looked for at the end.
        for (int k = 0; k < c.units; ++k) loseReportViews(r->mutable_attackerlostunits(), 101 + k % 4, 10 + k);
        auto v = battle(m);
        // The section is a strip of 50, then for each side a row of 80 and its grid. Without
        // losses on either side that makes 50 + 80 + 50 + 80 + 50 = 310, and with five attacker
        // units 620.
        auto sec = v->child("layLostUnits");
        // The defender lost nothing: its band of 50.
        EXPECT_FLOAT_EQ(sec->getContentSize().height, 50 + 80 + c.grid + 80 + 50);
        const auto cells = named(sec, "lossCell");
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.units));
        // y grows upwards and a cell is placed by its lower edge, so the first row stands one row
        // height under the top of the grid. With five units the grid starts at 620 - 130 = 490 and
        // the last cell lies at 490 - 3 * 120 = 130, just above the defender's 80 and 50.
        const float gridTop = sec->getContentSize().height - 50 - 80;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            EXPECT_FLOAT_EQ(cells[k]->getPosition().x, k % 2 == 0 ? 0 : 300) << k;
            EXPECT_FLOAT_EQ(cells[k]->getPosition().y, gridTop - static_cast<float>(k / 2 + 1) * 120) << k;
        }
        if (c.units == 5) {
            // The label is the last child of the cell, and count and word are joined in it without
            // a space.
            auto label = std::dynamic_pointer_cast<engine::ui::Text>(cells[4]->getChildren().back());
            ASSERT_TRUE(label);
            EXPECT_NE(label->getString().find("14" + TT(korvane::txt::reports::Lost).text()), std::string::npos);
        }
        LayerManager::removeLayer("MailReportLayer");
    }
}

TEST_F(ReportViewsTest, TheFirstStrikeMarkGoesToTheAttackerOnATie) {
    // FirstAttack of the sample generals: 100001 11, 200001 21, 500001 and 500003 51.
    struct Case {
        int attacker, defender;  // 0: no general
        bool attackerFirst;
    };
    // Equal values go to the attacker, and so does a battle with no general on either side. A
    // single general wins the mark for its own side, even the weakest one: 11 against none goes to
    // the defender.
    for (const Case c : {Case{0, 0, true}, Case{500001, 500003, true}, Case{200001, 0, true},
                         Case{100001, 200001, false}, Case{0, 100001, false}}) {
        SCOPED_TRACE(std::to_string(c.attacker) + " against " + std::to_string(c.defender));
        auto m = battleMailReportViews(4);
        auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
        // For 0 no card is set, so the report has no general at all rather than one with id 0.
        if (c.attacker) r->mutable_attackergeneralcard()->set_staticid(c.attacker);
        if (c.defender) r->mutable_defendergeneralcard()->set_staticid(c.defender);
        auto v = battle(m);
        auto lost = v->child("layLostUnits");
        // Both rows contain the mark, and exactly one of the two may be visible.
        EXPECT_EQ(under(under(lost, "layAtkRow"), "labFirstHandFlag")->isVisible(), c.attackerFirst);
        EXPECT_EQ(under(under(lost, "layDefRow"), "labFirstHandFlag")->isVisible(), !c.attackerFirst);
        EXPECT_EQ(textOfReportViews(under(under(lost, "layAtkRow"), "labGeneral")),
                  TT(korvane::txt::generals::General).text() + ":" +
                      (c.attacker ? *RV::rowText("GeneralConfig", c.attacker, "name")
                                  : TT(korvane::txt::legioninfo::NoneText).text()));
        LayerManager::removeLayer("MailReportLayer");

        // The ladder report must follow the same rule, with the attacker's mark in lay2 and the
        // defender's in lay4. Its mail is not stored first, because this screen fills from the
        // mail it is given.
        auto pvp = std::make_shared<MailProto>();
        pvp->set_mailid(72);
        pvp->set_type(10);
        auto* p = pvp->mutable_content()->mutable_report()->mutable_pvpbattlereport();
        p->set_isattacking(true);
        if (c.attacker) p->mutable_attackergeneralcard()->set_staticid(c.attacker);
        if (c.defender) p->mutable_defendergeneralcard()->set_staticid(c.defender);
        auto l = open<korvane::MailPVPBattleReportLayer>("MailPVPBattleReportLayer", pvp);
        ASSERT_TRUE(l);
        auto lay = l->child("layLostUnits");
        EXPECT_EQ(under(under(lay, "lay2"), "labFirstHand")->isVisible(), c.attackerFirst);
        EXPECT_EQ(under(under(lay, "lay4"), "labFirstHand")->isVisible(), !c.attackerFirst);
        if (!c.defender) {
            EXPECT_EQ(textOfReportViews(under(lay, "labGeneral")), TT(korvane::txt::generals::NoneText).text());
        }
        LayerManager::removeLayer("MailPVPBattleReportLayer");
    }
}

TEST_F(ReportViewsTest, VipAndLegionLabelsFollowTheName) {
    auto m = battleMailReportViews(4);
    auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
    // One side has a legion but VIP 0, the other VIP 3 but no legion, so each label is seen once
    // shown and once hidden.
    r->set_attackerguildname("Iron Wolves");
    r->set_defendervip(3);
    auto v = battle(m);
    auto atk = under(v->child("layLostUnits"), "layAtkRow");
    auto def = under(v->child("layLostUnits"), "layDefRow");
    EXPECT_FALSE(under(atk, "labVip")->isVisible());
    ASSERT_TRUE(under(atk, "labGuild")->isVisible());
    // VIP 0: the legion label stands right after the name.
    const auto name = under(atk, "labName");
    // The right edge of the name depends on its anchor: x plus the part of the width that lies
    // right of the anchor. The legion label starts 2 past it, with no gap left for the hidden VIP
    // label.
    EXPECT_NEAR(under(atk, "labGuild")->getPosition().x,
                name->getPosition().x + name->getContentSize().width * (1 - name->getAnchorPoint().x) + 2, 0.5);
    EXPECT_EQ(textOfReportViews(under(def, "labVip")), "Vip3");
    EXPECT_FALSE(under(def, "labGuild")->isVisible());
}

TEST_F(ReportViewsTest, MinePicturesByLevel) {
    // Kinds 1 to 5 have pictures, 0 and 6 have none. The digit in the file name follows the level:
    // 0 up to level 20, 1 from 21 to 40, 2 from 41 on. The cases sit on both sides of each border.
    struct Case {
        std::int64_t type, level;
        std::optional<std::string> picture;
    };
    for (const Case& c : {Case{1, 1, "worldIron0.png"}, Case{1, 20, "worldIron0.png"}, Case{2, 21, "worldLead1.png"},
                          Case{3, 41, "worldOil2.png"}, Case{4, 90, "worldTitanium2.png"},
                          Case{5, 40, "worldCrys1.png"}, Case{0, 5, std::nullopt}, Case{6, 5, std::nullopt}}) {
        EXPECT_EQ(RV::minePicture(c.type, c.level), c.picture) << c.type << " " << c.level;
    }
    // A type-3 report: the defender's picture is the mine, its prosperity hidden, compose greyed.
    auto m = battleMailReportViews(3);
    // Level 25 falls in the second band, hence worldIron1.png; the kind is still the 1 set by the
    // helper.
    m->mutable_content()->mutable_report()->mutable_mapbattlereport()->set_defenderparam1(25);
    auto v = battle(m);
    auto def = under(v->child("layBoomInfo"), "layDef");
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Button>(under(def, "btnDeferCity"))->getNormalImage(),
              "worldIron1.png");
    EXPECT_FALSE(under(def, "labBoom")->isVisible());
    EXPECT_FALSE(enabledReportViews(v->child("btnCompose")));
    EXPECT_EQ(textOfReportViews(under(under(v->child("layLostUnits"), "layDefRow"), "labName")),
              "Kestrel" + TT(korvane::txt::production::LevelSuffix).text() + TT(korvane::txt::things::IronMine).text());
    // For a mine the share text gives level and kind and leaves out the name of the defender.
    EXPECT_EQ(v->shareText(), TT(korvane::txt::mail::AttackOn).text() + " 25" +
                                  TT(korvane::txt::production::LevelSuffix).text() +
                                  TT(korvane::txt::things::IronMine).text());
}

TEST_F(ReportViewsTest, ProsperityBarPicturesAndFill) {
    // The fraction is current over total, held at 1 when current is larger, as with 150 of 100. A
    // total of 0 gives an empty red bar instead of a division by zero. Red covers 10 percent and
    // less, 25 percent is yellow, and at 31 percent no picture is named.
    struct Case {
        double current, total;
        float fraction;
        std::optional<std::string> image;
    };
    for (const Case& c : {Case{25, 100, 0.25f, "t_TankBloodY.png"}, Case{5, 100, 0.05f, "t_TankBloodR.png"},
                          Case{150, 100, 1, std::nullopt}, Case{31, 100, 0.31f, std::nullopt},
                          Case{10, 100, 0.1f, "t_TankBloodR.png"}, Case{3, 0, 0, "t_TankBloodR.png"}}) {
        SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.total));
        const auto bar = RV::prosperityBar(c.current, c.total);
        EXPECT_FLOAT_EQ(bar.fraction, c.fraction);
        EXPECT_EQ(bar.image, c.image);
    }
    auto m = battleMailReportViews(4);
    auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
    // 5 of 100 is in the red range. The bar widget counts in percent, so the fraction 0.05 has to
    // arrive there as 5.
    r->set_defenderparam1(5);
    r->set_defenderparam2(100);
    r->set_result(0);
    // The change already carries its sign and is written as -20; the attacker's change is unset
    // and becomes +0.
    r->set_defenderprosperitychange(-20);
    auto v = battle(m);
    auto def = under(v->child("layBoomInfo"), "layDef");
    auto fill = std::dynamic_pointer_cast<engine::ui::LoadingBar>(under(def, "barBoom"));
    EXPECT_FLOAT_EQ(fill->getPercent(), 5);
    EXPECT_EQ(fill->getImage(), "t_TankBloodR.png");
    // Current and total are two labels, the second with the slash in front; joined they read
    // 5/100.
    EXPECT_EQ(textOfReportViews(under(def, "labBoom")) + textOfReportViews(under(def, "labBoomTotal")), "5/100");
    // The attacker won: its change is a gain, the defender's a loss.
    EXPECT_EQ(textOfReportViews(under(def, "labChange")), "-20");
    EXPECT_EQ(textOfReportViews(under(under(v->child("layBoomInfo"), "layAtk"), "labChange")), "+0");
}

// Every name in a loss or reward cell breaks only between words and stays inside its cell.
TEST_F(ReportViewsTest, CellNamesBreakBetweenWordsInsideTheirCell) {
    namespace RV = korvane::ReportViews;
    const std::vector<int> tanks{101, 102, 103, 104, 201, 203, 304, 404};
    const std::vector<int> items{9001, 9301};
    auto m = battleMailReportViews(4);
    auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
    for (int tank : tanks) loseReportViews(r->mutable_attackerlostunits(), tank, 14);
    // Experience and energy come before the items in the reward grid, so the item cells start at
    // index 2.
    r->mutable_reward()->set_experience(60);
    r->mutable_reward()->set_energy(5);
    for (int id : items) {
        auto* item = r->mutable_reward()->add_items();
        item->set_type(1);
        item->set_id(id);
        item->set_num(2);
    }
    auto v = battle(m);
    // A break between words drops the space, so lines joined by spaces give the text back.
    auto joined = [](std::string text) {
        // Line breaks become spaces in the shown and the expected text alike. A break inside a
        // word would leave a space that the expected text does not have, and the comparison would
        // fail.
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    auto check = [&](const engine::NodePtr& cell, const std::string& expected) {
        // The label is the second child in loss and reward cells alike; at() throws if a cell has
        // fewer children.
        auto label = std::dynamic_pointer_cast<engine::ui::Text>(cell->getChildren().at(1));
        ASSERT_TRUE(label);
        SCOPED_TRACE(label->getString());
        EXPECT_EQ(joined(label->getString()), joined(expected));
        // The label's x is taken as its left edge, so x plus width is where the text ends.
        EXPECT_LE(label->getPosition().x + label->getContentSize().width, cell->getContentSize().width);
    };
    const auto losses = named(v->child("layLostUnits"), "lossCell");
    ASSERT_EQ(losses.size(), tanks.size());
    for (std::size_t k = 0; k < tanks.size(); ++k)
        check(losses[k], RV::rowText("TankPropertyConfig", tanks[k], "name").value_or("?") + " 14" +
                             TT(korvane::txt::reports::Lost).text());
    const auto rewards = named(v->child("layReward"), "rewardCell");
    ASSERT_EQ(rewards.size(), 2 + items.size());
    check(rewards[0], TT(korvane::txt::things::Experience).text());
    check(rewards[1], TT(korvane::txt::things::Energy).text());
    for (std::size_t k = 0; k < items.size(); ++k)
        check(rewards[2 + k], RV::rowText("ItemConfig", items[k], "name").value_or("?"));
}

TEST_F(ReportViewsTest, RewardsAndResources) {
    auto m = battleMailReportViews(4);
    auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
    // labIron shows the 1500 on its own, while labResouce shows the sum of the resources, 1500 +
    // 20 = 1520.
    r->set_iron(1500);
    r->set_diamond(20);
    r->mutable_reward()->set_gold(40);
    // 424242 has no row in the item table. Gold and the two known items leave three cells, which
    // take two rows of 120 under a heading of 60.
    for (int id : {9001, 9301, 424242}) {
        auto* item = r->mutable_reward()->add_items();
        item->set_type(1);
        item->set_id(id);
        item->set_num(2);
    }
    auto v = battle(m);
    EXPECT_EQ(textOfReportViews(v->child("labIron")), korvane::UtilTools::resFormat(1500.0));
    EXPECT_EQ(textOfReportViews(v->child("labResouce")), korvane::UtilTools::resFormat(1520.0));
    // Gold and two known items; the item without a row has no cell.
    auto sec = v->child("layReward");
    ASSERT_TRUE(sec);
    EXPECT_EQ(named(sec, "rewardCell").size(), 3u);
    EXPECT_FLOAT_EQ(sec->getContentSize().height, 60 + 240);
    LayerManager::removeLayer("MailReportLayer");

    // Without a reward the section is not built at all. The new id 73 keeps this mail apart from
    // mail 71, whose detail with a reward was stored above.
    auto bare = battle(battleMailReportViews(4, 73));
    EXPECT_EQ(bare->child("layReward"), nullptr);
}

TEST_F(ReportViewsTest, AReportFromChatDisablesItsOperations) {
    auto m = battleMailReportViews(7);
    // Type 7 with result 1 is a lost defence, the case in which the help button is visible until
    // the operations are disabled.
    m->mutable_content()->mutable_report()->mutable_mapbattlereport()->set_result(1);
    auto v = battle(m);
    EXPECT_TRUE(v->child("btnHelp")->isVisible());  // a lost defence asks the legion for help
    v->setOperateButtonsDisable();
    for (const char* b : {"btnDelete", "btnShare", "btnCompose", "btnBeat"}) {
        EXPECT_FALSE(enabledReportViews(v->child(b))) << b;
        // The icon is a widget of its own inside the button, so it has to be dimmed separately.
        auto icon = std::dynamic_pointer_cast<engine::ui::Widget>(v->child(b)->getChildByName("icon"));
        EXPECT_FALSE(icon->isBright()) << b;
    }
    EXPECT_FALSE(v->child("btnHelp")->isVisible());
    // Disabling stops at the operations on the report: replay, close and the buttons for the two
    // sides stay enabled.
    for (const char* b : {"btnReview", "btnClose", "btnAtkerCity", "btnAtkAtker", "btnDeferCity", "btnAtkDefer"})
        EXPECT_TRUE(enabledReportViews(v->child(b))) << b;
    // A tap on the greyed button must not reach its handler, so no removal request may be
    // recorded.
    tap(*v->child("btnDelete"));
    EXPECT_TRUE(bodies(svr::C2S_MAIL_REMOVE).empty());
    LayerManager::removeLayer("MailReportLayer");

    auto spyMail = std::make_shared<MailProto>();
    spyMail->set_mailid(74);
    // Node type 100 is a base, whose share button is enabled by default; the call below is what
    // greys it.
    spyMail->mutable_content()->mutable_report()->mutable_spyreport()->set_nodetype(100);
    auto spy = open<korvane::MailSpyReportLayer>("MailSpyReportLayer", spyMail);
    spy->setOperateButtonsDisable();
    for (const char* b : {"btnDel", "btnShare", "btnCompose", "btnAtk"})
        EXPECT_FALSE(enabledReportViews(spy->child(b))) << b;
    EXPECT_TRUE(enabledReportViews(spy->child("btnClose")));
    LayerManager::removeLayer("MailSpyReportLayer");

    auto pvp = std::make_shared<MailProto>();
    pvp->set_mailid(75);
    pvp->set_type(11);
    auto ladder = open<korvane::MailPVPBattleReportLayer>("MailPVPBattleReportLayer", pvp);
    ladder->setOperateButtonsDisable();
    for (const char* b : {"btnDel", "btnShare"}) {
        EXPECT_FALSE(enabledReportViews(ladder->child(b))) << b;
        EXPECT_TRUE(ladder->child(b)->isVisible()) << b;
    }
    EXPECT_TRUE(enabledReportViews(ladder->child("btnPlay")));
    // setOperateButtonsDisable keeps the two buttons in view but greyed, while
    // setOperateEnable(false) hides them.
    ladder->setOperateEnable(false);
    EXPECT_FALSE(ladder->child("btnDel")->isVisible());
    EXPECT_FALSE(ladder->child("btnShare")->isVisible());
}

TEST_F(ReportViewsTest, AnotherPlayersReportFillsFromTheEventThatBroughtIt) {
    // Mail 8801 is not listed and the screen is opened without store(). Although it has the mail
    // as its argument, it stays empty and waits until the shared-report message brings the detail.
    auto m = battleMailReportViews(4, 8801);
    auto v = open<korvane::MailReportLayer>("MailReportLayer", m);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->waiting());
    EXPECT_FALSE(v->info());
    feed(svr::S2C_SHARED_MAIL_REPORT_INFO, *m);
    EXPECT_FALSE(v->waiting());
    ASSERT_TRUE(v->info());
    // For an attack on a base the target is the defender, with the place of the battle behind the
    // name.
    EXPECT_EQ(textOfReportViews(v->child("labTarget")), "Kestrel(305,330)");
}

TEST_F(ReportViewsTest, SpyReportsOfBasesAndMines) {
    // Node type 100 makes a base report and 1 an iron mine. The parameters are left unset, so each
    // case adds what it needs: current prosperity, total and level for a base, the level alone for
    // a mine.
    auto spyMail = [](int nodeType) {
        auto m = std::make_shared<MailProto>();
        m->set_mailid(80);
        m->set_type(5);
        auto* s = m->mutable_content()->mutable_report()->mutable_spyreport();
        s->set_nodetype(nodeType);
        s->set_location("Kestrel");
        s->set_mapx(305);
        s->set_mapy(330);
        return m;
    };
    // A base without its parameters keeps the layout's picture and shows zeros.
    auto base = open<korvane::MailSpyReportLayer>("MailSpyReportLayer", spyMail(100));
    // The two labels are read together as 0/0.
    EXPECT_EQ(textOfReportViews(base->child("labInfo1")), "0");
    EXPECT_EQ(textOfReportViews(base->child("labInfo2")), "/0");
    EXPECT_EQ(base->child<engine::ui::ImageView>("imgTarget")->getImage(), "WorldPlayer02.png");
    EXPECT_EQ(textOfReportViews(base->child("labCoo")), "(305,330)");
    EXPECT_FALSE(base->child("resBoard1")->isVisible());
    EXPECT_TRUE(enabledReportViews(base->child("btnShare")));
    EXPECT_EQ(base->shareText(), TT(korvane::txt::mail::Scouting).text() + "KestrelLv.0");
    LayerManager::removeLayer("MailSpyReportLayer");

    auto m = spyMail(100);
    auto* s = m->mutable_content()->mutable_report()->mutable_spyreport();
    s->set_param1(30);
    s->set_param2(500);
    s->set_param3(45);
    base = open<korvane::MailSpyReportLayer>("MailSpyReportLayer", m);
    // The arguments are param3, param1 and param2 in that order: level 45 with 30 of 500.
    EXPECT_EQ(base->child<engine::ui::ImageView>("imgTarget")->getImage(),
              korvane::UtilTools::getWorldPlayerPicNameByLv(45, 30, 500));
    LayerManager::removeLayer("MailSpyReportLayer");

    // A mine of level 25 with units in slots 0 and 5 and one without a tank.
    m = spyMail(1);
    s = m->mutable_content()->mutable_report()->mutable_spyreport();
    s->set_param1(25);
    // Slots in the message count from 0, those of the troops view from 1. Slots 0 and 5 become 1
    // and 6; the unit in slot 2 has no tank info, so place 3 stays empty like the rest.
    for (int slot : {0, 5, 2}) {
        auto* u = s->add_units();
        u->set_slotid(slot);
        if (slot != 2) {
            u->mutable_tankinfo()->set_id(101);
            u->mutable_tankinfo()->set_count(9);
        }
    }
    auto mine = open<korvane::MailSpyReportLayer>("MailSpyReportLayer", m);
    EXPECT_EQ(textOfReportViews(mine->child("labPlace")),
              TF(korvane::txt::mail::Level2, {25, TT(korvane::txt::things::IronMine).text()}).text());
    // On a mine the first label gives the level, and the second, which holds the total for a base,
    // is hidden.
    EXPECT_EQ(textOfReportViews(mine->child("labInfo1")), "Lv.25");
    EXPECT_FALSE(mine->child("labInfo2")->isVisible());
    EXPECT_EQ(mine->child<engine::ui::ImageView>("imgTarget")->getImage(), "worldIron1.png");
    EXPECT_FALSE(mine->child("resBoard2")->isVisible());
    // Share and compose are greyed for a mine, while attack and delete remain.
    for (const char* b : {"btnShare", "btnCompose"}) EXPECT_FALSE(enabledReportViews(mine->child(b))) << b;
    for (const char* b : {"btnAtk", "btnDel"}) EXPECT_TRUE(enabledReportViews(mine->child(b))) << b;
    ASSERT_TRUE(mine->troops());
    for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(mine->troops()->isEmpty(slot), slot != 1 && slot != 6) << slot;
    tap(*mine->child("btnAtk"));
    EXPECT_TRUE(LayerManager::isShowing("ArmyLayer"));
}

TEST_F(ReportViewsTest, AMinesYieldComesFromItsRow) {
    // The key is the kind times 1000 plus the level: 1005 for kind 1 at level 5, 3007 for kind 3
    // at level 7. The optional is dereferenced directly, so these rows must exist in the sample
    // tables.
    const auto row = [](std::int64_t key, const char* f) { return *RV::rowNumber("MapResourceConfig", key, f); };
    const auto c = [](std::int64_t n) { return korvane::UtilTools::resFormat(static_cast<double>(n)); };
    struct Case {
        int type, level;
        std::optional<std::int64_t> collected;
        std::string text;
    };
    // The row's yield times 60 is the hourly figure. A missing collected amount is written as "0",
    // and in the last case, where no row is found, the collected 10 is still shown.
    const Case cases[] = {{1, 5, 3200,
                           TF(korvane::txt::reports::YieldHourHoldsUp,
                              {c(row(1005, "yield") * 60), c(row(1005, "yieLimit")), row(1005, "reqEnergy"), c(3200)})
                               .text()},
                          {3, 7, std::nullopt,
                           TF(korvane::txt::reports::YieldHourHoldsUp,
                              {c(row(3007, "yield") * 60), c(row(3007, "yieLimit")), row(3007, "reqEnergy"), "0"})
                               .text()},
                          // No row for the level: zeros where the row's values would stand.
                          {2, 999, 10, TF(korvane::txt::reports::YieldHourHoldsUp, {"0", "0", 0, c(10)}).text()}};
    for (const Case& k : cases) {
        korvane::proto::SpyReportProto s;
        s.set_nodetype(k.type);
        s.set_param1(k.level);
        // The field stays unset when the case has no amount, so it is absence that is tested and
        // not a stored 0.
        if (k.collected) s.set_rescollected(*k.collected);
        EXPECT_EQ(korvane::MailSpyReportLayer::mineYieldText(s), k.text) << k.type << " " << k.level;
    }
}

TEST_F(ReportViewsTest, LadderReportTextsCellsAndSharing) {
    auto m = std::make_shared<MailProto>();
    m->set_mailid(90);
    m->set_type(11);
    auto* r = m->mutable_content()->mutable_report()->mutable_pvpbattlereport();
    // The viewer is the defender here, so the target is the other side, Mira, and result 1 reads
    // as a failed defence.
    r->set_isattacking(false);
    r->set_attackername("Mira");
    r->set_defendername("Steel");
    r->set_attackerguildname("Iron Wolves");
    r->set_result(1);
    // 424242 has no row in the tank table and gets no cell, so the four lost units leave three.
    for (int tank : {101, 102, 424242, 103}) loseReportViews(r->mutable_defenderlostunits(), tank, 7);
    r->mutable_reward()->set_experience(30);
    r->mutable_reward()->set_silver(12);
    auto* item = r->mutable_reward()->add_items();
    item->set_type(1);
    item->set_id(1714);
    item->set_num(2);
    auto v = open<korvane::MailPVPBattleReportLayer>("MailPVPBattleReportLayer", m);
    ASSERT_TRUE(v);
    EXPECT_EQ(textOfReportViews(v->child("labDes")), TT(korvane::txt::reports::Attacked2).text());
    EXPECT_EQ(textOfReportViews(v->child("labTarget")), "Mira");
    // The sentence needs its tail when the player was attacked; for the player's own attack at the
    // end of the test it is hidden.
    EXPECT_TRUE(v->child("labDesTail")->isVisible());
    EXPECT_EQ(textOfReportViews(v->child("labResult")), TT(korvane::txt::mail::DefenceFailed).text());
    // The legion name follows in brackets; Steel has no legion and must not get empty ones.
    EXPECT_EQ(textOfReportViews(v->child("labAttacker")), "Mira(Iron Wolves)");
    EXPECT_EQ(textOfReportViews(v->child("labDefender")), "Steel");
    // The attacker lost nothing; the defender's three known tanks: two in the first row, one in the second.
    auto atkInfo = v->child("layAtkInfo"), defInfo = v->child("layDefInfo");
    EXPECT_FLOAT_EQ(atkInfo->getContentSize().height, 50);
    EXPECT_FALSE(v->child("layAtkUnitCell")->isVisible());
    EXPECT_FLOAT_EQ(defInfo->getContentSize().height, 240);
    // The first cell keeps the name from the layout and the further ones carry a number from 2 on.
    // Three cells make two rows of 120, hence the height of 240; since y grows upwards, the first
    // row lies at 120 and the second at 0.
    const auto c1 = under(defInfo, "layDefUnitCell"), c3 = under(defInfo, "layDefUnitCell3");
    ASSERT_TRUE(c1 && c3 && under(defInfo, "layDefUnitCell2"));
    EXPECT_EQ(under(defInfo, "layDefUnitCell4"), nullptr);
    EXPECT_EQ(c1->getPosition(), engine::Vec2(0, 120));
    EXPECT_EQ(under(defInfo, "layDefUnitCell2")->getPosition(), engine::Vec2(300, 120));
    EXPECT_EQ(c3->getPosition(), engine::Vec2(0, 0));
    // Experience, silver by its text, then the item.
    const auto cells = korvane::MailPVPBattleReportLayer::rewardCells(r->reward());
    // Silver has a cell here, unlike among the cards of an attachment mail.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].name, TT(korvane::txt::things::Experience).text());
    EXPECT_EQ(cells[1].name, TT(korvane::txt::reports::Silver).text());
    EXPECT_EQ(cells[2].name, *RV::rowText("ItemConfig", 1714, "name"));
    EXPECT_EQ(cells[2].frame, "gPurple.png");

    // Sharing: the defender's text; a confirmation for another mail is ignored.
    EXPECT_EQ(v->shareText(), TT(korvane::txt::reports::Arena).text() + TT(korvane::txt::mail::Alert).text() + "Mira" +
                                  TT(korvane::txt::mail::AttackOn).text());
    // Sharing with the legion needs a guild id other than 0; without one the popup stays open and
    // nothing is sent.
    korvane::Player::instance().charInfo->set_guildid(12);
    tap(*v->child("btnShare"));
    auto mask = LayerManager::getCurrentScene()->getChildByName("shareMask");
    ASSERT_TRUE(mask);
    // The popup is the last child of the mask, and the mask disappears once the share is sent.
    auto popup = std::dynamic_pointer_cast<korvane::ShareTo>(mask->getChildren().back());
    ASSERT_TRUE(popup);
    tap(*popup->child("btnGroup"));
    EXPECT_EQ(last<korvane::proto::LongValueProto>(svr::C2S_SHARE_MAIL_REPORT).value(), 90);
    EXPECT_EQ(LayerManager::getCurrentScene()->getChildByName("shareMask"), nullptr);
    feedLong(svr::S2C_MAIL_REPORT_SHARED, 91);
    EXPECT_FALSE(noticed(TT(korvane::txt::generals::Shared).text()));
    // The confirmation for 91 gave no notice and left the wait in place; the one for 90 ends it.
    EXPECT_EQ(v->awaitedShare(), 90);
    feedLong(svr::S2C_MAIL_REPORT_SHARED, 90);
    EXPECT_TRUE(noticed(TT(korvane::txt::generals::Shared).text()));
    EXPECT_FALSE(v->awaitedShare());

    korvane::proto::PVPBattleReportProto attack;
    attack.set_isattacking(true);
    attack.set_defendername("Kestrel");
    MailProto a;
    *a.mutable_content()->mutable_report()->mutable_pvpbattlereport() = attack;
    LayerManager::removeLayer("MailPVPBattleReportLayer");
    // The screen takes a shared pointer, so it gets a copy of the mail. Neither id nor type is
    // set, and isattacking decides the wording.
    auto av = open<korvane::MailPVPBattleReportLayer>("MailPVPBattleReportLayer", std::make_shared<MailProto>(a));
    EXPECT_EQ(av->shareText(),
              TT(korvane::txt::reports::Arena).text() + TT(korvane::txt::mail::AttackOn).text() + "Kestrel");
    EXPECT_FALSE(av->child("labDesTail")->isVisible());
}

TEST_F(ReportViewsTest, TheLadderDeleteWaitsTheOthersCloseAtOnce) {
    // waits tells whether the screen stays open after the delete tap until the server confirms.
    // The mail id is 60 plus the type, so no two cases share a record.
    struct Case {
        std::string screen, button;
        int type;
        bool waits;
    };
    for (const Case& c :
         {Case{"MailPVPBattleReportLayer", "btnDel", 10, true}, Case{"MailReportLayer", "btnDelete", 4, false},
          Case{"MailSpyReportLayer", "btnDel", 5, false}, Case{"CommonReportLayer", "btnDelete", 27, false}}) {
        SCOPED_TRACE(c.screen);
        sent.clear();
        auto m = battleMailReportViews(c.type, 60 + c.type);
        store(*m);
        auto view = LayerManager::createLayer(c.screen, nullptr, engine::Value(engine::MessagePtr(m)));
        step(0.5f);
        ASSERT_TRUE(view);
        tap(*view->child(c.button));
        EXPECT_EQ(last<korvane::proto::LongValueProto>(svr::C2S_MAIL_REMOVE).value(), m->mailid());
        EXPECT_EQ(LayerManager::isShowing(c.screen), c.waits);
        // The other screens are already closed at this point and have no reply to wait for.
        if (!c.waits) continue;
        feedLong(svr::S2C_MAIL_REMOVE, 1);  // another mail's removal
        EXPECT_TRUE(LayerManager::isShowing(c.screen));
        // The removal with the report's own id is what closes the ladder screen.
        feedLong(svr::S2C_MAIL_REMOVE, m->mailid());
        EXPECT_FALSE(LayerManager::isShowing(c.screen));
    }
}

TEST_F(ReportViewsTest, CommonReportWordsByCastleAndSubtype) {
    const auto castle3 = RV::rowText("castleConfig", 3, "castleName");
    struct Case {
        int type, subtype;
        std::int64_t castle;
        std::string description, text;
        bool resources;
    };
    // Type 22 names the castle from its table row, and type 23 without a castle gets an empty
    // name. For type 27 the subtype decides: 0 shows the description as it is, 3 reads it as item
    // id and count, so "9301,5" becomes the item's name and 5.
    const Case cases[] = {
        {22, 0, 3, "", TF(korvane::txt::reports::TroopCollectingTaxesCome, {*castle3}).text(), true},
        {23, 0, 0, "", TF(korvane::txt::reports::LegionLeaderSentTroop, {""}).text(), true},
        {27, 0, 0, "The war is over.", "The war is over.", false},
        {27, 3, 0, "9301,5",
         TF(korvane::txt::reports::CrossServerWarReward, {*RV::rowText("ItemConfig", 9301, "name"), "5"}).text(),
         false},
        // A malformed reward description, or one naming no item, is shown as it came.
        {27, 3, 0, "9301", "9301", false},
        {27, 3, 0, "424242,5", "424242,5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        MailProto m;
        m.set_type(c.type);
        m.set_subtype(c.subtype);
        m.mutable_content()->set_description(c.description);
        // With castle 0 the settlement record is left out altogether, and the words must still
        // come out, as the type-23 case checks.
        if (c.castle) m.mutable_content()->mutable_report()->mutable_resourcesettlementreport()->set_castleid(c.castle);
        const auto w = korvane::CommonReportLayer::wordsOf(m);
        EXPECT_EQ(w.text, c.text);
        EXPECT_EQ(w.resources, c.resources);
    }
    // Every amount the record holds is written, zeros included; a missing one is not.
    auto m = std::make_shared<MailProto>();
    m->set_type(22);
    auto* s = m->mutable_content()->mutable_report()->mutable_resourcesettlementreport();
    s->set_castleid(2);
    s->set_iron(2500);
    // Writing 0 still marks the field as set, so copper shows 0, while oil, which is not written,
    // keeps an empty label.
    s->set_copper(0);
    auto v = open<korvane::CommonReportLayer>("CommonReportLayer", m);
    ASSERT_TRUE(v);
    EXPECT_EQ(textOfReportViews(v->child("labIron")), korvane::UtilTools::resFormat(2500.0));
    EXPECT_EQ(textOfReportViews(v->child("labCopper")), "0");
    EXPECT_EQ(textOfReportViews(v->child("labOil")), "");
    EXPECT_FALSE(v->child("txResource")->isVisible());
    LayerManager::removeLayer("CommonReportLayer");
    // The same record is opened again with another type. Type 27 has no resource panel, even
    // though the amounts are still in the mail.
    m->set_type(27);
    v = open<korvane::CommonReportLayer>("CommonReportLayer", m);
    EXPECT_EQ(v->child("layResource"), nullptr);
}

TEST_F(ReportViewsTest, TheBattleReportsShareAndHelpTexts) {
    korvane::Player::instance().charInfo->set_guildid(0);
    struct Case {
        int type;
        std::string share;
    };
    // An attack names the defender with level 18; types 6 and 7 are alerts and name the attacker
    // with level 30. The record is otherwise the same in the three cases, so the type picks the
    // side.
    for (const Case& c :
         {Case{4, TT(korvane::txt::mail::AttackOn).text() + " Kestrel Lv.18"},
          Case{6, TT(korvane::txt::mail::Alert).text() + " Steel Lv.30" + TT(korvane::txt::mail::Attacked).text()},
          Case{7, TT(korvane::txt::mail::Alert).text() + " Steel Lv.30" + TT(korvane::txt::mail::Attacked).text()}}) {
        auto v = battle(battleMailReportViews(c.type));
        EXPECT_EQ(v->shareText(), c.share) << c.type;
        LayerManager::removeLayer("MailReportLayer");
    }
    auto m = battleMailReportViews(7);
    m->mutable_content()->mutable_report()->mutable_mapbattlereport()->set_result(1);
    auto v = battle(m);
    // The help text joins its parts without the spaces that the share text has.
    EXPECT_EQ(v->helpText(),
              TT(korvane::txt::mail::Alert).text() + "SteelLv.30" + TT(korvane::txt::mail::Attacked).text());
    // With guild id 0 the tap gives a notice and sends nothing; once the id is 12 the same button
    // sends one share request.
    tap(*v->child("btnHelp"));
    EXPECT_TRUE(noticed(TT(korvane::txt::reports::JoinLegionAskHelp).text()));
    EXPECT_TRUE(bodies(svr::C2S_SHARE_MAIL_REPORT).empty());
    korvane::Player::instance().charInfo->set_guildid(12);
    tap(*v->child("btnHelp"));
    EXPECT_TRUE(noticed(TT(korvane::txt::reports::LegionAskedHelp).text()));
    EXPECT_EQ(bodies(svr::C2S_SHARE_MAIL_REPORT).size(), 1u);
    LayerManager::removeLoadingEx("ack");  // no server here to answer the help's requests
    // A legion share while in no legion keeps the popup and tells why.
    korvane::Player::instance().charInfo->set_guildid(0);
    tap(*v->child("btnShare"));
    auto mask = LayerManager::getCurrentScene()->getChildByName("shareMask");
    ASSERT_TRUE(mask);
    auto popup = std::dynamic_pointer_cast<korvane::ShareTo>(mask->getChildren().back());
    tap(*popup->child("btnGroup"));
    EXPECT_TRUE(noticed(TT(korvane::txt::task::JoinLegionFirst).text()));
    // The mask is still in the scene, whereas a share that was sent takes it away.
    EXPECT_NE(LayerManager::getCurrentScene()->getChildByName("shareMask"), nullptr);
    EXPECT_EQ(v->awaitedShare(), 71);
}

TEST_F(ReportViewsTest, ComposeWritesToTheOtherSide) {
    struct Case {
        int type;
        std::optional<std::string> receiver;  // absent: compose is greyed
    };
    // The letter goes to the opponent: for the attack, type 4, that is the defender Kestrel, for
    // types 6 and 7 the attacker Steel.
    for (const Case& c : {Case{3, std::nullopt}, Case{4, "Kestrel"}, Case{6, "Steel"}, Case{7, "Steel"}}) {
        SCOPED_TRACE(c.type);
        auto v = battle(battleMailReportViews(c.type));
        // On the mine report this tap lands on a greyed button and must open nothing.
        tap(*v->child("btnCompose"));
        auto composer = LayerManager::live("MailComposeLayer");
        ASSERT_EQ(composer != nullptr, c.receiver.has_value());
        if (composer) {
            EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::TextField>(composer->child("inputTo"))->getString(),
                      *c.receiver);
            LayerManager::removeLayer("MailComposeLayer");
        }
        // Attacking is possible from each of the four types, the mine included, and leads to the
        // army screen.
        tap(*v->child("btnBeat"));
        EXPECT_TRUE(LayerManager::isShowing("ArmyLayer"));
        // Both screens go before the next case, so its isShowing check cannot be met by the army
        // screen of this one.
        LayerManager::removeLayer("ArmyLayer");
        LayerManager::removeLayer("MailReportLayer");
    }
}

}  // namespace
