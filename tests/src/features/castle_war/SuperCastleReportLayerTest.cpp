// The castle troop detail through the screen registry on its shipped layout: NPC and player troops, the
// legion brief it waits for (and the briefs it ignores), the levy labels, the formation's slots and place,
// and the locate button.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/castle_war/SuperCastleReportLayer.h"
#include "src/ui/SceneViews.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/MsgCenter.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"
#include "tests/src/ui/WorldViewsDouble.h"

namespace {

using korvane::LayerManager;
using korvane::TT;
namespace proto = korvane::proto;

using viewstest::WorldViewsDouble;

// Returns "<no label>" for a null node or one of another type, so a wrong child name shows up in
// the failure message.
std::string textOfSuperCastleReportLayer(const engine::NodePtr& node) {
    auto t = std::dynamic_pointer_cast<engine::ui::Text>(node);
    return t ? t->getString() : std::string("<no label>");
}

// A troop of another player: its owner 500002 differs from the 500001 that SetUp gives the local
// player. The legion id 44 makes the layer ask for a brief, and status 7 keeps the levy labels
// hidden.
proto::MovingTroopProto playerTroop() {
    proto::MovingTroopProto t;
    t.set_uniqid(91);
    t.set_ownerid(500002);
    t.set_sendername("Kestrel");
    t.set_senderlevel(31);
    t.set_senderphoto(2);
    t.set_sendersubphoto(0);
    t.set_senderguildid(44);
    t.set_status(7);
    // The start tile is the one that the locate button goes to.
    t.set_startx(120);
    t.set_starty(260);
    return t;
}

class SuperCastleReportTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_cid(500001);
        korvane::Player::instance().charInfo = c;
        // Keeps the ids in sending order without their bodies. Because it captures this, TearDown
        // resets the transport first.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view>) { sent.push_back(id); });
    }
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    std::shared_ptr<korvane::SuperCastleReportLayer> open(const proto::MovingTroopProto& t,
                                                          std::optional<std::string> showName = std::nullopt) {
        // Copies the troop into a message of its own, so the layer does not depend on the caller's
        // local variable staying alive.
        engine::Value troop(engine::MessagePtr(std::make_shared<proto::MovingTroopProto>(t)));
        // The layer takes two argument shapes: the bare troop, or a record that adds the name to
        // show. Without showName the bare form is used.
        engine::Value args = showName ? engine::Value::record({{"troop", troop}, {"showName", *showName}}) : troop;
        auto v = LayerManager::createLayer("SuperCastleReportLayer", nullptr, args);
        step(0.1f);
        return std::dynamic_pointer_cast<korvane::SuperCastleReportLayer>(v);
    }
    // Feeds a serialized brief through the message centre, the way a server answer arrives, so the
    // layer's own filtering by legion id is exercised.
    static void brief(int guildId, const std::string& name) {
        proto::GuildBriefInfoProto b;
        b.set_guildid(guildId);
        b.set_name(name);
        korvane::MsgCenter::instance().processServerMessage(svr::S2C_GUILD_BRIEF_INFO, b.SerializeAsString());
    }
    std::vector<int> sent;
};

TEST_F(SuperCastleReportTest, NpcGarrisonTroop) {
    proto::MovingTroopProto t;
    // Owner 0 marks a troop without a player: there is no base to locate, so the info button is
    // disabled, and no brief is requested.
    t.set_ownerid(0);
    t.set_senderguildid(0);
    t.set_status(7);
    t.set_npccityid(3);
    auto v = open(t, "Outpost 3");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(textOfSuperCastleReportLayer(v->child("labName")), "Outpost 3");
    // This comes from a different text entry than the one expected for a player without a legion
    // in LegionLabel.
    EXPECT_EQ(textOfSuperCastleReportLayer(v->child("labGuild")), TT(korvane::txt::attackfortress::NoneText).text());
    EXPECT_FALSE(v->child<engine::ui::Button>("btnInfo")->isEnabled());
    EXPECT_FALSE(v->child("labload")->isVisible());
    EXPECT_FALSE(v->child("subTitleBg2")->isVisible());
    EXPECT_TRUE(sent.empty());
    // Without any name the commander is unknown.
    auto bare = open(proto::MovingTroopProto{});
    EXPECT_EQ(textOfSuperCastleReportLayer(bare->child("labName")),
              TT(korvane::txt::castlereports::UnknownCommander).text());
}

TEST_F(SuperCastleReportTest, LegionLabel) {
    // A player troop without a legion asks for nothing.
    auto loner = playerTroop();
    loner.set_senderguildid(0);
    auto v = open(loner);
    EXPECT_EQ(textOfSuperCastleReportLayer(v->child("labGuild")), TT(korvane::txt::castlereports::NoneText).text());
    EXPECT_TRUE(sent.empty());

    // With one it waits for that legion's brief; the castle holder's brief arriving first changes nothing.
    v = open(playerTroop());
    // Compares the whole record, so exactly one request has gone out, and none came from the loner
    // opened before.
    EXPECT_EQ(sent, std::vector<int>{svr::C2S_GET_GUILD_BRIEF_INFO});
    // The dashes stand until a brief with the troop's own legion id, 44, arrives. The brief for 12
    // must leave them in place.
    EXPECT_EQ(textOfSuperCastleReportLayer(v->child("labGuild")), "----");
    brief(12, "Castle Holders");
    EXPECT_EQ(textOfSuperCastleReportLayer(v->child("labGuild")), "----");
    brief(44, "Night Owls");
    EXPECT_EQ(textOfSuperCastleReportLayer(v->child("labGuild")), "Night Owls");
    // The troop's sub photo is 0, which hides that picture.
    EXPECT_FALSE(v->child("subPhoto")->isVisible());
}

TEST_F(SuperCastleReportTest, LevyLabelsAndFormationPlace) {
    struct Case {
        int status;
        std::int64_t capacity, iron, oil;
        bool levy;
        std::string load, levied;
    };
    // Amounts keep three digits from 1000 up: 20000 is "20.0K", 150000 is "150K", 1200 is "1.20K".
    // The levied amount is one resource and not a sum: iron 1200 with oil 500 still shows "1.20K",
    // and oil is shown when iron is 0. Status 8 turns the labels on even when all amounts are 0.
    const Case cases[] = {
        {8, 20000, 0, 500, true, "20.0K", "500"},
        {8, 0, 0, 0, true, "0", "0"},
        {8, 150000, 1200, 500, true, "150K", "1.20K"},
        {7, 20000, 0, 500, false, "", ""},
    };
    const auto size = engine::Director::instance().getVisibleSize();
    for (const auto& c : cases) {
        auto t = playerTroop();
        t.set_status(c.status);
        t.set_collectcapacity(c.capacity);
        t.set_iron(c.iron);
        t.set_oil(c.oil);
        auto v = open(t);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->child("labload")->isVisible(), c.levy);
        EXPECT_EQ(v->child("subTitle2")->isVisible(), c.levy);
        if (c.levy) {
            EXPECT_EQ(textOfSuperCastleReportLayer(v->child("labload")),
                      TT(korvane::txt::castlereports::Load).text() + c.load);
            EXPECT_EQ(textOfSuperCastleReportLayer(v->child("labhasLevy")),
                      TT(korvane::txt::castlereports::Levied).text() + c.levied);
        }
        // Without the levy labels the formation sits at a different distance from the top of the
        // screen, so the expected offset follows the status.
        const float top = c.levy ? korvane::SuperCastleReportLayer::kTopWithLevy
                                 : korvane::SuperCastleReportLayer::kTopWithoutLevy;
        // y grows upwards from the bottom, so a distance from the top is subtracted from the
        // visible height.
        EXPECT_EQ(v->troopsView()->getPosition().y, size.height - top);
        EXPECT_EQ(v->troopsView()->getPosition().x, size.width / 2);
    }
}

TEST_F(SuperCastleReportTest, UnitsTakeTheSlotAfterTheirs) {
    auto t = playerTroop();
    // Slot ids in the message start at 0 and the view's slots at 1, so 0 and 5 must fill the
    // view's first and last slots, 1 and 6.
    for (const int slot : {0, 5}) {
        auto* u = t.add_units();
        u->set_slotid(slot);
        u->mutable_tankinfo()->set_id(101);
        u->mutable_tankinfo()->set_count(10 + slot);
    }
    t.mutable_generalcard()->set_staticid(500001);
    auto v = open(t);
    auto troops = v->troopsView();
    ASSERT_NE(troops, nullptr);
    // Slots 2 to 5 must stay empty, which would catch units placed without the shift by one.
    for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(troops->isEmpty(slot), slot != 1 && slot != 6) << slot;
    EXPECT_EQ(troops->getShowingGeneralStaticId(), 500001);
}

TEST_F(SuperCastleReportTest, LocateGoesToTheCommandersBase) {
    // Registers the double under the world layer's name before creating it, so the locate button's
    // jump is recorded instead of needing the real map.
    LayerManager::add<WorldViewsDouble>("GameWorldLayer", "StandInScreen.csb");
    auto world = std::dynamic_pointer_cast<WorldViewsDouble>(LayerManager::createLayer("GameWorldLayer", view));
    ASSERT_NE(world, nullptr);
    auto v = open(playerTroop());
    brief(44, "Night Owls");  // any answer lifts the request mask
    tap(*v->child("btnInfo"));
    // Expects a single jump, to the startx and starty set in playerTroop.
    EXPECT_EQ(world->tiles, (std::vector<std::pair<int, int>>{{120, 260}}));
    // Locating also closes the detail and switches to the world scene, so the player sees the
    // tile.
    EXPECT_EQ(LayerManager::live("SuperCastleReportLayer"), nullptr);
    EXPECT_EQ(LayerManager::showSceneType(), korvane::SceneType::kWorld);
}

}  // namespace
