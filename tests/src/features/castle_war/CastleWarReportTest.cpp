// The castle-war report view through the screen registry on its shipped layout and the sample tables: the
// place a description names, the garrison of a castle without a row, an NPC attacker, summed losses and their
// grid, the contribution and resource blocks, fort garrisons in the replay, notices and hand-outs, and the
// operations greyed for a report shared in chat.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/chat/ChatLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/castle_war/CastleWarReport.h"
#include "src/features/castle_war/CastleWarReportRules.h"
#include "src/ui/widgets/ReportViews.h"
#include "src/core/data/GConfig.h"
#include "src/net/MsgCenter.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::TT;
namespace proto = korvane::proto;
namespace ER = korvane::EmpireReport;

// Adds one entry and merges nothing, so two calls with the same tank id leave two entries for
// ER::lostCells to sum.
void loseCastleWarReport(google::protobuf::RepeatedPtrField<proto::TroopUnitProto>* list, int tank, int count) {
    auto* u = list->Add();
    u->mutable_tankinfo()->set_id(tank);
    u->mutable_tankinfo()->set_count(count);
}

// A castle battle at castle 1's tile (35, 165) unless the test moves it.
std::shared_ptr<proto::MailProto> battleMail(int type, const std::string& description = "") {
    auto m = std::make_shared<proto::MailProto>();
    m->set_mailid(501);
    // The type picks the wording and the blocks. The tests here use 14 for a castle attack, 15 for
    // a castle defence, 25 and 26 for forts.
    m->set_type(type);
    m->set_time(1700000000000);
    m->mutable_content()->set_description(description);
    auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
    r->set_mapx(35);
    r->set_mapy(165);
    r->set_attackername("Steel");
    r->set_defendername("Kestrel");
    r->set_attackerguildname("Iron Wolves");
    r->set_defenderguildname("Night Owls");
    r->set_attackervip(3);
    r->set_defendervip(5);
    // The NPC attacker in SidesByKind is made by setting this to 0, so a plain battleMail keeps
    // "Steel" as a named attacker.
    r->set_attackerparam1(7);
    // The result is read from the side of the mail's owner: 0 on an attack (14) gives the won
    // text, 1 on a defence (15) gives the failed text.
    r->set_result(0);
    // Called for its side effect: the mutable accessor marks the sub-message as present even
    // though nothing is written into it.
    r->mutable_battleresult();
    return m;
}

// A null node and a node that is not a Text both end as "<no label>", so a missing child fails a
// comparison with a readable value instead of a crash.
std::string textOf(const engine::NodePtr& node) {
    auto t = std::dynamic_pointer_cast<engine::ui::Text>(node);
    return t ? t->getString() : std::string("<no label>");
}

class CastleWarReportTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        // Records the request id and drops the body. The lambda holds this, so TearDown has to
        // clear the transport before the fixture is destroyed.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view>) { sent.push_back(id); });
    }
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    // Creates the layer by its registered name, with the mail wrapped as its argument, then runs
    // 0.1 s of frames. The cast gives null if the registry returns another type, which is why most
    // callers assert on the result.
    std::shared_ptr<korvane::CastleWarReport> open(const std::shared_ptr<proto::MailProto>& m) {
        auto v = LayerManager::createLayer("EmpireBldgReport", nullptr, engine::Value(engine::MessagePtr(m)));
        step(0.1f);
        return std::dynamic_pointer_cast<korvane::CastleWarReport>(v);
    }
    // Tells whether a block is a row of the list, not merely whether the layout has it: a negative
    // index means it was left out. A missing list or block also counts as not listed.
    static bool inList(const korvane::CastleWarReport& v, const std::string& block) {
        auto list = v.child<engine::ui::ListView>("list");
        auto node = v.child<engine::ui::Widget>(block);
        return list && node && list->getIndex(node.get()) >= 0;
    }
    std::vector<int> sent;
};

TEST_F(CastleWarReportTest, DescriptionNamesThePlace) {
    struct Case {
        const char* description;
        // nullopt means that the description names no known place, so the caller keeps the name
        // the report already has.
        std::optional<std::string> place;
    };
    // The keyword picks the table and the first run of digits picks the row. In "castleId 4
    // npcCityId 9" the city keyword wins but the number is 4, hence "Outpost 4". A keyword without
    // digits, digits without a keyword and an id without a row all give nullopt.
    const Case cases[] = {
        {"npcCityId=3", "Outpost 3"},
        {"castleId:25", "Castle 25"},
        {"castleId 4 npcCityId 9", "Outpost 4"},  // the city wins; the first run of digits keys it
        {"npcCityId 25", std::nullopt},           // no such city
        {"npcCityId=3,castleId=25", "Outpost 3"},
        {"Attack from 3", std::nullopt},
        {"castleId=999", std::nullopt},  // no such castle: the report's own name stays
        {"npcCityId", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ER::describedPlace(c.description), c.place) << c.description;
}

TEST_F(CastleWarReportTest, SystemDefenderOnATileWithoutACastle) {
    auto m = battleMail(14);
    auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
    // Moves the battle off castle 1's tile (35, 165), so no castle name can be found for the
    // target or the title.
    r->set_mapx(1);
    r->set_mapy(2);
    // "system" and "none" are markers in the data, not names to show: the view puts the garrison
    // and no-legion texts in their place.
    r->set_defendername("system");
    r->set_defenderguildname("none");
    auto v = open(m);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(textOf(v->child("labTarget")), TT(korvane::txt::castlereports::UnknownPlace).text());
    EXPECT_EQ(textOf(v->child("labDefName")), TT(korvane::txt::castlereports::CastleGarrison).text());
    EXPECT_EQ(textOf(v->child("labDefGuild")),
              TT(korvane::txt::home::Legion).text() + ": " + TT(korvane::txt::castlereports::NoLegion).text());
    // With no castle on the tile, the title is put together from two text entries. On castle 1's
    // tile it would read "Castle 1 Battle report", as SidesByKind checks.
    EXPECT_EQ(textOf(v->child("Text_1")),
              TT(korvane::txt::dominion::Back).text() + " " + TT(korvane::txt::mail::BattleReport).text());
    EXPECT_EQ(textOf(v->child("txTarget")), "Target:");  // the text has its colon already
}

TEST_F(CastleWarReportTest, SidesByKind) {
    // A castle defence against an NPC troop of level 12 sent from an NPC city.
    auto defence = battleMail(15, "Defend npcCityId 4");
    auto* r = defence->mutable_content()->mutable_report()->mutable_mapbattlereport();
    // These two fields turn the attacker into an NPC troop of level 12. The place in the
    // description then replaces "Steel", and the legion line ignores "Iron Wolves".
    r->set_attackerparam1(0);
    r->set_attackerparam3(12);
    r->set_result(1);
    const auto d = ER::battleLines(*defence);
    // In a defence the target line is about the attacker, with its level in front: 12 and city 4
    // give "LV12 Outpost 4".
    EXPECT_EQ(d.target, "LV12 Outpost 4");
    EXPECT_EQ(d.attacker.name, "Outpost 4");
    EXPECT_EQ(d.attacker.legion,
              TT(korvane::txt::home::Legion).text() + ": " + TT(korvane::txt::castlereports::NoLegion).text());
    EXPECT_EQ(d.resultText, TT(korvane::txt::mail::DefenceFailed).text());
    EXPECT_EQ(d.targetHeading, TT(korvane::txt::reports::Target).text());
    EXPECT_EQ(d.resourceHeading, TT(korvane::txt::castlereports::ResourcesLost).text());

    // A castle attack on a held castle: the castle's name in the title, the holder's legion.
    auto attack = battleMail(14);
    const auto a = ER::battleLines(*attack);
    // In an attack the target line is the defender's name, with no level in front of it.
    EXPECT_EQ(a.target, "Kestrel");
    EXPECT_EQ(a.resultText, TT(korvane::txt::mail::AttackWon).text());
    EXPECT_EQ(a.defender.legion, TT(korvane::txt::home::Legion).text() + ": Night Owls");
    EXPECT_EQ(a.attacker.vip, "Vip3");
    EXPECT_EQ(a.contribLabel, TT(korvane::txt::legioneconomy::WarContribution).text() + ":");
    EXPECT_EQ(ER::title(*attack), "Castle 1 Battle report");

    // A fort attack on the fort's own garrison (fort 5, "Gate 3"): its name, no VIP, the number beside each legion.
    auto fort = battleMail(25);
    r = fort->mutable_content()->mutable_report()->mutable_mapbattlereport();
    // For a fort battle mapx carries the fort's number, not a map column, so 5 leads to the row of
    // "Gate 3".
    r->set_mapx(5);
    r->set_attackermapx(7);
    // The three zero parameters together with the "none" legion describe a garrison without a
    // player. The fort's name then replaces "Kestrel", and the legion line is empty instead of the
    // no-legion text that castle reports use.
    r->set_defenderparam1(0);
    r->set_defenderparam2(0);
    r->set_defenderparam3(0);
    r->set_defenderguildname("none");
    const auto f = ER::battleLines(*fort);
    EXPECT_EQ(f.target, "Gate 3");
    EXPECT_EQ(f.defender.name, "Gate 3");
    EXPECT_FALSE(f.defender.vip);
    EXPECT_EQ(f.defender.legion, "");
    EXPECT_EQ(f.attacker.legion,
              korvane::TF(korvane::txt::castlereports::LegionServer, {engine::Value("Iron Wolves"), 7}).text());
    EXPECT_EQ(ER::title(*fort), "Gate 3 Battle report");
    EXPECT_EQ(ER::troopNames(*fort), std::make_pair(std::string("Steel"), std::string("Gate 3")));

    // An unknown result sets no result text.
    r->set_result(4);
    EXPECT_FALSE(ER::battleLines(*fort).resultColour);
}

TEST_F(CastleWarReportTest, LossesSummedAndGridded) {
    struct Case {
        std::vector<std::pair<int, int>> entries;  // tank id, count
        std::vector<std::pair<int, int>> cells;    // tank id, summed count
        float height;
    };
    // Cells keep the order in which each tank first appears. In the last row 101 comes as 1 and 3,
    // so it becomes 4 and stays first. Two cells share a row of 120, so four cells take 240, and
    // so do three.
    const Case cases[] = {
        {{}, {}, 0},
        {{{101, 4}, {101, 6}}, {{101, 10}}, 120},
        {{{101, 1}, {102, 2}, {103, 3}}, {{101, 1}, {102, 2}, {103, 3}}, 240},
        {{{101, 1}, {102, 2}, {101, 3}, {103, 3}, {104, 1}}, {{101, 4}, {102, 2}, {103, 3}, {104, 1}}, 240},
    };
    for (const auto& c : cases) {
        auto m = battleMail(14);
        auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
        for (const auto& [id, n] : c.entries) loseCastleWarReport(r->mutable_defenderlostunits(), id, n);
        const auto cells = ER::lostCells(r->defenderlostunits());
        // Has to stop the test on a mismatch, because the loop below indexes both vectors by the
        // same k.
        ASSERT_EQ(cells.size(), c.cells.size());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            EXPECT_EQ(cells[k].tankId, c.cells[k].first);
            EXPECT_EQ(cells[k].count, c.cells[k].second);
        }
        EXPECT_EQ(ER::lossHeight(cells.size()), c.height);

        // The same mail now goes through the real layout, to check that the view's block has the
        // height and cells that the rules computed.
        auto v = open(m);
        ASSERT_NE(v, nullptr);
        auto block = v->child("layDefUnits");
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->getContentSize().height, c.height);
        // The attacker lost nothing here, so its grid adds 0 and the defender's grid alone makes
        // the difference to the fixed heading and the two side rows.
        EXPECT_EQ(v->child("layLostUnits")->getContentSize().height,
                  korvane::CastleWarReport::kHeading + 2 * korvane::CastleWarReport::kSideRow + c.height);
        for (std::size_t k = 0; k < cells.size(); ++k) {
            auto cell = block->getChildByName("layDefUnitsCell" + std::to_string(k + 1));
            ASSERT_NE(cell, nullptr);
            // Even indexes go in the left column at 0 and odd ones in the right column at 290.
            EXPECT_EQ(cell->getPosition().x, k % 2 == 0 ? 0.f : 290.f);
            // y counts upwards from the bottom of the block. With a height of 240, k = 0 gives 240
            // - 120 = 120, the upper row, and k = 2 gives 240 - 240 = 0, the lower one.
            EXPECT_EQ(cell->getPosition().y, c.height - static_cast<float>(k / 2 + 1) * 120.f);
        }
    }
    // The text: the tank's name, "X" and the sum, a word apart from the name's own numeral.
    auto m = battleMail(14);
    loseCastleWarReport(m->mutable_content()->mutable_report()->mutable_mapbattlereport()->mutable_attackerlostunits(),
                        101, 4);
    loseCastleWarReport(m->mutable_content()->mutable_report()->mutable_mapbattlereport()->mutable_attackerlostunits(),
                        101, 5);
    auto v = open(m);
    auto text = textOf(v->child("layAtkUnits")->getChildByName("layAtkUnitsCell1")->getChildByName("labInfo"));
    std::replace(text.begin(), text.end(), '\n', ' ');  // wrapped at the cell's name width
    EXPECT_EQ(text, "Tank Mk I X9");
}

TEST_F(CastleWarReportTest, ContributionAndResources) {
    auto bare = open(battleMail(14));
    ASSERT_NE(bare, nullptr);
    // No contribution was set, yet its block stays in the list and shows 0, while the resource
    // block is left out.
    EXPECT_EQ(textOf(bare->child("labContribNum")), "0");
    EXPECT_FALSE(inList(*bare, "layResource"));
    EXPECT_TRUE(inList(*bare, "layContribution"));

    auto m = battleMail(15);
    auto* r = m->mutable_content()->mutable_report()->mutable_mapbattlereport();
    r->set_guildwarcontribchange(35);
    // Iron is an explicit 0 beside a real amount of oil: the block must appear and show the 0
    // instead of a blank.
    r->set_iron(0);
    r->set_oil(12500);
    auto v = open(m);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(inList(*v, "layResource"));
    EXPECT_EQ(textOf(v->child("labContribNum")), "35");
    EXPECT_EQ(textOf(v->child("labContrib")), TT(korvane::txt::legioneconomy::WarContribution).text());
    EXPECT_EQ(textOf(v->child("labOil")), "12.5K");
    EXPECT_EQ(textOf(v->child("labIron")), "0");
    EXPECT_EQ(textOf(v->child("txResHead")), TT(korvane::txt::castlereports::ResourcesLost).text());

    // Fort battles carry neither block.
    auto fort = battleMail(26);
    // Iron is filled in so that the missing resource block is due to the fort kind and not to an
    // empty report.
    fort->mutable_content()->mutable_report()->mutable_mapbattlereport()->set_iron(100);
    auto f = open(fort);
    EXPECT_FALSE(inList(*f, "layResource"));
    EXPECT_FALSE(inList(*f, "layContribution"));
    EXPECT_FALSE(f->child("btnShare")->isVisible());
    EXPECT_TRUE(f->child("btnReview")->isVisible());
}

TEST_F(CastleWarReportTest, SharedInChatGreysDeleteAndShare) {
    auto chat = std::dynamic_pointer_cast<korvane::ChatLayer>(
        LayerManager::createLayer("ChatLayer", nullptr, engine::Value::record({{"channelType", 1}})));
    ASSERT_NE(chat, nullptr);
    // Opening the mail through the chat, instead of through open(), is what makes the report a
    // shared one with its operations greyed.
    chat->showSharedMail(battleMail(14));
    step(0.1f);
    auto v = LayerManager::live("EmpireBldgReport");
    ASSERT_NE(v, nullptr);
    auto del = v->child<engine::ui::Button>("btnDelete");
    auto share = v->child<engine::ui::Button>("btnShare");
    ASSERT_TRUE(del && share);
    EXPECT_FALSE(del->isEnabled());
    EXPECT_FALSE(share->isEnabled());
    // A greyed button must also ignore taps: no request goes out, the report stays up and no share
    // mask appears.
    tap(*del);
    tap(*share);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(LayerManager::live("EmpireBldgReport"), v);
    EXPECT_EQ(std::dynamic_pointer_cast<korvane::CastleWarReport>(v)->shareMask(), nullptr);
    tap(*v->child("btnClose"));
    EXPECT_EQ(LayerManager::live("EmpireBldgReport"), nullptr);
}

TEST_F(CastleWarReportTest, ShareOpensThePopupOnAMask) {
    auto v = open(battleMail(14));
    tap(*v->child("btnShare"));
    // This pointer keeps the mask alive after it leaves the scene, so its parent can still be
    // asked for below.
    auto mask = v->shareMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getParent(), v.get());
    EXPECT_EQ(ER::shareText(v->mail()),
              korvane::TF(korvane::txt::castlereports::OurLegionFoughtSee, {engine::Value("Kestrel")}).text());
    tapAt({100, 600});
    EXPECT_EQ(mask->getParent(), nullptr);
    EXPECT_EQ(LayerManager::live("EmpireBldgReport"), v);  // the tap ended on the mask, not on close
}

TEST_F(CastleWarReportTest, NoticeKinds) {
    struct Case {
        int type, text;
    };
    // Each pair is a mail type and the id of its notice text. These mails carry no battle report
    // at all.
    for (const auto& c : {Case{17, 1763}, Case{18, 1762}}) {
        auto m = std::make_shared<proto::MailProto>();
        m->set_mailid(700 + c.type);
        m->set_type(c.type);
        auto v = open(m);
        ASSERT_NE(v, nullptr);
        EXPECT_FALSE(v->child("list")->isVisible());
        EXPECT_TRUE(v->child("labNotice")->isVisible());
        // Looks for the first ten bytes of the text anywhere in the label, so the rest of the
        // wording is not compared.
        EXPECT_NE(textOf(v->child("labNotice")).find(TT(c.text).text().substr(0, 10)), std::string::npos);
        EXPECT_FALSE(v->child("btnShare")->isVisible());
        EXPECT_FALSE(v->child("btnReview")->isVisible());
        // Delete goes at once, without waiting for the server.
        sent.clear();
        tap(*v->child("btnDelete"));
        EXPECT_EQ(sent, std::vector<int>{svr::C2S_MAIL_REMOVE});
        EXPECT_EQ(LayerManager::live("EmpireBldgReport"), nullptr);
        // The server's answer arrives when the layer is already gone, so handling it must not
        // depend on the report being open.
        proto::LongValueProto removed;
        removed.set_value(m->mailid());
        korvane::MsgCenter::instance().processServerMessage(svr::S2C_MAIL_REMOVE, removed.SerializeAsString());
    }
}

TEST_F(CastleWarReportTest, HandOutCard) {
    struct Case {
        const char* description;
        bool sameLine;
    };
    // The description reads as item id, colon, count. The two items differ in whether the leader
    // mark fits beside the name or moves to another line.
    for (const auto& c : {Case{"9501:3", true}, Case{"9011:2", false}}) {
        auto m = std::make_shared<proto::MailProto>();
        m->set_mailid(16);
        m->set_type(16);
        m->mutable_content()->set_description(c.description);
        auto v = open(m);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(textOf(v->child("Text_1")), TT(korvane::txt::castlereports::LegionItemHandOut).text());
        EXPECT_TRUE(v->child("layItem")->isVisible());
        auto name = v->child("labItemName"), extra = v->child("labItemExtra");
        EXPECT_EQ(textOf(extra), "(" + TT(korvane::txt::castlereports::Leader).text() + ")");
        // Compares a comparison: equal heights are expected exactly when sameLine is true.
        EXPECT_EQ(extra->getPosition().y == name->getPosition().y, c.sameLine) << c.description;
        EXPECT_FALSE(v->child("btnShare")->isVisible());
    }
    EXPECT_EQ(ER::handOut("9501:3")->count, 3);
    // Without the colon there is no count, so the whole hand-out is refused instead of defaulting
    // to some number.
    EXPECT_FALSE(ER::handOut("9501"));
}

}  // namespace
