// The incoming-attacks popup through the screen registry on its shipped layout: one request on opening, one
// row per troop as the server lists it (NPC cities by their table name, troops without owner without a
// legion, castles by name and tile), every answer rebuilding the rows, and a tap on a castle that shows the
// world map there and removes the popup.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/castle_war/AttackFortressLayer.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewNodes.h"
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

// Drives the incoming-attacks popup from both ends: server answers go in as serialised messages
// through MsgCenter, and the rows they produce are read back by node name. The castle table
// supplies the names and tiles the rows should show, held in this small struct. A test opens the
// popup first, then builds troops and sends them with answer(); the popup listens only while it is
// open. The fixture shares its sample tables, the player and a recording transport with the tests
// and takes the transport and tables away again afterwards.
struct Castle {
    int x = 0, y = 0;
    std::string name;
};

class AttackFortressTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_cid(500001);
        c->set_guildid(12);
        korvane::Player::instance().charInfo = c;
        // Requests are kept as bare ids in the order they were sent; their bodies are dropped. The
        // lambda holds this, which ties the transport to the fixture's lifetime.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view>) { sent.push_back(id); });
    }
    void TearDown() override {
        // Cleared first, because the transport's lambda points into this fixture and would write
        // into a list that no longer exists.
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    std::shared_ptr<korvane::AttackFortressLayer> open() {
        auto popup = LayerManager::createModal("AttackFortressLayer");
        // Comes out null when the popup could not be created or has another type, so callers check
        // it before use.
        return std::dynamic_pointer_cast<korvane::AttackFortressLayer>(popup);
    }
    // Looks the castle up by its position in the table, not by key. A missing row marks the test
    // as failed and gives an empty castle, so the caller does not read through a null pointer.
    static Castle castle(std::size_t id) {
        const auto* row = korvane::GCfg("castleConfig").byPosition(id);
        EXPECT_NE(row, nullptr) << id;
        if (!row) return {};
        return {row->value("castleX", 0), row->value("castleY", 0), row->value("castleName", std::string())};
    }
    static void answer(const std::vector<proto::MovingTroopProto>& troops) {
        proto::MovingTroopsProto m;
        for (const auto& t : troops) *m.add_movingtroops() = t;
        // Going through bytes gives the popup a parsed message of its own, so later changes to the
        // caller's vector do not reach it until the next answer. An empty vector is a valid answer
        // as well and clears the list.
        korvane::MsgCenter::instance().processServerMessage(svr::S2C_GUILD_COMING_ATTACK_TROOPS, m.SerializeAsString());
    }
    static proto::MovingTroopProto troop(const std::string& sender, int owner, int npcCity, int photo, int x, int y) {
        proto::MovingTroopProto t;
        t.set_sendername(sender);
        t.set_ownerid(owner);
        t.set_npccityid(npcCity);
        t.set_senderphoto(photo);
        // A troop without owner (0) gets no legion name; the row is then expected to show the
        // "none" text in its place.
        t.set_senderguildname(owner ? "Steel" : "");
        t.set_targetx(x);
        t.set_targety(y);
        return t;
    }
    // A missing label is reported by name and read as empty text, so the remaining checks of the
    // row still run.
    static std::string text(engine::Node& row, const std::string& name) {
        auto* t = dynamic_cast<engine::ui::Text*>(korvane::viewnodes::findIn(&row, name));
        EXPECT_NE(t, nullptr) << name;
        return t ? t->getString() : std::string();
    }
    // Null when the row has no such label. Callers use the result directly, so it suits only rows
    // made from the popup's own layout.
    static engine::ui::Text* target(engine::Node& row) {
        return dynamic_cast<engine::ui::Text*>(korvane::viewnodes::findIn(&row, "labAttackPosName"));
    }
    // These are the rows that exist right now, not the troops: with a long list there are far
    // fewer rows than troops.
    static std::vector<engine::ui::WidgetPtr> rows(korvane::AttackFortressLayer& popup) {
        return popup.child<engine::ui::ListView>("lvNearby")->getItems();
    }
    std::vector<int> sent;
};

TEST_F(AttackFortressTest, OpeningAsksOnceAndEachTroopGetsItsRowInTheAnswersOrder) {
    auto popup = open();
    ASSERT_NE(popup, nullptr);
    // Counted rather than just looked for, since a second request on opening would also be wrong.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), svr::C2S_GET_GUILD_COMING_ATTACK_TROOPS), 1);
    EXPECT_EQ(LayerManager::getModal("AttackFortressLayer"), popup);
    // The popup is a modal, so it must not become the top entry of the layer stack.
    EXPECT_TRUE(LayerManager::stack().empty() || LayerManager::stack().back() != "AttackFortressLayer");
    EXPECT_EQ(popup->child<engine::ui::Text>("labTitle")->getString(),
              TT(korvane::txt::attackfortress::AttacksOnLegion).text());
    EXPECT_FALSE(popup->child("btnChange")->isVisible());
    EXPECT_TRUE(rows(*popup).empty());  // nothing until the answer

    const Castle c36 = castle(36), c37 = castle(37);
    const auto* city5 = korvane::GCfg("NpcCity").byKey(std::int64_t{5});
    ASSERT_NE(city5, nullptr);
    // Puts the troop sent next to the four things its row should show, so input and expectation
    // cannot drift apart.
    struct Row {
        proto::MovingTroopProto troop;
        std::string attacker, legion, target, head;
    };
    // The target reads as name, then the tile in brackets with no spaces, as in "Name(35,165)".
    const std::string at36 = c36.name + "(" + std::to_string(c36.x) + "," + std::to_string(c36.y) + ")";
    // The head picture is the photo number plus one: 4 gives small_5.png and 2 gives small_3.png.
    // City 4242 has no table row, so its troop falls back to the name "NPC" and small_0.png, and
    // its photo 9 is ignored. Tile 7, 11 belongs to no castle, so that target stays empty.
    const Row cases[] = {
        {troop("Rook", 2002, 0, 4, c36.x, c36.y), "Rook", "Steel", at36, "small_5.png"},
        // An NPC city without an owner: the city's name, no legion.
        {troop("", 0, 5, 0, c37.x, c37.y), city5->value("name", std::string()),
         TT(korvane::txt::attackfortress::NoneText).text(),
         c37.name + "(" + std::to_string(c37.x) + "," + std::to_string(c37.y) + ")", "small_1.png"},
        {troop("", 0, 4242, 9, c36.x, c36.y), "NPC", TT(korvane::txt::attackfortress::NoneText).text(), at36,
         "small_0.png"},                                                               // a city of no row
        {troop("Kestrel", 2005, 0, 2, 7, 11), "Kestrel", "Steel", "", "small_3.png"},  // not a castle
    };
    std::vector<proto::MovingTroopProto> list;
    for (const auto& r : cases) list.push_back(r.troop);
    answer(list);
    const auto shown = rows(*popup);
    // Also protects the loop, which indexes cases by the row's position and so checks the order of
    // the answer too.
    ASSERT_EQ(shown.size(), std::size(cases));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& r = cases[i];
        engine::Node& row = *shown[i];
        EXPECT_EQ(text(row, "labAttackName"), r.attacker);
        EXPECT_EQ(text(row, "labCorps"), TT(korvane::txt::reports::Legion).text());
        EXPECT_EQ(text(row, "labCorpsName"), r.legion);
        EXPECT_EQ(text(row, "labAttackPos"), TT(korvane::txt::attackfortress::Target).text());
        EXPECT_EQ(text(row, "labAttackPosName"), r.target);
        auto* head = dynamic_cast<engine::ui::ImageView*>(korvane::viewnodes::findIn(&row, "imgHead"));
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->getImage(), r.head);
        EXPECT_FALSE(head->getChildByName("subphoto_7")->isVisible());
        // The legion's and the target's texts follow their headings; a castle is underlined and tappable.
        auto* heading = korvane::viewnodes::findIn(&row, "labAttackPos");
        // The heading's width differs with its text, so the value has to start beyond the
        // heading's end and not at a fixed place.
        EXPECT_GT(target(row)->getPosition().x, heading->getPosition().x + heading->getContentSize().width);
        // Touch and underline go together: both are present for a castle and absent for an empty
        // target.
        EXPECT_EQ(target(row)->isTouchEnabled(), !r.target.empty());
        auto line = target(row)->getChildByName("underline");
        EXPECT_EQ(line != nullptr, !r.target.empty());
        if (line) {
            EXPECT_FLOAT_EQ(line->getContentSize().width, target(row)->getContentSize().width);
            EXPECT_FLOAT_EQ(line->getContentSize().height, 2);
        }
    }
}

TEST_F(AttackFortressTest, EveryAnswerRebuildsTheRowsFromItsOwnList) {
    auto popup = open();
    ASSERT_NE(popup, nullptr);
    const Castle c = castle(36);
    answer({troop("Rook", 2002, 0, 4, c.x, c.y), troop("Kestrel", 2005, 0, 2, c.x, c.y)});
    ASSERT_EQ(rows(*popup).size(), 2u);
    // One troop after two must leave one row. If answers were appended, there would be three here.
    answer({troop("Wren", 2009, 0, 1, c.x, c.y)});
    ASSERT_EQ(rows(*popup).size(), 1u);
    EXPECT_EQ(text(*rows(*popup)[0], "labAttackName"), "Wren");
    EXPECT_EQ(popup->troops().size(), 1u);
    answer({});
    EXPECT_TRUE(rows(*popup).empty());
    // Closed, it hears no more answers.
    tap(*popup->child("btnClose"));
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(LayerManager::getModal("AttackFortressLayer"), nullptr);
    // The list was emptied by the answer before closing, so a popup still listening would give
    // itself away with a row. The local pointer keeps the closed popup alive for this check.
    answer({troop("Rook", 2002, 0, 4, c.x, c.y)});
    EXPECT_TRUE(rows(*popup).empty());
}

// A legion under a great attack: rows exist for the troops in sight, the last troop's row shows once
// scrolled to, and a repeated answer refills only the rows whose troop changed.
TEST_F(AttackFortressTest, AGreatAttackBuildsTheRowsInSightAndRefillsOnlyChangedTroops) {
    auto popup = open();
    ASSERT_NE(popup, nullptr);
    // One castle serves as target for all the troops, so the rows differ only in sender, owner and
    // photo.
    const Castle c = castle(36);
    std::vector<proto::MovingTroopProto> many;
    for (int i = 0; i < 3000; ++i) many.push_back(troop("T" + std::to_string(i), 3000 + i, 0, i % 10, c.x, c.y));
    answer(many);
    ASSERT_EQ(popup->troops().size(), 3000u);
    // Rows are built only for what can be seen, plus perhaps a few more: under 30 for 3000 troops,
    // while troops() holds the whole list.
    EXPECT_LT(rows(*popup).size(), 30u);
    // rowFills() counts how often a row was filled since the popup opened, so the steps below
    // compare differences and not totals.
    const std::size_t built = popup->rowFills();
    EXPECT_LT(built, 30u);
    ASSERT_NE(popup->rowOf(0), nullptr);
    EXPECT_EQ(text(*popup->rowOf(0), "labAttackName"), "T0");

    // Each change works on the same list and stays in it for the next step. The refill count is
    // what that step alone may add.
    struct Step {
        const char* what;
        std::function<void(std::vector<proto::MovingTroopProto>&)> change;
        std::size_t refills;
    };
    const Step steps[] = {
        {"the same answer again", [](auto&) {}, 0},
        {"one troop in sight renamed", [](auto& t) { t[1].set_sendername("Renamed"); }, 1},
        {"one troop far out of sight renamed", [](auto& t) { t[2500].set_sendername("Far"); }, 0},
        {"a troop added at the end", [&](auto& t) { t.push_back(troop("Last", 9999, 0, 1, c.x, c.y)); }, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // Taken anew for every step. Renaming troop 1 costs one fill; renaming troop 2500 or
        // adding one at the end costs none, because neither has a row at that moment.
        const std::size_t before = popup->rowFills();
        s.change(many);
        answer(many);
        EXPECT_EQ(popup->rowFills() - before, s.refills);
    }
    EXPECT_EQ(text(*popup->rowOf(1), "labAttackName"), "Renamed");
    auto list = popup->child<engine::ui::ListView>("lvNearby");
    // The added troop has index 3000, and its row comes into being only by scrolling to it. The
    // rows out of sight are given up in turn, since the total stays under 30.
    list->jumpToBottom();
    ASSERT_NE(popup->rowOf(many.size() - 1), nullptr);
    EXPECT_EQ(text(*popup->rowOf(many.size() - 1), "labAttackName"), "Last");
    EXPECT_LT(rows(*popup).size(), 30u);
}

TEST_F(AttackFortressTest, ATapOnACastleShowsItOnTheWorldMapAndRemovesThePopup) {
    LayerManager::add<WorldViewsDouble>("GameWorldLayer", "StandInScreen.csb");
    auto world = std::dynamic_pointer_cast<WorldViewsDouble>(LayerManager::createLayer("GameWorldLayer", view));
    ASSERT_NE(world, nullptr);
    auto popup = open();
    ASSERT_NE(popup, nullptr);
    const Castle c = castle(36);
    // The first troop aims at a tile without a castle and the second at castle 36, so one list
    // covers both the dead and the live target.
    answer({troop("Kestrel", 2005, 0, 2, 7, 11), troop("Rook", 2002, 0, 4, c.x, c.y)});
    step(0.2f);  // the list has scrolled to its top
    // The empty target of the first row takes no tap.
    tap(*target(*rows(*popup)[0]));
    EXPECT_TRUE(world->tiles.empty());
    EXPECT_NE(popup->getParent(), nullptr);

    tap(*target(*rows(*popup)[1]));
    // A frame of no length: what the tap leaves for the next frame gets done without any time
    // passing.
    step(0);
    // Whole lists are compared, which also rules out a second scene change or a second jump to a
    // tile.
    EXPECT_EQ(world->shown, (std::vector<korvane::SceneType>{korvane::SceneType::kWorld}));
    EXPECT_EQ(world->tiles, (std::vector<std::pair<int, int>>{{c.x, c.y}}));
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(LayerManager::getModal("AttackFortressLayer"), nullptr);
}

}  // namespace
