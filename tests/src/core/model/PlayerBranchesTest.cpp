// The dispatcher branches: parse, old values, update, event; listeners see the updated model.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "tests/src/core/model/PlayerFixture.h"
#include "proto/MessageIds.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/PlayerBranches.h"

namespace playertest {
namespace {

using namespace korvane::proto;
using engine::ValueList;
using korvane::CharInfoProto;

// Collects in `events` what the global dispatcher delivers, so a test can compare the raised
// arguments with the model. The order is enter, listen, run: an event raised before its listener
// is registered leaves no trace here. Indexes into `events` follow the order of the raising
// messages, not of the listen calls.
class PlayerBranchesTest : public PlayerTest {
protected:
    // Records every event of the id, together with what the listener saw in the model at that moment.
    void listen(int id, std::function<engine::Value()> look = {}) {
        // The callback captures the fixture and sits in a process-wide dispatcher, so it must not
        // outlive the test. The reset in PlayerTest::TearDown is what ends it.
        korvane::globalDispatcher().addEventListener(
            id, korvane::EventDispatcher::ListenerId::token("test"),
            [this, id, look](korvane::EventDispatcher&, const ValueList& args) {
                // `look` is called inside the callback, so `seen` holds the model as it was while
                // the event was being raised, not after the branch returned. Without a `look` it
                // stays a default Value.
                events.push_back({id, args, look ? look() : engine::Value()});
            });
    }
    // Goes through serialized bytes, so the parse step of the branch is exercised too. Tests that
    // need a damaged body call runPlayerBranch with raw bytes instead.
    bool run(int id, const google::protobuf::Message& body) { return runPlayerBranch(id, body.SerializeAsString()); }

    struct Event {
        int id;
        ValueList args;
        engine::Value seen;
    };
    std::vector<Event> events;
};

IntValueProto intValue(int v) {
    IntValueProto m;
    m.set_value(v);
    return m;
}

// The cast takes its target from the repeated field itself, so one helper serves both the 32-bit
// and the 64-bit list messages. `m.values(0)` stands inside decltype and is never evaluated, so
// the empty list is no problem.
template <class M>
M values(std::initializer_list<std::int64_t> vs) {
    M m;
    for (auto v : vs) m.add_values(static_cast<decltype(m.values(0))>(v));
    return m;
}

VariableValueProto idValue(int id, std::int64_t value) {
    VariableValueProto m;
    m.set_id(id);
    m.set_value(value);
    return m;
}

// Keeps the order and allows repeated ids. Several messages use a pair only for its value and
// leave the id at 0, as in {18, 100}, {0, 900}, so the pairs must not be treated as a map.
VariableValuesProto pairs(std::initializer_list<std::pair<int, std::int64_t>> vs) {
    VariableValuesProto m;
    for (auto [id, value] : vs) m.add_values()->CopyFrom(idValue(id, value));
    return m;
}

// Builds expected arguments that are all integers. A list that also holds a flag has to be written
// as a ValueList directly, as the item count test does.
ValueList ints(std::initializer_list<std::int64_t> vs) { return ValueList(vs.begin(), vs.end()); }

TEST_F(PlayerBranchesTest, TheTableIsComplete) {
    std::set<int> ids;
    for (const auto& [id, b] : modelBranches().all()) {
        SCOPED_TRACE(b.id);
        // `insert` reports false for an id already in the set, so two branches that claim the same
        // message id fail here.
        EXPECT_TRUE(ids.insert(b.id).second);
        const auto* entry = findMessageId(b.id, Direction::ServerMessage);
        // An assertion rather than an expectation, because `entry` is dereferenced further down.
        ASSERT_NE(entry, nullptr);
        const std::string fullName(b.bodyType);
        // "korvane.proto.IntValueProto" becomes "IntValueProto". For a name without a dot, rfind
        // gives npos, and npos + 1 wraps to 0, which keeps the whole name.
        const std::string bodyType = fullName.substr(fullName.rfind('.') + 1);  // without the package
        // A branch may register without a body type. An empty name is therefore accepted and only
        // skips the type checks.
        if (!fullName.empty()) {
            EXPECT_NE(findMessageType(bodyType), nullptr) << bodyType;
        }
        // Where the id table knows the body, both sides agree on it.
        if (entry->bodyKnown() && !fullName.empty()) {
            EXPECT_EQ(entry->bodyType, bodyType) << entry->name;
        }
    }
    // Has to be adjusted whenever a branch is added or removed: 75 + 126 = 201.
    EXPECT_EQ(ids.size(), 201u);  // 75 of figures, base jobs and possessions, 126 of the other areas
}

// The change is the new value minus the one stored before. Gold goes 100 to 120 to 90 and reports
// 20, then -30, so the second message already measures against what the first one stored.
TEST_F(PlayerBranchesTest, CurrenciesCarryTheNewValueAndTheChange) {
    enter([](CharInfoProto& r) {
        r.set_gold1(100);
        r.set_energy(50);
    });
    listen(svr::S2C_GOLD1_CHANGE, [this] { return player.charInfo->gold1(); });
    listen(svr::S2C_ENERGY_CHANGE);
    ASSERT_TRUE(run(svr::S2C_GOLD1_CHANGE, intValue(120)));
    ASSERT_TRUE(run(svr::S2C_GOLD1_CHANGE, intValue(90)));
    ASSERT_TRUE(run(svr::S2C_ENERGY_CHANGE, intValue(45)));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].args, ints({120, 20}));
    EXPECT_EQ(events[0].seen.asInt(), 120);
    EXPECT_EQ(events[1].args, ints({90, -30}));
    EXPECT_EQ(events[2].args, ints({45, -5}));

    // Changes are 64 bits wide: the extremes of the wire do not overflow.
    player.charInfo->set_gold1(std::numeric_limits<std::int32_t>::max());
    ASSERT_TRUE(run(svr::S2C_GOLD1_CHANGE, intValue(std::numeric_limits<std::int32_t>::min())));
    // The old value is the 32-bit maximum and the new one the minimum: -2'147'483'648 -
    // 2'147'483'647 = -4'294'967'295, which only fits in 64 bits.
    EXPECT_EQ(events[3].args, ints({std::numeric_limits<std::int32_t>::min(), -4'294'967'295LL}));
}

TEST_F(PlayerBranchesTest, ResourcesAllChangesReadBeforeAnyWrite) {
    auto r = enter([](CharInfoProto& c) {
        c.set_ironres(10);
        c.set_copperres(20);
        c.set_oilres(30);
        c.set_sires(40);
        c.set_diamondres(50);
    });
    listen(svr::S2C_RESOURCE_CHANGED);
    // Five amounts and a sixth value that is handed on unchanged as the last argument. Only oil
    // differs from the record: 5'000'000'030 - 30 = 5'000'000'000, while the four equal amounts
    // report 0.
    ASSERT_TRUE(run(svr::S2C_RESOURCE_CHANGED, values<LongValuesProto>({10, 20, 5'000'000'030, 40, 50, 1})));
    EXPECT_EQ(r->oilres(), 5'000'000'030);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args, ints({0, 0, 5'000'000'000, 0, 0, 1}));
}

// Covers the order of two checks, record first and parsing second, and the argument that is filled
// in when the message carries a single value.
TEST_F(PlayerBranchesTest, RankExperienceIsGuardedAndDefaultsItsChange) {
    listen(svr::S2C_RANK_EXPERIENCE_CHANGE);
    engine::LogCapture log;
    // Before the first enter-game not even the body is read.
    EXPECT_FALSE(runPlayerBranch(svr::S2C_RANK_EXPERIENCE_CHANGE, "\xff\xff"));
    // The two bytes are no valid message, so a parse attempt would have been logged. Its absence
    // shows that the record check came first.
    EXPECT_FALSE(log.contains("does not parse"));
    EXPECT_TRUE(log.contains("before the player record"));
    EXPECT_TRUE(events.empty());

    auto r = enter();
    ASSERT_TRUE(run(svr::S2C_RANK_EXPERIENCE_CHANGE, values<IntValuesProto>({70})));
    EXPECT_EQ(r->rankexp(), 70);
    ASSERT_EQ(events.size(), 1u);
    // The experience really rose from 0 to 70, yet the change is 0: it is taken from the second
    // value of the message and defaults to 0 when that is absent, rather than being computed from
    // the record.
    EXPECT_EQ(events[0].args, ints({70, 0}));
}

TEST_F(PlayerBranchesTest, StandingBranches) {
    auto r = enter([](CharInfoProto& c) {
        c.set_leadershiplevel(3);
        c.set_maxpower(1000);
    });
    listen(svr::S2C_LEADERSHIP_LEVEL_CHANGED);
    listen(svr::S2C_MAX_POWER_CHANGED);
    listen(svr::S2C_PHOTO_CHANGED);
    listen(svr::S2C_BUY_ENERGY_COUNT_CHANGE);
    // The first value is the result of the attempt. With 0 the level stays at 3 although the
    // message names 8, but the event is raised all the same, so listeners have to look at the
    // result themselves.
    ASSERT_TRUE(run(svr::S2C_LEADERSHIP_LEVEL_CHANGED, values<IntValuesProto>({0, 8})));
    EXPECT_EQ(r->leadershiplevel(), 3);
    ASSERT_TRUE(run(svr::S2C_MAX_POWER_CHANGED, intValue(1200)));
    ASSERT_TRUE(run(svr::S2C_PHOTO_CHANGED, values<IntValuesProto>({4, 2})));
    CountChangeProto bought;
    bought.set_count(2);
    bought.set_lastday(19000);
    ASSERT_TRUE(run(svr::S2C_BUY_ENERGY_COUNT_CHANGE, bought));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].args, ints({0, 8}));
    // Of the four events this is the only one with a computed argument: 1200 - 1000 = 200. The
    // others repeat their message values.
    EXPECT_EQ(events[1].args, ints({1200, 200}));
    EXPECT_EQ(events[2].args, ints({4, 2}));
    EXPECT_EQ(events[3].args, ints({2, 19000}));
    EXPECT_EQ(r->photo(), 4);
    EXPECT_EQ(r->subphoto(), 2);
    EXPECT_EQ(r->lastbuyenergyday(), 19000);
}

TEST_F(PlayerBranchesTest, LayoutsCarryTheirValuesInWireOrder) {
    // Seeds technology 13, equipment 21 and part 31 for the cases that change an existing entry.
    // Building 18 and equipment 22 are left out on purpose of this list, since earlier cases add
    // them.
    auto r = enter([](CharInfoProto& c) {
        c.mutable_technologies()->add_techs()->set_id(13);
        auto* e = c.mutable_equips()->add_equips();
        e->set_instid(21);
        auto* p = c.mutable_parts()->add_parts();
        p->set_instid(31);
        p->set_staticid(1);
    });
    EquipProto equip;
    equip.set_id(1001);
    equip.set_instid(22);
    equip.set_level(2);
    equip.set_star(1);
    EquipLevelExperienceProto exp;
    exp.set_equipinstid(21);
    exp.set_level(6);
    exp.set_experience(70);
    GeneralCardProto card;
    card.set_staticid(500003);
    card.set_level(4);
    card.set_instid(9);
    // A value above 32 bits, so a narrowing anywhere between the body and the event would show up
    // in the comparison.
    card.set_movingtroopuniqid(1LL << 40);
    struct Case {
        int id;
        std::string body;
        ValueList args;
        std::function<bool()> modelShows;
    };
    // The cases run in order on one shared record and build on each other: building 18 is added,
    // then upgraded, then its upgrade is canceled, and equipment 22 is added before it is dressed.
    // Reordering or removing a case can break later ones. The composed card is the one whose event
    // leaves the model alone.
    const std::vector<Case> cases = {
        {svr::S2C_BUILDING_ADDED, values<IntValuesProto>({8, 18, 1, 40}).SerializeAsString(), ints({8, 18, 1, 40}),
         [&] { return player.findBuildingWithInstId(18)->positionid() == 40 && player.buildingInstIdToType[18] == 8; }},
        {svr::S2C_BUILDING_UPGRADE_STARTED, pairs({{18, 100}, {0, 900}}).SerializeAsString(), ints({18, 100, 900}),
         [&] { return player.findBuildingWithInstId(18)->upgradeendtime() == 900; }},
        {svr::S2C_BUILDING_UPGRADE_CANCELED, idValue(18, 0).SerializeAsString(), ints({18}),
         [&] { return player.findBuildingWithInstId(18)->upgradestarttime() == 0; }},
        {svr::S2C_TECH_UPGRADE_FINISHED, idValue(13, 3).SerializeAsString(), ints({13, 3}),
         [&] { return player.findTechWithId(13)->level() == 3; }},
        {svr::S2C_BUFFITEM_CREATE_STARTED, pairs({{9201, 2}, {0, 50}, {0, 80}}).SerializeAsString(),
         ints({9201, 2, 50, 80}), [&] { return r->itemsinbuild().itemsinbuild(0).endtime() == 80; }},
        {svr::S2C_BUFF_STATUS_CHANGED, idValue(6, 1'700'000'500'000).SerializeAsString(), ints({6, 1'700'000'500'000}),
         [&] { return player.isBuffInEffect(6); }},
        {svr::S2C_EQUIP_ADD, equip.SerializeAsString(), ints({1001, 22, 2, 1}),
         [&] { return player.findEquipWithInstId(22)->star() == 1; }},
        {svr::S2C_POSITION_DRESSED_EQUIP, values<IntValuesProto>({4, 22}).SerializeAsString(), ints({4, 22}),
         [&] { return player.findEquipWithInstId(22)->ownerpositionid() == 4; }},
        {svr::S2C_EQUIP_LEVEL_EXPERIENCE_CHANGE, exp.SerializeAsString(), ints({21, 6, 70}),
         [&] { return player.findEquipWithInstId(21)->experience() == 70; }},
        {svr::S2C_EQUIP_MAX_COUNT_CHANGED, intValue(250).SerializeAsString(), ints({250}),
         [&] { return r->maxequipcount() == 250; }},
        {svr::S2C_SPAREPART_STRENGTHENED, values<IntValuesProto>({1, 31, 5}).SerializeAsString(), ints({1, 31, 5}),
         [&] { return player.findSparePartWithInstId(31)->first->level() == 5; }},
        {svr::S2C_GENERAL_CARD_COMPOSED, card.SerializeAsString(), ints({500003, 4, 9, 1LL << 40}),
         [&] { return !r->has_generalcards(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(messageName(c.id, Direction::ServerMessage));
        // Listeners of earlier cases stay registered and the vector is shared, so it is emptied to
        // make the count of one below hold for this case alone.
        events.clear();
        listen(c.id);
        ASSERT_TRUE(runPlayerBranch(c.id, c.body));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].args, c.args);
        // Evaluated only after the branch has run. The lambdas dereference what the finders
        // return, and some of those entries do not exist until their own case, or an earlier one,
        // has added them.
        EXPECT_TRUE(c.modelShows());
    }
}

// The event carries id, new level and old level, so the old level must be read before the update:
// 4 is reported while the listener already sees 5.
TEST_F(PlayerBranchesTest, BuildingUpgradeFinishedCarriesTheOldLevel) {
    enter([](CharInfoProto& c) {
        auto* b = c.mutable_buildings()->add_buildings();
        b->set_id(6);
        b->set_instid(6);
        b->set_level(4);
        b->set_upgradestarttime(1);
        b->set_upgradeendtime(2);
    });
    // Looks at building 6 for both events. The second message names building 77, which is not in
    // the list, so a lookup by that id would have nothing to dereference.
    listen(svr::S2C_BUILDING_UPGRADE_FINISHED, [this] { return player.findBuildingWithInstId(6)->level(); });
    ASSERT_TRUE(run(svr::S2C_BUILDING_UPGRADE_FINISHED, idValue(6, 5)));
    ASSERT_TRUE(run(svr::S2C_BUILDING_UPGRADE_FINISHED, idValue(77, 2)));  // unknown building: old level 0
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].args, ints({6, 5, 4}));
    EXPECT_EQ(events[0].seen.asInt(), 5);
    EXPECT_EQ(events[1].args, ints({77, 2, 0}));
}

TEST_F(PlayerBranchesTest, JobMessagesReadTheirPositions) {
    auto r = enter();
    listen(svr::S2C_TANK_CREATE_STARTED);
    listen(svr::S2C_SPEEDUP_SUCCEEDED);
    listen(svr::S2C_TECH_UPGRADE_TIME_CHANGED);
    // Read by position: tank id and count, then factory and start time, then the end time in a
    // pair whose id is unused. The event flattens this to 101, 5, 8, 1000, 9000.
    ASSERT_TRUE(run(svr::S2C_TANK_CREATE_STARTED, pairs({{101, 5}, {8, 1000}, {0, 9000}})));
    // A reference into the queue, so the check after the speed-up sees the new end time. It stays
    // usable because the messages that follow neither add nor remove a job.
    const auto& job = r->buildingtanks().buildingtanks(0);
    EXPECT_EQ(job.tankinfo().count(), 5);
    EXPECT_EQ(job.factoryinstid(), 8);
    EXPECT_EQ(job.endtime(), 9000);

    SpeedupSucceededProto speedup;
    speedup.set_speeduptype(2);
    speedup.set_target(1000);  // the job's start time
    speedup.set_endtime(6000);
    ASSERT_TRUE(run(svr::S2C_SPEEDUP_SUCCEEDED, speedup));
    EXPECT_EQ(job.endtime(), 6000);

    // No technology 13 exists in the record. The event is raised regardless, with the id, the two
    // old times and the two new ones.
    ASSERT_TRUE(run(svr::S2C_TECH_UPGRADE_TIME_CHANGED, pairs({{13, 1}, {0, 2}, {0, 3}, {0, 4}})));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].args, ints({101, 5, 8, 1000, 9000}));
    // The last argument is the shift of the end time: 6000 - 9000 = -3000.
    EXPECT_EQ(events[1].args, ints({2, 1000, 6000, -3000}));
    EXPECT_EQ(events[2].args, ints({13, 1, 2, 3, 4}));
}

TEST_F(PlayerBranchesTest, TankCounts) {
    auto r = enter();
    r->mutable_tankstorepair()->add_tanks()->set_id(101);
    r->mutable_tankstorepair()->mutable_tanks(0)->set_count(3);
    listen(svr::S2C_BASE_TANK_COUNT_CHANGED);
    listen(svr::S2C_REPAIR_TANK_COUNT_CHANGED);
    listen(svr::S2C_SHOW_TANK_COUNT_REMINDER);
    // Tank 101 is waiting for repair but none stands at the base, so a count of 0 changes nothing:
    // no entry is created and the change is 0.
    ASSERT_TRUE(run(svr::S2C_BASE_TANK_COUNT_CHANGED, idValue(101, 0)));
    // Id 0 stands for no tank here: it empties the repair list, whatever the count says.
    ASSERT_TRUE(run(svr::S2C_REPAIR_TANK_COUNT_CHANGED, idValue(0, 7)));
    // Taken after the two real changes, so the comparison isolates the reminder, which must only
    // raise its event.
    const std::string before = r->SerializeAsString();
    ASSERT_TRUE(run(svr::S2C_SHOW_TANK_COUNT_REMINDER, values<IntValuesProto>({101, 4, 1})));
    EXPECT_EQ(r->SerializeAsString(), before);
    EXPECT_EQ(r->tankstorepair().tanks_size(), 0);
    EXPECT_EQ(r->tanksatbase().tanks_size(), 0);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].args, ints({101, 0, 0}));
    EXPECT_EQ(events[1].args, ints({0, 7}));
    EXPECT_EQ(events[2].args, ints({101, 4, 1}));
}

// Dropping from 3 to 0 reports -3 and removes the entry, so the listener already finds an empty
// bag. The fourth argument is the flag of the message, passed as a boolean.
TEST_F(PlayerBranchesTest, ItemCountCarriesTheChangeAndTheFlag) {
    enter([](CharInfoProto& c) {
        auto* i = c.mutable_items()->add_items();
        i->set_id(9104);
        i->set_num(3);
    });
    listen(svr::S2C_ITEM_NUM_CHANGE, [this] { return player.charInfo->items().items_size(); });
    auto m = idValue(9104, 0);
    m.set_showflyingreminder(true);
    ASSERT_TRUE(run(svr::S2C_ITEM_NUM_CHANGE, m));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args, (ValueList{9104, 0, -3, true}));
    EXPECT_EQ(events[0].seen.asInt(), 0);
}

TEST_F(PlayerBranchesTest, RecordsTravelWithTheirEvents) {
    auto r = enter();
    listen(svr::S2C_EQUIP_DRAWED);
    listen(svr::S2C_SECRETARY_UPGRADED);
    listen(svr::S2C_GENERAL_CARD_ADD);
    listen(svr::S2C_GENERAL_CARD_STATE_CHANGED);
    listen(svr::S2C_GENERAL_CARD_BATCH_REMOVE);

    EquipDrawedProto drawn;
    drawn.set_boxquality(3);
    drawn.set_newlastdrawtime(5000);
    drawn.set_cangetpurpleequipcount(4);
    drawn.add_equips()->set_instid(31);
    drawn.add_equips()->set_instid(32);
    // The draw time for box 3 goes into the record, while the two pieces travel only in the event,
    // as one list argument.
    ASSERT_TRUE(run(svr::S2C_EQUIP_DRAWED, drawn));
    EXPECT_EQ(r->lastequipbox3drawtime(), 5000);

    SecretaryProto secretary;
    secretary.set_id(2);
    secretary.set_level(3);
    ASSERT_TRUE(run(svr::S2C_SECRETARY_UPGRADED, secretary));

    GeneralCardProto card;
    card.set_staticid(500001);
    card.set_instid(7);
    card.set_level(2);
    card.mutable_generalusage()->set_usage(1);
    ASSERT_TRUE(run(svr::S2C_GENERAL_CARD_ADD, card));
    // No card has instance id 99. The branch still succeeds and raises its event, with null in the
    // place of the stored card.
    card.set_instid(99);
    ASSERT_TRUE(run(svr::S2C_GENERAL_CARD_STATE_CHANGED, card));
    // The event repeats the ids as received, including the double 7 and the unknown 99, although
    // just one card is removed.
    ASSERT_TRUE(run(svr::S2C_GENERAL_CARD_BATCH_REMOVE, values<IntValuesProto>({7, 7, 99})));

    ASSERT_EQ(events.size(), 5u);
    // The draw raises the drawn pieces only.
    ASSERT_EQ(events[0].args.size(), 1u);
    const auto& pieces = events[0].args[0].asList();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].messageAs<EquipProto>()->instid(), 32);
    // The flag comes first, then the record.
    EXPECT_EQ(events[1].args[0], engine::Value(true));
    EXPECT_EQ(events[1].args[1].messageAs<SecretaryProto>()->level(), 3);
    // The card as stored; absent when no card has the instance id.
    const auto stored = events[2].args[4].messageAs<GeneralCardProto>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->generalusage().usage(), 1);
    EXPECT_EQ(events[2].args[2].asInt(), 7);
    EXPECT_TRUE(events[3].args[4].isNull());
    // The ids form a single nested list argument, hence the extra Value around the list.
    EXPECT_EQ(events[4].args[0], engine::Value(ints({7, 7, 99})));
    EXPECT_EQ(r->generalcards().generalcards_size(), 0);
}

TEST_F(PlayerBranchesTest, DamagedBodiesAreDroppedWhole) {
    auto r = enter([](CharInfoProto& c) {
        c.set_ironres(10);
        c.set_gold1(5);
    });
    listen(svr::S2C_RESOURCE_CHANGED);
    listen(svr::S2C_GOLD1_CHANGE);
    listen(svr::S2C_PHOTO_CHANGED);
    engine::LogCapture log;
    // A field tag with no value behind it, so parsing itself fails and the call reports false.
    EXPECT_FALSE(runPlayerBranch(svr::S2C_GOLD1_CHANGE, "\x08"));  // truncated varint
    // Parsed, but short of what the branch reads.
    run(svr::S2C_RESOURCE_CHANGED, values<LongValuesProto>({1, 2}));
    // An empty message is valid on the wire and parses. The branch has to tell an absent value
    // from a 0, otherwise gold would drop from 5 to 0.
    run(svr::S2C_GOLD1_CHANGE, IntValueProto());
    run(svr::S2C_PHOTO_CHANGED, values<IntValuesProto>({3}));
    EXPECT_TRUE(events.empty());
    // The short resource message did carry a first value of 1. Iron staying at 10 shows that a
    // body with too few values is not applied in part.
    EXPECT_EQ(r->ironres(), 10);
    EXPECT_EQ(r->gold1(), 5);
    EXPECT_TRUE(log.contains("does not parse as korvane.proto.IntValueProto"));
    EXPECT_TRUE(log.contains("S2C_RESOURCE_CHANGED: 2 values where 5 are needed"));
    EXPECT_TRUE(log.contains("S2C_GOLD1_CHANGE: body without its value"));
    EXPECT_FALSE(runPlayerBranch(svr::S2C_ENTERGAMERET, ""));  // not a branch of this table
}

// Nothing enters the game here, so runPlayerBranch passes on that there is no record. Whether that
// stops a message depends on its branch.
TEST_F(PlayerBranchesTest, MessagesThatNeedTheRecordWaitForIt) {
    listen(svr::S2C_GOLD1_CHANGE);
    listen(svr::S2C_ITEM_PURCHASED);
    EXPECT_FALSE(run(svr::S2C_GOLD1_CHANGE, intValue(1)));
    EXPECT_TRUE(run(svr::S2C_ITEM_PURCHASED, idValue(9001, 2)));  // changes nothing: no record needed
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, svr::S2C_ITEM_PURCHASED);
}

}  // namespace
}  // namespace playertest
