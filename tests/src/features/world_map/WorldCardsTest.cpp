// The cards the world map opens, through the real screen registry: the player card's refusals in their
// order, follow and unfollow, the bookmark tags, the mine card's name and scout price, the NPC city's
// garrison, the nearby list and the world introduction's tabs.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/army/ArmyLayer.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/features/world_map/NearbyLayer.h"
#include "src/features/world_map/PopWorldIntroduce.h"
#include "src/features/world_map/WorldCards.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
namespace proto = korvane::proto;

// Opens cards through the registry with a known player and keeps outgoing requests in a list
// instead of sending them. Tests tap a card's buttons, then look at that list, the last notice and
// the card itself; server answers are played in by dispatching their message or calling the card's
// handler.
class WorldCardsTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        // Later tests depend on these numbers: the own base at (312,325) is matched by place,
        // guild 7 makes a base a guild mate's, and 779 diamonds is one short of the 780 that
        // spying on a level 12 base costs.
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_cid(500001);
        c->set_basex(312);
        c->set_basey(325);
        c->set_guildid(7);
        c->set_diamondres(779);
        Player::instance().charInfo = c;
        // A request without a body is stored with an empty string, so the list still counts it.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    void TearDown() override {
        // The transport holds this fixture's pointer and writes to its list, so it is dropped
        // first, before the base class tears down and the fixture goes away.
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        // The config is static and would outlast the test, so it is reset for the next one.
        korvane::GConfig::reset();
    }
    std::vector<std::pair<int, std::string>> sent;
    int count(int id) const {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [id](const auto& s) { return s.first == id; }));
    }
    // Unpacks a request body into its numbers in the order sent, such as x, y and then the
    // bookmark tags.
    static std::vector<std::int64_t> ints(const std::string& body) {
        proto::IntValuesProto v;
        v.ParseFromString(body);
        return {v.values().begin(), v.values().end()};
    }
    // The newest notice is at the back; with none shown the result is empty, so a comparison fails
    // instead of reading an empty list.
    std::string lastNotice() const { return LayerManager::notices().empty() ? "" : LayerManager::notices().back(); }

    // The defaults describe another player's base that nothing protects: no guild, a level above
    // the attack limit, and an id unlike the own 500001. A test names only what it changes.
    struct Base {
        bool protectedBase = false;
        int guild = 0, level = 20, playerId = 20002;
        bool onMap = true;
    };
    // The id and level go into both the player info and the map tile, so the two agree. With onMap
    // false the place and the tile are left out together, as for a card opened from somewhere
    // other than the map.
    std::shared_ptr<korvane::PlayerScanPop> card(const Base& b) {
        engine::Value args = engine::Value::record();
        auto info = std::make_shared<proto::OtherPlayerInfoProto>();
        info->set_id(b.playerId);
        info->set_name("Brannoc");
        info->set_level(b.level);
        args["info"] = engine::Value(engine::MessagePtr(info));
        if (b.onMap) {
            args["x"] = 316;
            args["y"] = 322;
            auto t = std::make_shared<proto::MapNodeProto>();
            t->set_playerid(b.playerId);
            t->set_playerlevel(b.level);
            t->set_playerguildid(b.guild);
            t->set_isinnowarprotection(b.protectedBase);
            args["tiledata"] = engine::Value(engine::MessagePtr(t));
        }
        auto popup = std::dynamic_pointer_cast<korvane::PlayerScanPop>(
            LayerManager::createModal("PlayerScanPop", args));
        EXPECT_NE(popup, nullptr);
        return popup;
    }
    // The box is a child of the card that asked, so it is looked up there and not in the registry.
    // A failed assertion leaves only this helper; the calling test goes on.
    static void confirmBox(engine::Node& parent) {
        auto box = std::dynamic_pointer_cast<korvane::MessageBox>(parent.getChildByName("Popup11"));
        ASSERT_NE(box, nullptr);
        box->confirm();
    }
};

TEST_F(WorldCardsTest, AttackAndSpyRefusalsInTheirOrder) {
    struct Case {
        Base base;
        int attackNotice;  // 0: the army screen opens
        int spyNotice;     // 0: the spy box opens
    };
    // The first row meets all three refusals at once, protected, same guild 7 and level 5, and
    // must give the protection notice, which fixes the order. The next rows take the reasons away
    // one by one. Level 12 is still refused and 13 is the first that passes. Only protection also
    // stops spying.
    for (const auto& c : std::vector<Case>{{{true, 7, 5}, 2103, 2101},
                                           {{false, 7, 30}, 2125, 0},
                                           {{false, 0, 12}, 2126, 0},
                                           {{false, 0, 13}, 0, 0}}) {
        SCOPED_TRACE(c.attackNotice);
        auto popup = card(c.base);
        tap(*popup->child("btnAtk"));
        if (c.attackNotice) {
            EXPECT_EQ(lastNotice(), TT(c.attackNotice).text());
            EXPECT_FALSE(LayerManager::isShowing("ArmyLayer"));
        } else {
            ASSERT_TRUE(LayerManager::isShowing("ArmyLayer"));
            auto army = std::dynamic_pointer_cast<korvane::ArmyLayer>(LayerManager::live("ArmyLayer"));
            ASSERT_NE(army, nullptr);
            EXPECT_EQ(army->targetType(), "worldPos");
            // The row that may attack ends here: its army screen is cleared away and the spy
            // button is not tried.
            LayerManager::removeAllLayers();
            continue;
        }
        tap(*popup->child("btnSpy"));
        if (c.spyNotice) EXPECT_EQ(lastNotice(), TT(c.spyNotice).text());
        else EXPECT_NE(popup->getChildByName("Popup11"), nullptr);
        popup->removeFromParent();
    }
}

TEST_F(WorldCardsTest, SpyingCostsCrystalByLevelAndGoesUnderTheMask) {
    auto popup = card({false, 0, 12});
    tap(*popup->child("btnSpy"));
    confirmBox(*popup);  // 780 crystal, 779 held
    EXPECT_EQ(lastNotice(), TT(korvane::txt::worldview::NotEnoughDiamonds).text());
    // The shortage is found before anything is sent, so a refused spy leaves no request behind.
    EXPECT_EQ(count(svr::C2S_MAP_SPY_NODE), 0);
    // Exactly the price is enough: 780 held against 780 asked goes through.
    Player::instance().charInfo->set_diamondres(780);
    tap(*popup->child("btnSpy"));
    confirmBox(*popup);
    ASSERT_EQ(count(svr::C2S_MAP_SPY_NODE), 1);
    EXPECT_EQ(ints(sent.back().second), (std::vector<std::int64_t>{316, 322}));
    EXPECT_EQ(popup->getParent(), nullptr);  // the card closed
}

TEST_F(WorldCardsTest, CardsWithoutAPlaceOrOfTheOwnBase) {
    // The last false leaves the card without a place, so the actions that need coordinates are
    // hidden and the position reads as unknown.
    auto popup = card({false, 0, 20, 20002, false});
    EXPECT_FALSE(popup->canActOnBase());
    for (const char* b : {"btnSpy", "btnAtk", "btnCollection"}) EXPECT_FALSE(popup->child(b)->isVisible()) << b;
    EXPECT_EQ(popup->child<engine::ui::Text>("labPos")->getString(), TT(korvane::txt::parts::Unknown).text());
    popup->removeFromParent();

    // The info keeps its default id 0, not the player's 500001, so it is the place (312,325) that
    // makes this card the own base's.
    engine::Value args = engine::Value::record();
    args["info"] = engine::Value(engine::MessagePtr(std::make_shared<proto::OtherPlayerInfoProto>()));
    args["x"] = 312;
    args["y"] = 325;
    auto own = std::dynamic_pointer_cast<korvane::PlayerScanPop>(LayerManager::createModal("PlayerScanPop", args));
    EXPECT_EQ(own->showType(), 1);
    EXPECT_TRUE(own->child("laySelfBoard")->isVisible());
    EXPECT_FALSE(own->child("layOtherBoard")->isVisible());
    // Guild id 0 means no guild. The button then gives a notice, and the card stays open, as the
    // last check shows.
    Player::instance().charInfo->set_guildid(0);
    tap(*own->child("btnEnterGuild"));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::worldview::NotInLegion).text());
    EXPECT_NE(own->getParent(), nullptr);
}

TEST_F(WorldCardsTest, FollowAndUnfollowSendTheirRequestsAndFollowTheAnswers) {
    // The follow state is 1 when not following, 3 once the follow is confirmed and 2 when the two
    // have become friends. Unfollowing brings it back to 1.
    auto popup = card({});
    EXPECT_EQ(popup->followState(), 1);
    tap(*popup->child("btnAddFriend"));
    EXPECT_EQ(count(svr::C2S_SOCIAL_ADD_CONCERN), 1);
    // Any loading cover is removed so that the cool-down, and not the cover, is what stops the
    // second tap.
    LayerManager::removeLoading();
    tap(*popup->child("btnAddFriend"));  // within the one-second cool-down
    EXPECT_EQ(count(svr::C2S_SOCIAL_ADD_CONCERN), 1);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::common::WaitMomentFollowingAgain).text());
    // The answers carry the other player's id, which has to be the card's 20002 for its state to
    // move.
    korvane::globalDispatcher().dispatch(svr::S2C_ADD_CONCERN_SUCCESS, engine::Value(20002));
    EXPECT_EQ(popup->followState(), 3);
    korvane::globalDispatcher().dispatch(svr::S2C_SOCIAL_BECOME_FRIEND, engine::Value(20002));
    EXPECT_EQ(popup->followState(), 2);
    LayerManager::removeLoading();
    // No time has been advanced since the refused tap, yet this request goes out: the cool-down
    // holds back following but not unfollowing.
    tap(*popup->child("btnAddFriend"));
    EXPECT_EQ(count(svr::C2S_SOCIAL_REMOVE_CONCERN), 1);
    korvane::globalDispatcher().dispatch(svr::S2C_SOCIAL_REMOVE_CONCERN, engine::Value(20002));
    EXPECT_EQ(popup->followState(), 1);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::worldview::Unfollowed).text());
}

TEST_F(WorldCardsTest, BookmarkTags) {
    engine::Value args = engine::Value::record();
    args["x"] = 10;
    args["y"] = 20;
    args["name"] = "Brannoc";
    auto bookmark = std::dynamic_pointer_cast<korvane::BookmarkPopup>(LayerManager::createModal("Popup12", args));
    ASSERT_NE(bookmark, nullptr);
    for (const auto& [toggle, word] :
         {std::pair{"btnRes", 42006}, std::pair{"btnEnemy", 42007}, std::pair{"btnAlly", 42008}}) {
        auto caption = std::dynamic_pointer_cast<engine::ui::Text>(
            bookmark->child(toggle)->getChildByName("labTagName"));
        ASSERT_NE(caption, nullptr) << toggle;
        EXPECT_EQ(caption->getString(), TT(word).text()) << toggle;
    }
    // The tags are separate toggles that add up. Enemy and ally stay on and together make 6; the
    // resource tag is tapped twice, so it is off again and adds nothing.
    tap(*bookmark->child("btnEnemy"));
    tap(*bookmark->child("btnAlly"));
    tap(*bookmark->child("btnRes"));
    tap(*bookmark->child("btnRes"));
    EXPECT_EQ(bookmark->tags(), 6);
    tap(*bookmark->child("btnSave"));
    ASSERT_EQ(count(svr::C2S_ADD_2_FAVORITE), 1);
    // The saved request lists the place first and the tag sum last.
    EXPECT_EQ(ints(sent.back().second), (std::vector<std::int64_t>{10, 20, 6}));
}

TEST_F(WorldCardsTest, TheMineCardNamesTheMineAndPricesTheScout) {
    // For a mine the prop is its level: 5 appears in front of the name and again in the level
    // label.
    engine::Value mine = engine::Value::record();
    mine["x"] = 40;
    mine["y"] = 41;
    mine["type"] = korvane::mdl::MapNodeType::OilMine;
    mine["prop"] = 5;
    auto targetCard = std::dynamic_pointer_cast<korvane::TargetInfoLayer>(
        LayerManager::createModal("TargetInfoLayer", mine));
    ASSERT_NE(targetCard, nullptr);
    EXPECT_EQ(targetCard->targetName(),
              "5" + TT(korvane::txt::production::LevelSuffix).text() + TT(korvane::txt::things::OilWell).text());
    EXPECT_EQ(targetCard->child<engine::ui::Text>("labLevel")->getString(), "Lv.5");
    engine::Director::instance().step(0.016f);
    tap(*targetCard->child("btnScout"));
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(targetCard->getChildByName("Popup11"));
    // These checks come before the box's own so that a failure tells its cause: the card closed,
    // the button was hidden, no box was made, or the child of that name is of another type.
    ASSERT_NE(targetCard->getParent(), nullptr);
    ASSERT_TRUE(targetCard->child("btnScout")->isVisible());
    ASSERT_NE(targetCard->getChildByName("Popup11"), nullptr);
    ASSERT_NE(box, nullptr);
    // The price of 180 for this level 5 mine stands between two translated pieces, so the sentence
    // is compared as a whole.
    EXPECT_EQ(box->text(),
              TT(korvane::txt::shop::Spend).text() + "180" + TT(korvane::txt::worldview::DiamondsScoutMine).text());
    // The 779 diamonds held cover the 180, so confirming sends the request at once.
    box->confirm();
    EXPECT_EQ(count(svr::C2S_MAP_SPY_NODE), 1);
}

TEST_F(WorldCardsTest, TheNpcCityShowsItsGarrison) {
    engine::Value args = engine::Value::record();
    args["npcCityId"] = 3;
    args["x"] = 307;
    args["y"] = 332;
    // The city is a layer and not a modal, so it is created and later checked by its layer name.
    // The place in its label comes straight from the arguments.
    auto city = LayerManager::createLayer("NpcCityLayer", nullptr, args);
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->child<engine::ui::Text>("labPos")->getString(), "(307,332)");
    auto troops = std::dynamic_pointer_cast<korvane::TroopsView>(city->child("troopsView"));
    ASSERT_NE(troops, nullptr);
    // Garrison 1003 of the sample data: every slot but the third.
    for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(troops->isEmpty(slot), slot == 3) << slot;
    tap(*city->child("btnClose"));
    EXPECT_FALSE(LayerManager::isShowing("NpcCityLayer"));
}

TEST_F(WorldCardsTest, TheNearbyListDropsTheOwnBaseOnceAndHidesOnATap) {
    auto nearby = std::dynamic_pointer_cast<korvane::NearbyLayer>(LayerManager::createModal("NearbyLayer"));
    ASSERT_NE(nearby, nullptr);
    // Opening the list asks the server once. The answers below are handed to the handler directly.
    EXPECT_EQ(count(svr::C2S_MAP_GET_NEARBY_NODES), 1);
    proto::MapNearByListProto list;
    // The own base is sent twice on purpose. One copy is dropped and the other kept, so three
    // nodes leave two rows, with (315,320) second.
    for (auto [x, y, type] : {std::tuple{312, 325, 100}, {312, 325, 100}, {315, 320, 1}}) {
        auto* n = list.add_nearbynodes();
        n->set_x(x);
        n->set_y(y);
        n->set_nodetype(type);
        n->set_level(21);
        n->set_curprosp(80);
        n->set_totalprosp(100);
    }
    nearby->onNearbyNodes(list);
    ASSERT_EQ(nearby->dataInfo().size(), 2u);
    EXPECT_EQ(nearby->dataInfo()[1].x(), 315);
    auto lv = nearby->child<engine::ui::ListView>("lvNearby");
    ASSERT_EQ(lv->getItems().size(), 2u);
    auto empty = nearby->child("labNearbyEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isVisible());
    // An answer with nothing but the own base says there is nothing, rather than showing a bare list.
    proto::MapNearByListProto alone;
    *alone.add_nearbynodes() = list.nearbynodes(0);
    nearby->onNearbyNodes(alone);
    EXPECT_TRUE(lv->getItems().empty());
    EXPECT_TRUE(empty->isVisible());

    // A list far longer than the popup shows builds the rows in sight, and a row's tap still goes to its own
    // node once the list has scrolled.
    proto::MapNearByListProto many;
    // The x values run from 0 to 599 and y from 0 to 4, so no node lies on the own base at
    // (312,325) and all 3000 stay. The last, i = 2999, is at 2999 % 600 = 599 and 2999 / 600 = 4.
    for (int i = 0; i < 3000; ++i) {
        auto* n = many.add_nearbynodes();
        n->set_x(i % 600);
        n->set_y(i / 600);
        n->set_nodetype(1);
        n->set_level(5);
    }
    nearby->onNearbyNodes(many);
    ASSERT_EQ(nearby->dataInfo().size(), 3000u);
    // The data holds every node while the view holds only a few rows, so the two sizes must not be
    // expected to match for a long list.
    EXPECT_LT(lv->getItems().size(), 30u);
    lv->jumpToBottom();
    // Read after the jump, since scrolling changes which rows exist.
    const auto items = lv->getItems();
    // Guards the index below, which counts back from the end.
    ASSERT_GE(items.size(), 3u);
    // Reads a row's position label at whatever depth the walk finds it. Returning true goes on to
    // the next node and false stops at the match; a row without the label gives an empty string.
    auto pos = [](engine::ui::Widget& row) {
        std::string text;
        row.enumerateChildren([&](engine::Node& n) {
            if (n.getName() != "labPos") return true;
            text = std::dynamic_pointer_cast<engine::ui::Text>(n.shared_from_this())->getString();
            return false;
        });
        return text;
    };
    EXPECT_EQ(pos(*items[items.size() - 2]), "(599,4)");  // the last node's row, above the end spacer
}

TEST_F(WorldCardsTest, TheIntroductionShowsItsTabsAndHelpClosesIt) {
    auto intro = std::dynamic_pointer_cast<korvane::PopWorldIntroduce>(LayerManager::createModal("PopWorldIntroduce"));
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->currentPage(), 1);
    EXPECT_TRUE(intro->page(1)->isVisible());
    auto bullet = std::dynamic_pointer_cast<engine::ui::Text>(intro->child("item_0")->getChildByName("lab"));
    // Only the first ten bytes of the text are searched for, anywhere in the label, so the label
    // may add to the text or break it up further on.
    EXPECT_NE(bullet->getString().find(TT(korvane::txt::worldview::TapEnemyBaseChoose).text().substr(0, 10)),
              std::string::npos);
    // Cooperation is the third page. Showing it hides the first, but the first page's label keeps
    // its text.
    tap(*intro->child("btnCooperation"));
    EXPECT_TRUE(intro->page(3)->isVisible());
    EXPECT_FALSE(intro->page(1)->isVisible());
    EXPECT_NE(bullet->getString().find(TT(korvane::txt::worldview::TapEnemyBaseChoose).text().substr(0, 10)),
              std::string::npos);  // unchanged
    advance(15);                   // a whole turn of the attack loop runs without harm once shown again
    tap(*intro->child("btnAttack"));
    // The same fifteen seconds are run twice, first with the attack page hidden and now with it in
    // view.
    advance(15);
    tap(*intro->child("btnHelp"));
    EXPECT_EQ(intro->getParent(), nullptr);
}

}  // namespace
