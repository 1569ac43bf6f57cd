// The war screens over the war map through the screen registry on their shipped layouts: the room list and
// its fast entry, the season notice once per server day, the fort details' attack refusals and garrison
// rows, the troop list bound to its room, and the news and battle mails of one room. The war map view is a
// recording stand-in reached through a game-world container of the tests' own.
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/Startup.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/cross_war/CrossWarMilitaryBaseInfoLayer.h"
#include "src/features/cross_war/CrossWarMilitaryLayer.h"
#include "src/features/cross_war/CrossWarPopupNotice.h"
#include "src/features/cross_war/CrossWarSelectRoom.h"
#include "src/features/cross_war/CrossWarTroopList.h"
#include "src/features/cross_war/CrossWarTroopMapPort.h"
#include "src/features/cross_war/CrossWarTroopsDetailsLayer.h"
#include "src/ui/widgets/CustomListView.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/core/data/GConfig.h"
#include "src/core/model/Enums.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace {

using korvane::LayerManager;
using korvane::SceneType;
using korvane::TT;
namespace proto = korvane::proto;
namespace mdl = korvane::mdl;
namespace ui = engine::ui;

// The war map as the screens see it.
class FakeMap : public engine::Node, public korvane::CrossWarMapPort {
public:
    // A call without a room is not recorded, so the number of entries in inits is the number of
    // times a room was really handed to the map.
    void init(const proto::CrossRoomBriefProto* room) override {
        if (room) inits.push_back(*room);
    }
    // Hands out the member by reference, so a test that assigns bound while a screen is open
    // changes what the screen reads next.
    const std::optional<proto::CrossRoomBriefProto>& getCrossWarRoomData() const override { return bound; }
    // Null means that no brief has arrived for the fort, which is how a test puts a screen in
    // front of an unknown holder. Otherwise the pointer goes into the std::map itself, where it
    // stays good while other forts are added and until that fort's entry is erased.
    const proto::CrossRoomMapNodeBriefProto* fortBrief(int fortId) const override {
        auto it = briefs.find(fortId);
        return it == briefs.end() ? nullptr : &it->second;
    }
    void enterMoveTroopStatus(int roomid, int fortId, std::int64_t troopId) override {
        moves.push_back({roomid, fortId, troopId});
    }
    void moveToCrossWarMilitaryBaseById(int fortId) override { centred.push_back(fortId); }

    // Empty until a test assigns it. The fort details take the room's state and level band from
    // here when the attack is pressed.
    std::optional<proto::CrossRoomBriefProto> bound;
    // Keyed by fort id. The key decides which fort a brief belongs to here, so an entry may leave
    // its own nodeid unset.
    std::map<int, proto::CrossRoomMapNodeBriefProto> briefs;
    std::vector<proto::CrossRoomBriefProto> inits;
    // Room, fort and troop id of each move request, in the order in which the requests came.
    std::vector<std::tuple<int, int, std::int64_t>> moves;
    // Fort ids the screens asked the map to centre on, in call order.
    std::vector<int> centred;
};

// Holds one FakeMap and gives that same object from showView and from view, so what a screen does
// through either is seen by the test through map(). The interface changes are only logged.
class FakeWorld : public korvane::ViewBase, public korvane::GameWorldViews {
public:
    explicit FakeWorld(const engine::Value&) {}
    void changeUI(const std::string& ui) override { uis.push_back(ui); }
    // Just the war scene has a view. Any other scene gives null, so a screen that asks for the
    // wrong one does not reach the recorder.
    engine::NodePtr showView(SceneType type) override { return type == SceneType::kCrossWar ? map : nullptr; }
    void hideView(SceneType) override {}
    engine::NodePtr view(SceneType type) const override { return type == SceneType::kCrossWar ? map : nullptr; }
    std::shared_ptr<FakeMap> map = std::make_shared<FakeMap>();
    std::vector<std::string> uis;
};

// Runs on top of the chat fixture, which supplies the player, the view, the recorded requests and
// feed. It adds a game world holding the recording map, plus builders whose numbers the
// expectations below are worked out from.
class CrossWarTest : public chattest::ChatTest {
protected:
    static constexpr int kRoom = 3, kGuild = 12;
    // The base runs first, since the lines below use its player and its view. The world has to be
    // in place before a test opens a screen, because the screens reach the map through it.
    void SetUp() override {
        ChatTest::SetUp();
        me().set_guildid(kGuild);
        // Level 30 lies inside the 20 to 40 band that room() sets, so a test that leaves the level
        // alone is never refused for it.
        me().set_lv(30);
        // Registered before it is created, because createLayer looks the class up by this name.
        LayerManager::add<FakeWorld>("GameWorldLayer", "");
        LayerManager::createLayer("GameWorldLayer", view);
        world = std::dynamic_pointer_cast<FakeWorld>(LayerManager::live("GameWorldLayer"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so map() can dereference
        // world without a check of its own.
        ASSERT_TRUE(world);
    }
    // Goes through the fixture's own pointer, not through the layer manager, so the records can
    // still be read after removeAllLayers.
    FakeMap& map() { return *world->map; }
    // Counts the requests sent under this id since the recording began. Tests that send the same
    // request more than once compare it with an earlier count.
    std::size_t count(int id) const { return bodies(id).size(); }

    // Takes now in seconds and writes milliseconds. From now, the start is 600 s away (10m00s),
    // the end 7200 s (02h00m) and the end of the current state 90 s (01m30s). The three differ so
    // that a countdown tells which field it was read from. With the default of 0 the times lie
    // just after the epoch, which suits tests that look at no countdown.
    static proto::CrossRoomBriefProto room(int id, int status, std::int64_t now = 0) {
        proto::CrossRoomBriefProto r;
        r.set_roomid(id);
        r.set_status(status);
        r.set_starttime((now + 600) * 1000);
        r.set_endtime((now + 7200) * 1000);
        r.set_statusendtime((now + 90) * 1000);
        // Both ends of the band belong to it: the refusal cases let levels 20 and 40 through and
        // turn 19 and 41 away.
        r.set_minplayerlevel(20);
        r.set_maxplayerlevel(40);
        return r;
    }
    // Each troop carries 25 tanks, 10 in slot 0 and 15 in slot 5, and is bound for fort 5. With
    // player false the legion name and server number stay unset, which together with owner 0 gives
    // the shape of a fort's own garrison.
    static proto::MovingTroopProto troop(std::int64_t id, int status, int owner, const std::string& name,
                                         bool player = true) {
        proto::MovingTroopProto t;
        t.set_uniqid(id);
        t.set_type(mdl::MovingTroopType::CrossNormal);
        t.set_status(status);
        t.set_ownerid(owner);
        t.set_sendername(name);
        t.set_targetx(5);
        if (player) {
            t.set_senderguildname("Iron");
            t.set_si(7);
        }
        // Slots count from 0 here, while the formation in the details counts from 1, so these two
        // show up there as places 1 and 6.
        for (int slot : {0, 5}) {
            auto* u = t.add_units();
            u->set_slotid(slot);
            u->mutable_tankinfo()->set_id(101);
            u->mutable_tankinfo()->set_count(10 + slot);
        }
        return t;
    }
    // Null when the screen is not open or is of another class, so callers assert on the result
    // before using it.
    template <class T>
    static std::shared_ptr<T> top(const std::string& name) {
        return std::dynamic_pointer_cast<T>(LayerManager::live(name));
    }
    static std::string textOf(const engine::Node& node, const std::string& name) {
        auto t = std::dynamic_pointer_cast<ui::Text>(node.findChildByName(name));
        return t ? t->getString() : "<none>";
    }
    std::shared_ptr<FakeWorld> world;
};

// ---- rooms ----------------------------------------------------------------------------------------------

TEST_F(CrossWarTest, FastEntryEntersTheOnlyRoomAndOtherListsStayOpen) {
    // The screen is opened with or without the fast-entry argument, then gets a list of the given
    // length. Only the pair of fast entry and exactly one room should lead straight to the map.
    struct Case {
        const char* what;
        bool fast;
        int rooms;
        bool enters;
    };
    for (const Case& c : {Case{"fast, one room", true, 1, true}, Case{"fast, two rooms", true, 2, false},
                          Case{"fast, none", true, 0, false}, Case{"no fast entry, one room", false, 1, false}}) {
        SCOPED_TRACE(c.what);
        // The same map serves all the cases, so the room entered in the first would otherwise be
        // counted again in the next.
        map().inits.clear();
        // Taken just before the opening, so the check after it proves that each opening sends one
        // new request.
        const auto asked = count(svr::C2S_CROSS_GET_ROOM_LIST);
        // A true value asks for fast entry, and an empty value stands for an ordinary opening.
        LayerManager::createLayer("CrossWarSelectRoom", nullptr, c.fast ? engine::Value(true) : engine::Value());
        EXPECT_EQ(count(svr::C2S_CROSS_GET_ROOM_LIST), asked + 1);
        EXPECT_EQ(last<proto::IntValuesProto>(svr::C2S_CROSS_GET_ROOM_LIST).values_size(), 0);
        proto::CrossRoomListProto list;
        // The rooms are in the ended state, so the entering case also shows that fast entry does
        // not wait for a running war.
        for (int i = 0; i < c.rooms; ++i) *list.add_rooms() = room(kRoom + i, mdl::RoomStatus::GameEnded);
        feed(svr::S2C_CROSS_ROOM_LIST, list);
        // Entering closes the room list by itself. In the other cases it has to stay open.
        EXPECT_EQ(LayerManager::isShowing("CrossWarSelectRoom"), !c.enters);
        ASSERT_EQ(map().inits.size(), c.enters ? 1u : 0u);
        if (c.enters) {
            EXPECT_EQ(map().inits[0].roomid(), kRoom);
            EXPECT_EQ(world->uis.back(), "crossWar");
        } else {
            auto screen = top<korvane::CrossWarSelectRoom>("CrossWarSelectRoom");
            ASSERT_TRUE(screen);
            // An empty list still holds one row, the one that carries the empty text. So 0 rooms
            // give max(0, 1) = 1 row and 2 rooms give 2.
            EXPECT_EQ(screen->list()->getItems().size(), static_cast<std::size_t>(std::max(c.rooms, 1)));
            if (c.rooms == 0) {
                EXPECT_EQ(textOf(*screen->list()->getItems()[0], "labEmpty"),
                          TT(korvane::txt::crosswarscreens::NoWarRoomOpen).text());
            }
            // Only the cases that stay open need this, so that the next one starts from a newly
            // opened screen.
            LayerManager::removeLayer("CrossWarSelectRoom");
        }
    }
}

// Lists rooms 3 and 4, changes a room that is not listed and then room 3, and compares the status
// lines. Row 1 has to keep the text it had before either message.
TEST_F(CrossWarTest, AStatusChangeRedrawsOnlyItsRoomsRow) {
    LayerManager::createLayer("CrossWarSelectRoom");
    auto screen = top<korvane::CrossWarSelectRoom>("CrossWarSelectRoom");
    ASSERT_TRUE(screen);
    const std::int64_t now = korvane::Player::instance().getServerTime();
    proto::CrossRoomListProto list;
    *list.add_rooms() = room(kRoom, mdl::RoomStatus::NotStarted, now);
    *list.add_rooms() = room(kRoom + 1, mdl::RoomStatus::NotStarted, now);
    feed(svr::S2C_CROSS_ROOM_LIST, list);
    // Looks the row up again on each call, so the reading holds even if a message replaced the
    // row's node.
    auto line = [&](std::size_t i) { return textOf(*screen->list()->getItems()[i], "labStatus"); };
    const std::string waiting = line(1);
    // Room 8 is not in the list. If the handler fell back to some row instead of matching the id,
    // room 0's status below would change.
    feed(svr::S2C_CROSS_ROOM_STATUS_CHANGED, room(kRoom + 5, mdl::RoomStatus::AllDone, now));  // not listed
    EXPECT_EQ(screen->room(0).status(), mdl::RoomStatus::NotStarted);
    feed(svr::S2C_CROSS_ROOM_STATUS_CHANGED, room(kRoom, mdl::RoomStatus::AllDone, now));
    EXPECT_EQ(line(0), TT(korvane::txt::crosswarmap::War).text());
    EXPECT_EQ(line(1), waiting);
}

// Calls the static statusLine directly, with the same now for the room's times and for the
// reading, so the expected countdowns are exact and do not depend on how long the test runs.
TEST_F(CrossWarTest, RoomStatusLinesByStateWithTheirCountdowns) {
    namespace RS = mdl::RoomStatus;
    const std::int64_t now = korvane::Player::instance().getServerTime();
    using Line = korvane::CrossWarSelectRoom::StatusLine;
    struct Case {
        int status;
        std::string text;
        korvane::Rgb color;
    };
    // The countdown's source depends on the state: a room not started counts to its start (600 s,
    // 10m00s), a running one to its end (7200 s, 02h00m), and the two closing states to the end of
    // the state (90 s, 01m30s). A finished room has a fixed text, and the unlisted status 7 gives
    // an empty white line.
    const Case cases[] = {
        {RS::NotStarted, korvane::TF(korvane::txt::crosswarscreens::StartsIn, {std::string("10m00s")}).text(),
         korvane::CLR::YELLOW},
        {RS::GameStarted, korvane::TF(korvane::txt::crosswarmap::InBattle, {std::string("02h00m")}).text(),
         korvane::CLR::GREEN},
        {RS::GameEnded, korvane::TF(korvane::txt::crosswarmap::InBattle, {std::string("01m30s")}).text(),
         korvane::CLR::RED},
        {RS::EnterFinish, korvane::TF(korvane::txt::crosswarmap::InBattle, {std::string("01m30s")}).text(),
         korvane::CLR::RED},
        {RS::AllDone, TT(korvane::txt::crosswarmap::War).text(), korvane::CLR::GRAY},
        {7, "", korvane::CLR::WHITE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const Line line = korvane::CrossWarSelectRoom::statusLine(room(kRoom, c.status, now), now);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.color, c.color);
    }
    // A countdown whose time has passed shows the number 0.
    auto past = room(kRoom, RS::NotStarted, now - 3600);
    // The start was set to now - 3600 + 600, which is 3000 s ago. The line must not show a
    // negative time.
    EXPECT_EQ(korvane::CrossWarSelectRoom::statusLine(past, now).text,
              korvane::TF(korvane::txt::crosswarscreens::StartsIn, {std::string("0")}).text());
}

// ---- season notice ----------------------------------------------------------------------------------------

TEST_F(CrossWarTest, TheSeasonNoticeShowsOncePerServerDayAndItsCloseLetsTheQueueGoOn) {
    // This flag, the missing legion and the daily slot marked as used today keep other pop-ups out
    // of the queue, so its first step is the season notice's.
    korvane::Global.canShowFirstChargeAndSecondDay = false;
    me().set_guildid(0);
    const auto day = korvane::Player::instance().getServerDay();
    me().set_lastspindailyslotday(static_cast<int>(day));
    me().set_crosswaractive(mdl::CrossWarStatus::STARTED);
    // Builds the queue afresh, takes its first step and runs it by hand. The step is queued even
    // on days when nothing is to be shown, and decides that when it runs. A failed assertion here
    // leaves only the lambda, not the test.
    auto runQueue = [] {
        LayerManager::init();
        LayerManager::initPopChains();
        auto step = LayerManager::popChain().first();
        ASSERT_TRUE(step);  // only the season notice's step is queued
        step();
        // The queue is left paused, so finding it alive later can only come from the notice's own
        // close handler.
        LayerManager::popChain().pause();
    };
    runQueue();
    auto popup = [] {
        return std::dynamic_pointer_cast<korvane::CrossWarPopupNotice>(LayerManager::getModal("CrossWarPopupNotice"));
    };
    auto notice = popup();
    ASSERT_TRUE(notice);
    // The queue goes on through this handler. Without it, closing the notice would leave the later
    // steps waiting.
    EXPECT_TRUE(notice->hasOnClosed());
    auto& store = engine::UserDefault::instance();
    // The day is stored when the notice appears, not when it is closed, so a player who never
    // closes it is still not shown it twice that day.
    EXPECT_EQ(store.getStringForKey(korvane::_KK("CrossWarNotice")), std::to_string(day));
    tap(*notice->child("btnClose"));
    EXPECT_EQ(LayerManager::getModal("CrossWarPopupNotice"), nullptr);
    // The close button sets the paused queue going again.
    EXPECT_EQ(LayerManager::popChain().status(), korvane::PopChain::ALIVE);

    runQueue();  // the same day: nothing
    EXPECT_EQ(LayerManager::getModal("CrossWarPopupNotice"), nullptr);
    // Moving the stored day back by one has the same effect as the server's day moving on.
    store.setStringForKey(korvane::_KK("CrossWarNotice"), std::to_string(day - 1));
    runQueue();  // the next day: again, and its go button opens the rooms with fast entry without resuming
    notice = popup();
    ASSERT_TRUE(notice);
    tap(*notice->child("btnGo"));
    EXPECT_EQ(LayerManager::getModal("CrossWarPopupNotice"), nullptr);
    EXPECT_TRUE(LayerManager::isShowing("CrossWarSelectRoom"));
    // The go button leads to another screen, so the queue stays paused and no further pop-up comes
    // up over the room list.
    EXPECT_EQ(LayerManager::popChain().status(), korvane::PopChain::PAUSED);

    // A closed season never shows it and leaves the stored day alone.
    LayerManager::removeAllLayers();
    // The second showing stored today's day again. Resetting it takes the once-a-day check out of
    // play, so the closed season alone has to hold the notice back.
    store.setStringForKey(korvane::_KK("CrossWarNotice"), "0");
    me().set_crosswaractive(mdl::CrossWarStatus::CLOSED);
    runQueue();
    EXPECT_EQ(LayerManager::getModal("CrossWarPopupNotice"), nullptr);
    EXPECT_EQ(store.getStringForKey(korvane::_KK("CrossWarNotice")), "0");
}

// The three known season states have a text id each, and a state outside them, here 7, falls to
// the last text instead of to none.
TEST_F(CrossWarTest, TheNoticeTextFollowsTheSeason) {
    using N = korvane::CrossWarPopupNotice;
    EXPECT_EQ(N::contentText(mdl::CrossWarStatus::PRESTARTED), 23007);
    EXPECT_EQ(N::contentText(mdl::CrossWarStatus::STARTED), 23008);
    EXPECT_EQ(N::contentText(mdl::CrossWarStatus::PREENDED), 23009);
    EXPECT_EQ(N::contentText(7), 23010);
}

// ---- fort details ------------------------------------------------------------------------------------------

TEST_F(CrossWarTest, AttackRefusalsComeInOrder) {
    namespace RS = mdl::RoomStatus;
    // The refusal is the text id of the notice to show, and an empty one means that the attack may
    // go ahead.
    struct Case {
        const char* what;
        int status, guild, level;
        std::optional<int> refusal;
    };
    // The room's state is judged first, then the legion, then the level. The first row breaks all
    // three rules (not started, no legion, level 10) and must give the state's 23001. With the war
    // running, the same player gets the legion's 1796, not 23004 for the level.
    const Case cases[] = {
        {"not started beats no legion", RS::NotStarted, 0, 10, 23001},
        {"ended", RS::GameEnded, 0, 10, 23002},
        {"entry closed", RS::EnterFinish, kGuild, 30, 23002},
        {"awards out", RS::AwardDistributed, kGuild, 30, 23003},
        {"all done", RS::AllDone, kGuild, 30, 23003},
        {"no legion beats the level", RS::GameStarted, 0, 10, 1796},
        {"below the band", RS::GameStarted, kGuild, 19, 23004},
        {"above the band", RS::GameStarted, kGuild, 41, 23005},
        {"at the minimum", RS::GameStarted, kGuild, 20, std::nullopt},
        {"at the maximum", RS::GameStarted, kGuild, 40, std::nullopt},
        {"a state not listed", 7, kGuild, 30, std::nullopt},
    };
    // Both the legion and the level are set for every row, so nothing carries over from the row
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        me().set_guildid(c.guild);
        me().set_lv(c.level);
        EXPECT_EQ(korvane::CrossWarMilitaryBaseInfoLayer::attackRefusal(room(kRoom, c.status), me()), c.refusal);
    }
}

// Follows one fort's screen from the brief it opens with, through its garrison reply and the
// details of one row, to the move of the player's own troop, and then opens it again for an empty
// fort.
TEST_F(CrossWarTest, GarrisonRowsShowHoldingTroopsWithTheirNamesAndOnlyTheOwnMoves) {
    proto::CrossRoomMapNodeBriefProto holder;
    holder.set_nodeid(1);
    holder.set_lastwinnerguildid(44);
    // Stored before the screen opens, because the holder's label is checked before any reply has
    // been fed.
    map().briefs[1] = holder;  // a holder without a name shows its id
    LayerManager::createLayer("CrossWarMilitaryBaseInfoLayer", nullptr,
                              engine::Value::record({{"roomid", kRoom}, {"fortId", 1}}));
    auto screen = top<korvane::CrossWarMilitaryBaseInfoLayer>("CrossWarMilitaryBaseInfoLayer");
    ASSERT_TRUE(screen);
    // The request carries the fort's id as its second value.
    EXPECT_EQ(last<proto::IntValuesProto>(svr::C2S_CROSS_GET_ROOM_NODE_INFO).values(1), 1);
    EXPECT_EQ(textOf(*screen, "labCurGuild"), "44");
    EXPECT_EQ(textOf(*screen, "labTroopNum"), "0");
    // The garrison troop below has no sender name, so its row is expected to carry the fort's name
    // from this table.
    const std::string fort = *korvane::GCfg("LegionBattleConfig").byKey(1)->find("fortName");

    proto::CrossRoomMapNodeProto info;
    info.set_roomid(kRoom);
    info.set_nodeid(1);
    const auto hold = mdl::TroopStatus::OnHoldInNodeWait4Battle;
    *info.add_movingtroops() = troop(1, hold, kCid, "Steel");
    *info.add_movingtroops() = troop(2, hold, 0, "", false);
    *info.add_movingtroops() = troop(3, hold, 600001, "Ace");
    *info.add_movingtroops() = troop(4, mdl::TroopStatus::OnWay2Target, kCid, "Steel");
    // The copy differs from the real reply in the fort id alone, so only the check on the fort can
    // be what drops it.
    auto other = info;
    other.set_nodeid(2);
    feed(svr::S2C_CROSS_ROOM_NODE_INFO, other);  // another fort's reply
    EXPECT_TRUE(screen->rows().empty());
    feed(svr::S2C_CROSS_ROOM_NODE_INFO, info);
    // Four troops come in and three rows go up: the fourth is still on its way and holds nothing
    // yet.
    ASSERT_EQ(screen->rows().size(), 3u);
    EXPECT_EQ(textOf(*screen, "labTroo"), TT(korvane::txt::castlepanel::GarrisonTroops).text());
    // Three holding troops of 10 + 15 tanks make 75. The marching one would have brought it to
    // 100.
    EXPECT_EQ(textOf(*screen, "labTroopNum"), "75");
    struct Row {
        std::string name, guild;
        bool move;
    };
    // In order: the player's own troop, the only one that may be moved, the fort's garrison
    // without legion or server, and another player's troop of the same legion.
    const Row rows[] = {
        {"Steel", korvane::TF(korvane::txt::castlereports::Server, {std::string("Iron"), 7}).text(), true},
        {fort, "(NPC)", false},
        {"Ace", korvane::TF(korvane::txt::castlereports::Server, {std::string("Iron"), 7}).text(), false}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& row = *screen->list()->getItems()[i];
        EXPECT_EQ(textOf(row, "name"), rows[i].name);
        EXPECT_EQ(textOf(row, "guildName"), rows[i].guild);
        EXPECT_EQ(row.findChildByName("btnMove")->isVisible(), rows[i].move);
        // The row's data has to agree with its label, since the garrison's name is filled in and
        // is not part of the message.
        EXPECT_EQ(screen->rows()[i].showName, rows[i].name);
    }
    // The garrison's details name it after its fort; the own troop's move goes to the map and closes.
    screen->showDetails(1);
    auto details = top<korvane::CrossWarTroopsDetailsLayer>("CrossWarTroopsDetailsLayer");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->values()[1], fort);
    EXPECT_EQ(details->values()[3], TT(korvane::txt::crosswarscreens::Holding).text());
    // The units in slots 0 and 5 are places 1 and 6 of the formation. Place 2 is checked as empty
    // to show that nothing has shifted.
    EXPECT_FALSE(details->formation()->isEmpty(1));
    EXPECT_TRUE(details->formation()->isEmpty(2));
    EXPECT_FALSE(details->formation()->isEmpty(6));
    LayerManager::removeLayer("CrossWarTroopsDetailsLayer");
    // Row 0 is the own troop with id 1, so the map should receive room 3, fort 1, troop 1.
    screen->moveTroop(0);
    ASSERT_EQ(map().moves.size(), 1u);
    EXPECT_EQ(map().moves[0], std::make_tuple(kRoom, 1, std::int64_t{1}));
    EXPECT_FALSE(LayerManager::isShowing("CrossWarMilitaryBaseInfoLayer"));

    // No troops: the header says so and the total stays.
    LayerManager::createLayer("CrossWarMilitaryBaseInfoLayer", nullptr,
                              engine::Value::record({{"roomid", kRoom}, {"fortId", 1}}));
    // The move closed the first screen, so the pointer has to be taken again for the new one.
    screen = top<korvane::CrossWarMilitaryBaseInfoLayer>("CrossWarMilitaryBaseInfoLayer");
    // Only the troops are cleared. The room and fort ids stay, or the reply would be dropped as
    // another fort's and the header would not change.
    info.clear_movingtroops();
    feed(svr::S2C_CROSS_ROOM_NODE_INFO, info);
    EXPECT_EQ(textOf(*screen, "labTroo"), TT(korvane::txt::crosswarscreens::NoTroopHoldsFort).text());
    EXPECT_EQ(textOf(*screen, "labTroopNum"), "0");
}

// Opens the details for three forts and compares the attack button: fort 1 offers it, forts 0 and
// 56 do not. It also covers the arguments given as a plain list, where the other tests pass a
// record.
TEST_F(CrossWarTest, OnlyEdgeFortsOfferTheAttack) {
    for (const auto& [fort, shown] : {std::pair{1, true}, {0, false}, {56, false}}) {
        SCOPED_TRACE(fort);
        // The map view opens the details with the room and the fort as a list.
        LayerManager::createLayer("CrossWarMilitaryBaseInfoLayer", nullptr, engine::Value::list({kRoom, fort}));
        auto screen = top<korvane::CrossWarMilitaryBaseInfoLayer>("CrossWarMilitaryBaseInfoLayer");
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->roomId(), kRoom);
        EXPECT_EQ(screen->fortId(), fort);
        EXPECT_EQ(screen->child("btnAttack")->isVisible(), shown);
        EXPECT_EQ(textOf(*screen, "labCurGuild"), TT(korvane::txt::generals::NoneText).text());  // no brief yet
    }
}

// The player has a legion and a level inside the band, so the room's state alone decides between
// the refusal and the army screen.
TEST_F(CrossWarTest, TheAttackIsRefusedByNoticeOrOpensTheArmyScreen) {
    map().bound = room(kRoom, mdl::RoomStatus::NotStarted);
    LayerManager::createLayer("CrossWarMilitaryBaseInfoLayer", nullptr,
                              engine::Value::record({{"roomid", kRoom}, {"fortId", 1}}));
    auto screen = top<korvane::CrossWarMilitaryBaseInfoLayer>("CrossWarMilitaryBaseInfoLayer");
    ASSERT_TRUE(screen);
    // A refusal shows its notice and leaves the details open, so the player can try again.
    screen->attack();
    EXPECT_TRUE(noticed(TT(korvane::txt::crosswarscreens::WarNotStartedYet).text()));
    EXPECT_TRUE(LayerManager::isShowing("CrossWarMilitaryBaseInfoLayer"));
    // The room changes while the same screen stays open. The second press must see the new state,
    // so the room has to be read at the press and not kept from the opening.
    map().bound = room(kRoom, mdl::RoomStatus::GameStarted);
    screen->attack();
    EXPECT_TRUE(LayerManager::isShowing("ArmyLayer"));
    EXPECT_FALSE(LayerManager::isShowing("CrossWarMilitaryBaseInfoLayer"));
}

// ---- troop list ----------------------------------------------------------------------------------------------

TEST_F(CrossWarTest, TheTroopListTakesOnlyItsRoomsRepliesAndARepeatReplacesTheRows) {
    // This screen takes the bare room number as its argument, not a record.
    LayerManager::createLayer("CrossWarTroopList", nullptr, engine::Value(kRoom));
    auto list = top<korvane::CrossWarTroopList>("CrossWarTroopList");
    ASSERT_TRUE(list);
    const auto asked = last<proto::LongValuesProto>(svr::C2S_CROSS_GET_TROOPS_LIST);
    // The second value is the list's type, which comes back as the reply's type tag, and the third
    // is the player's own id.
    ASSERT_EQ(asked.values_size(), 3);
    EXPECT_EQ(asked.values(1), 1);
    EXPECT_EQ(asked.values(2), kCid);
    const std::int64_t now = korvane::Player::instance().getServerTime();
    proto::CrossRoomMovingTroopsProto reply;
    reply.set_roomid(kRoom + 1);
    reply.set_typetag(1);
    // Began 100 s ago and has 300 s to go, which the row shows as 05m00s.
    auto marching = troop(8, mdl::TroopStatus::OnWay2Target, kCid, "Steel");
    marching.set_starttime((now - 100) * 1000);
    marching.set_endtime((now + 300) * 1000);
    // Holding in fort 5, with an arrival time already 5 s past. Its row must show the holding text
    // and not a countdown.
    auto arrived = troop(9, mdl::TroopStatus::OnHoldInNodeWait4Battle, kCid, "Steel");
    arrived.set_endtime((now - 5) * 1000);
    *reply.add_movingtroops() = marching;
    *reply.add_movingtroops() = arrived;
    feed(svr::S2C_CROSS_GET_TROOPS_LIST, reply);  // another room's
    EXPECT_TRUE(list->troops().empty());
    // Only the room id is changed, so the reply refused a moment ago is now taken for that reason
    // alone.
    reply.set_roomid(kRoom);
    feed(svr::S2C_CROSS_GET_TROOPS_LIST, reply);
    // The same reply a second time has to replace the rows. Appending would give four instead of
    // two.
    feed(svr::S2C_CROSS_GET_TROOPS_LIST, reply);
    ASSERT_EQ(list->troops().size(), 2u);
    EXPECT_EQ(list->list()->dataCount(), 2u);
    // A frame runs before the rows are looked up, since rowOf gives null for an entry that has no
    // row.
    step(1.0f / 60);
    auto* first = list->rowOf(0);
    auto* second = list->rowOf(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(textOf(*first, "labTime"), "05m00s");
    // A marching troop cannot be redirected, so its move button stays hidden until it holds.
    EXPECT_FALSE(first->findChildByName("btnMove")->isVisible());
    EXPECT_EQ(textOf(*second, "labTime"), TT(korvane::txt::crosswarscreens::Holding).text());
    EXPECT_TRUE(second->findChildByName("btnMove")->isVisible());

    // The marching troop reported holding switches its row; one reported on its way again changes nothing.
    auto held = marching;
    // The arrival time is still 300 s ahead, so the switch below has to come from the status and
    // not from the clock.
    held.set_status(mdl::TroopStatus::OnHoldInNodeWait4Battle);
    // The change carries neither a room id nor a type tag, so the troop's own id is what ties it
    // to its row.
    proto::CrossRoomMovingTroopsProto change;
    *change.add_movingtroops() = held;
    feed(svr::S2C_CROSS_ROOM_TROOPS_CHANGED, change);
    // Read through the row pointer taken before the message: the row is redrawn in place and not
    // built anew.
    EXPECT_EQ(textOf(*first, "labTime"), TT(korvane::txt::crosswarscreens::Holding).text());
    EXPECT_TRUE(first->findChildByName("btnMove")->isVisible());
    EXPECT_FLOAT_EQ(first->findChildByName("imgBar")->getScaleX(), 0.0f);

    // The second troop has id 9 and target 5, so the move names room 3, fort 5 and troop 9. The
    // map is also centred on that fort, and the list closes to uncover it.
    list->moveTroop(1);
    ASSERT_EQ(map().moves.size(), 1u);
    EXPECT_EQ(map().moves[0], std::make_tuple(kRoom, 5, std::int64_t{9}));
    EXPECT_EQ(map().centred, std::vector<int>{5});
    EXPECT_FALSE(LayerManager::isShowing("CrossWarTroopList"));
}

// ---- news and battle mails -----------------------------------------------------------------------------------

TEST_F(CrossWarTest, BattleMailsAreFilteredByRoomAndTheListFollowsTheBox) {
    LayerManager::createLayer("CrossWarMilitaryLayer", nullptr, engine::Value::record({{"roomid", kRoom}}));
    auto screen = top<korvane::CrossWarMilitaryLayer>("CrossWarMilitaryLayer");
    ASSERT_TRUE(screen);
    // Opening the screen asks for both halves at once, the mails of the war box and the news of
    // the room.
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_MAIL_GET_LIST).value(), mdl::MailBoxId::CrossWar);
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_CROSS_ROOM_GET_MILITARY_INFO).value(), kRoom);
    // The place packs two numbers into one: 3017 is room 3, fort 17. The time grows by 1000 ms
    // with the id, so a higher id is a later mail.
    auto mails = [](std::vector<std::tuple<int, int, int, int>> list) {  // id, type, room x 1000 + fort, result
        proto::MailListProto m;
        m.set_mailboxid(mdl::MailBoxId::CrossWar);
        for (const auto& [id, type, place, result] : list) {
            auto* b = m.add_mailbriefs();
            b->set_mailid(id);
            b->set_type(type);
            b->set_time(1'700'000'000'000 + id * 1000);
            b->set_extraparam1(std::to_string(place));
            b->set_result(result);
        }
        return m;
    };
    const int attack = mdl::MailType::AttackCrossRoomNodeReport, defence = mdl::MailType::DefendCrossRoomNodeReport;
    // Five of the six belong to room 3. Mail 2 has place 4002, which is room 4, and must be left
    // out.
    feed(svr::S2C_MAIL_LIST, mails({{1, attack, 3017, 1},
                                    {2, defence, 4002, 0},
                                    {3, attack, 3001, 0},
                                    {4, defence, 3002, 1},
                                    {5, attack, 3003, 0},
                                    {6, attack, 3004, 0}}));
    ASSERT_EQ(screen->mails().size(), 5u);
    for (const auto& m : screen->mails()) EXPECT_EQ(korvane::CrossWarMilitaryLayer::placeOf(m)->room, kRoom);
    EXPECT_EQ(screen->mailList()->getItems().size(), 5u);
    const auto place = korvane::CrossWarMilitaryLayer::placeOf(screen->mails().back());
    EXPECT_TRUE(place);

    // Shrinking to two refills the rows: a failed attack's row now holds a held defence.
    feed(svr::S2C_MAIL_LIST, mails({{4, defence, 3002, 0}, {2, defence, 4002, 0}, {1, attack, 3017, 1}}));
    // Three mails came, and the one of room 4 is dropped again. The rows of the longer list must
    // be gone, not left over below the new ones.
    ASSERT_EQ(screen->mailList()->getItems().size(), 2u);
    std::vector<std::string> results;
    for (const auto& row : screen->mailList()->getItems()) results.push_back(textOf(*row, "labResult"));
    EXPECT_EQ(results.size(), 2u);
    // Searched for anywhere in the list, since the order of the rows is not what is tested here.
    // The held defence is mail 4 with result 0, and the failed attack is mail 1 with result 1.
    EXPECT_TRUE(std::find(results.begin(), results.end(), "(" + TT(korvane::txt::mail::DefenceHeld).text() + ")") !=
                results.end());
    EXPECT_TRUE(std::find(results.begin(), results.end(), "(" + TT(korvane::txt::mail::AttackFailed).text() + ")") !=
                results.end());
    // A list with nothing for this room has to empty the rows and not keep the last ones.
    feed(svr::S2C_MAIL_LIST, mails({{2, defence, 4002, 0}}));
    EXPECT_TRUE(screen->mailList()->getItems().empty());

    // An uncached mail waits for its details, then opens the report.
    feed(svr::S2C_MAIL_LIST, mails({{7, attack, 3017, 0}}));
    // Nothing has delivered mail 7 in full yet, so this sends a request and remembers the id
    // instead of opening a report.
    screen->openMail(0);
    EXPECT_EQ(screen->awaitedMail(), 7);
    EXPECT_EQ(last<proto::LongValueProto>(svr::C2S_MAIL_GET_INFO).value(), 7);
    proto::MailProto full;
    full.set_mailid(7);
    full.set_type(attack);
    feed(svr::S2C_MAIL_INFO, full);
    // The awaited id is cleared once its mail arrives, so a later mail reply is not taken for the
    // one the player asked for.
    EXPECT_FALSE(screen->awaitedMail());
    EXPECT_TRUE(LayerManager::isShowing("EmpireBldgReport"));
}

// Player and legion names come from outside and are put into a styled line, so they must not be
// read as part of its markup. The only run that leads to a fort has to be the one the screen
// itself made.
TEST_F(CrossWarTest, NewsNamesStayTextAndAFortRunJumpsToItsFort) {
    LayerManager::createLayer("CrossWarMilitaryLayer", nullptr, engine::Value::record({{"roomid", kRoom}}));
    auto screen = top<korvane::CrossWarMilitaryLayer>("CrossWarMilitaryLayer");
    ASSERT_TRUE(screen);
    proto::CrossRoomMilitaryInfosProto news;
    news.set_roomid(kRoom);
    auto* changed = news.add_infos();
    changed->set_type(1);
    changed->set_time(1'700'000'000'000);
    changed->set_mapnodeid(2);
    // The name is shaped like a run with a fort id of its own. If it were read as markup, 9 would
    // turn up among the forts collected below and the backquotes would be missing from the text.
    changed->set_attackername("`Evil@@fortId=9`");
    // The comma and the equals sign must come through in the shown text just as they are.
    changed->set_attackerguildname("A,B=C");
    changed->set_attackerserverid(7);
    // Protobuf keeps the messages of a repeated field in place when it grows, so changed still
    // points at the first entry for the copy below.
    auto* moved = news.add_infos();
    *moved = *changed;
    moved->set_type(2);
    news.add_infos()->set_type(5);  // a kind without a line: its time only
    // Has the same room id but no entries, so it passes the room check and tests only how an empty
    // message is treated.
    auto empty = news;
    empty.clear_infos();
    feed(svr::S2C_CROSS_ROOM_MILITARY_INFO, news);
    feed(svr::S2C_CROSS_ROOM_MILITARY_INFO, empty);  // keeps the rows
    ASSERT_EQ(screen->newsList()->getItems().size(), 3u);
    // The row of an unknown kind is still there, but no text node is made for it.
    EXPECT_EQ(screen->newsList()->getItems()[2]->findChildByName("richLine"), nullptr);

    auto rich = std::dynamic_pointer_cast<korvane::StyledRichText>(
        screen->newsList()->getItems()[0]->findChildByName("richLine"));
    ASSERT_TRUE(rich);
    std::string shown;
    std::vector<std::optional<int>> forts;
    // A line of text may be laid out as several pieces, so their strings are joined before the
    // search. Entries without an element hold no text and are passed over, and the fort id is
    // collected from each piece that has one.
    for (const auto& line : rich->textArea().lines)
        for (const auto& e : line.entries)
            if (e.element) {
                shown += e.element->string;
                auto it = e.element->attrs.find("fortId");
                if (it != e.element->attrs.end()) forts.push_back(std::stoi(std::get<std::string>(it->second)));
            }
    EXPECT_NE(shown.find("`Evil@@fortId=9`"), std::string::npos);
    EXPECT_NE(shown.find("A,B=C"), std::string::npos);
    // Exactly one run with a fort, number 2 from the message's map node. The 9 in the attacker's
    // name has not become a link.
    EXPECT_EQ(forts, std::vector<std::optional<int>>{2});

    screen->tapNewsRun(std::nullopt);  // a run without a fort does nothing
    EXPECT_TRUE(LayerManager::isShowing("CrossWarMilitaryLayer"));
    // Tapping a fort centres the map on it and closes the screen, so that the fort can be seen.
    screen->tapNewsRun(2);
    EXPECT_EQ(map().centred, std::vector<int>{2});
    EXPECT_FALSE(LayerManager::isShowing("CrossWarMilitaryLayer"));
}

// A server message into an open list fills the rows in sight and the rows whose entry changed, however many
// entries the list holds; every entry stays reachable by scrolling.
TEST_F(CrossWarTest, ServerMessagesFillOnlyTheRowsInSightAndTheRowsThatChanged) {
    // Taken once and used in every message, so two lists built with the same arguments are equal
    // entry for entry and count as unchanged.
    const std::int64_t now = korvane::Player::instance().getServerTime();
    LayerManager::createLayer("CrossWarSelectRoom");
    auto rooms = top<korvane::CrossWarSelectRoom>("CrossWarSelectRoom");
    ASSERT_TRUE(rooms);
    LayerManager::createLayer("CrossWarMilitaryLayer", nullptr, engine::Value::record({{"roomid", kRoom}}));
    auto news = top<korvane::CrossWarMilitaryLayer>("CrossWarMilitaryLayer");
    ASSERT_TRUE(news);
    // Room ids run from 100, so entry i is room 100 + i. The entry at changedAt gets another
    // status, and a negative value matches no entry.
    auto roomList = [&](int n, int changedAt = -1) {
        proto::CrossRoomListProto list;
        for (int i = 0; i < n; ++i)
            *list.add_rooms() = room(100 + i, i == changedAt ? mdl::RoomStatus::AllDone : mdl::RoomStatus::NotStarted,
                                     now);
        return list;
    };
    // Kinds 1 and 2 take turns and the forts run from 1 to 50. Each entry is one second older than
    // the one before, and the entry at changedAt differs in the attacker's name alone.
    auto newsList = [&](int n, int changedAt = -1) {
        proto::CrossRoomMilitaryInfosProto m;
        m.set_roomid(kRoom);
        for (int i = 0; i < n; ++i) {
            auto* r = m.add_infos();
            r->set_type(1 + i % 2);
            r->set_time((now - i) * 1000);
            r->set_mapnodeid(1 + i % 50);
            r->set_attackername(i == changedAt ? "Changed" : "Ace");
            r->set_attackerguildname("Iron Wolves");
            r->set_attackerserverid(7);
        }
        return m;
    };
    struct Case {
        const char* what;
        int entries;
        int changedAt;  // the entry that differs from the message before; -1: none, -2: a fresh list
    };
    // The number of room rows filled for the first long list, used as the measure for the longer
    // list and for the countdown.
    std::size_t sight = 0;
    // The order matters, since each case is compared with what the one before left on show. The
    // third differs from the second only in entry 2, which is near the top and therefore in sight.
    for (const Case& c : {Case{"a long list", 5000, -2}, Case{"the same list again", 5000, -1},
                          Case{"one room changed", 5000, 2}, Case{"a longer one", 20000, -2}}) {
        SCOPED_TRACE(c.what);
        // The counters run on for the life of the screens, so each case works with the difference
        // from here.
        const auto roomsBefore = rooms->rowsFilled(), newsBefore = news->newsRowsFilled();
        if (c.changedAt == -2) {  // nothing in common with what is shown
            feed(svr::S2C_CROSS_ROOM_LIST, roomList(0));
            feed(svr::S2C_CROSS_ROOM_MILITARY_INFO, proto::CrossRoomMilitaryInfosProto{});
        }
        feed(svr::S2C_CROSS_ROOM_LIST, roomList(c.entries, c.changedAt));
        feed(svr::S2C_CROSS_ROOM_MILITARY_INFO, newsList(c.entries, c.changedAt));
        ASSERT_EQ(rooms->roomCount(), static_cast<std::size_t>(c.entries));
        ASSERT_EQ(news->newsCount(), static_cast<std::size_t>(c.entries));
        const auto roomFills = rooms->rowsFilled() - roomsBefore, newsFills = news->newsRowsFilled() - newsBefore;
        if (c.changedAt == -2) {
            // Without a lower limit, a list that drew nothing at all would pass the next check.
            EXPECT_GT(roomFills, 0u);
            EXPECT_LT(roomFills, 30u);  // the rows in sight of a 960-high screen and one or two beyond
            EXPECT_LT(newsFills, 30u);
            if (!sight) sight = roomFills;
            EXPECT_EQ(roomFills, sight);  // as many for 20,000 as for 5,000
        } else {
            // An equal list fills no row, and a list with one changed entry fills that row alone,
            // although 5000 entries were received each time.
            EXPECT_EQ(roomFills, c.changedAt >= 0 ? 1u : 0u);
            EXPECT_EQ(newsFills, c.changedAt >= 0 ? 1u : 0u);
        }
    }
    // A status change fills its room's row alone; the countdown redraws the rows in sight only.
    const auto before = rooms->rowsFilled();
    // Room 101 is entry 1 of the list, which is in sight, so its change costs exactly one fill.
    feed(svr::S2C_CROSS_ROOM_STATUS_CHANGED, room(101, mdl::RoomStatus::GameStarted, now));
    EXPECT_EQ(rooms->rowsFilled(), before + 1);
    // The stored entry has to change along with the row, because the countdown and later scrolling
    // draw from it.
    EXPECT_EQ(rooms->room(1).status(), mdl::RoomStatus::GameStarted);
    ASSERT_TRUE(rooms->rowOf(1));
    EXPECT_EQ(textOf(*rooms->rowOf(1), "labStatus"), korvane::CrossWarSelectRoom::statusLine(rooms->room(1), now).text);
    const auto drawn = rooms->linesDrawn();
    // The clock and the screen's own update move on by the same 0.6 s, which is enough for one
    // redraw of the countdown.
    clock->advance(0.6);
    rooms->update(0.6f);
    // Equal to the rows in sight, so the countdown does not walk through all 20,000 entries.
    EXPECT_EQ(rooms->linesDrawn() - drawn, sight);

    // The last room is reached by scrolling, and its row is there.
    rooms->list()->jumpToBottom();
    // The last entry now has a row, while the first has given its row up, so the number of rows
    // stays bounded while scrolling.
    EXPECT_TRUE(rooms->rowOf(rooms->roomCount() - 1));
    EXPECT_FALSE(rooms->rowOf(0));
}

// ---- pictures ---------------------------------------------------------------------------------------------

TEST_F(CrossWarTest, EachScreenInAHeadlessScreenshot) {
    // The shipped pictures and sheets, as start-up registers them.
    engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
    // Runs after the search path is added, because the index is built from the pictures found
    // there.
    korvane::buildTextureIndex();
    engine::SdlRenderer::Options o;
    // No window is opened, so the pictures can also be taken on a machine without a display.
    o.headless = true;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    engine::Director::instance().setRenderer(r);
    // Lets 0.6 s pass, saves one frame under the given name and closes all layers, so that the
    // next picture shows its own screen only. An empty result means that no picture was made.
    auto shoot = [&](const std::string& file) {
        advance(0.6f);
        EXPECT_FALSE(testsupport::shootFrame(*r, file, [] { step(0.016f); }).empty()) << file;
        LayerManager::removeAllLayers();
    };
    const std::int64_t now = korvane::Player::instance().getServerTime();

    LayerManager::createLayer("CrossWarSelectRoom");
    proto::CrossRoomListProto rooms;
    *rooms.add_rooms() = room(kRoom, mdl::RoomStatus::NotStarted, now);
    *rooms.add_rooms() = room(kRoom + 1, mdl::RoomStatus::GameStarted, now);
    *rooms.add_rooms() = room(kRoom + 2, mdl::RoomStatus::AllDone, now);
    feed(svr::S2C_CROSS_ROOM_LIST, rooms);
    shoot("crosswar_rooms.png");

    me().set_crosswaractive(mdl::CrossWarStatus::STARTED);
    auto notice = LayerManager::createModal("CrossWarPopupNotice");
    advance(0.1f);
    // The notice is a modal and not a layer, so it is shot here directly and then taken off its
    // parent instead of going through shoot.
    EXPECT_FALSE(testsupport::shootFrame(*r, "crosswar_notice.png", [] { step(0.016f); }).empty());
    notice->removeFromParent();

    proto::CrossRoomMapNodeBriefProto holder;
    holder.set_lastwinnerguildid(44);
    holder.set_lastwinnerguildname("Iron Wolves");
    // The map is still reachable after the layers were removed, because the fixture holds the
    // world itself.
    map().briefs[1] = holder;
    LayerManager::createLayer("CrossWarMilitaryBaseInfoLayer", nullptr,
                              engine::Value::record({{"roomid", kRoom}, {"fortId", 1}}));
    proto::CrossRoomMapNodeProto info;
    // The room and the fort have to match the ones the screen was opened with, or the reply is
    // dropped and the picture shows no rows.
    info.set_roomid(kRoom);
    info.set_nodeid(1);
    *info.add_movingtroops() = troop(1, mdl::TroopStatus::OnHoldInNodeWait4Battle, kCid, "Steel");
    *info.add_movingtroops() = troop(2, mdl::TroopStatus::OnHoldInNodeWait4Battle, 0, "", false);
    feed(svr::S2C_CROSS_ROOM_NODE_INFO, info);
    shoot("crosswar_fort.png");

    LayerManager::createLayer("CrossWarTroopList", nullptr, engine::Value(kRoom));
    proto::CrossRoomMovingTroopsProto list;
    list.set_roomid(kRoom);
    list.set_typetag(1);
    // Kept in a variable because it is used twice, as a row of the list and then as the subject of
    // the details screen.
    auto marching = troop(8, mdl::TroopStatus::OnWay2Target, kCid, "Steel");
    marching.set_starttime((now - 100) * 1000);
    marching.set_endtime((now + 300) * 1000);
    *list.add_movingtroops() = marching;
    *list.add_movingtroops() = troop(9, mdl::TroopStatus::OnHoldInNodeWait4Battle, kCid, "Steel");
    feed(svr::S2C_CROSS_GET_TROOPS_LIST, list);
    shoot("crosswar_troops.png");

    LayerManager::createLayer("CrossWarTroopsDetailsLayer", nullptr,
                              korvane::CrossWarTroopsDetailsLayer::openArgs(marching));
    shoot("crosswar_troop.png");

    LayerManager::createLayer("CrossWarMilitaryLayer", nullptr, engine::Value::record({{"roomid", kRoom}}));
    proto::CrossRoomMilitaryInfosProto news;
    news.set_roomid(kRoom);
    // These are the two kinds of news that have a line of text, so the picture shows one of each.
    for (int type : {1, 2}) {
        auto* n = news.add_infos();
        n->set_type(type);
        n->set_time(now * 1000);
        n->set_mapnodeid(type);
        n->set_attackername("Ace");
        n->set_attackerguildname("Iron Wolves");
        n->set_attackerserverid(7);
    }
    feed(svr::S2C_CROSS_ROOM_MILITARY_INFO, news);
    advance(0.6f);
    // Shot directly and not through shoot, since the screen has to stay open for the picture of
    // its mails.
    EXPECT_FALSE(testsupport::shootFrame(*r, "crosswar_news.png", [] { step(0.016f); }).empty());
    auto screen = top<korvane::CrossWarMilitaryLayer>("CrossWarMilitaryLayer");
    proto::MailListProto mails;
    mails.set_mailboxid(mdl::MailBoxId::CrossWar);
    // One attack with result 0 at place 3001 and one defence with result 1 at place 3002, so both
    // fall in room 3 and pass the filter.
    for (int i = 0; i < 2; ++i) {
        auto* b = mails.add_mailbriefs();
        b->set_mailid(70 + i);
        b->set_type(i == 0 ? mdl::MailType::AttackCrossRoomNodeReport : mdl::MailType::DefendCrossRoomNodeReport);
        b->set_time(now * 1000);
        b->set_extraparam1(std::to_string(kRoom * 1000 + 1 + i));
        b->set_result(i);
        b->set_status(i);
    }
    feed(svr::S2C_MAIL_LIST, mails);
    // The screen opens on its news, so the tab is changed before the picture of the mails is
    // taken.
    screen->switchTab(2);
    shoot("crosswar_mails.png");
}

}  // namespace
