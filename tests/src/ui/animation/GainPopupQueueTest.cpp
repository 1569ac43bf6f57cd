// The gain queue through the real bus and a manual clock: merges, the head's overtaking, sleeping.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "engine/platform/FileUtils.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/config/GameSettings.h"
#include "src/core/data/GConfig.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "src/core/app/Global.h"
#include "src/core/app/Startup.h"
#include "src/core/app/TextTable.h"
#include "support/TempDir.h"
#include "src/ui/animation/GainPopupQueue.h"
#include "src/ui/widgets/FightPowerFont.h"
#include "src/core/event/EventDispatcher.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::GainPopupQueue;
using Kind = GainPopupQueue::Kind;

// One displayed entry reduced to what the tests compare; the defaulted equality lets whole lists
// be checked at once, order included.
struct Shown {
    Kind kind;
    std::int64_t count;
    int position;
    bool operator==(const Shown&) const = default;
};

// Runs a queue on the global dispatcher and records what it shows through onShow, in display
// order. With that hook set no test here has to look for nodes in the scene.
class GainQueue : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        queue = GainPopupQueue::create();
        queue->onShow = [this](const GainPopupQueue::Entry& e, int position) {
            shown.push_back({e.kind, e.count, position});
        };
    }
    void TearDown() override {
        // The queue goes before the base class resets the process, so it does not outlive the
        // dispatcher state it was created on.
        queue.reset();
        ViewsTest::TearDown();
    }
    // Both values are converted to 64-bit integers here, so callers can pass plain literals.
    // Direct dispatch calls in this file have to spell the type out instead.
    static void raise(int id, std::int64_t a, std::int64_t b) { korvane::globalDispatcher().dispatch(id, a, b); }
    std::shared_ptr<GainPopupQueue> queue;
    std::vector<Shown> shown;
};

TEST_F(GainQueue, GoldOfOneSignMergesAndASignChangeDoesNot) {
    // Ten changes of 10 become one entry of 100. The first argument runs from 100 to 190 and plays
    // no part in the count, which is built from the second.
    for (int i = 0; i < 10; ++i) raise(svr::S2C_GOLD1_CHANGE, 100 + i * 10, 10);
    advance(0.25f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].count, 100);
    // The earlier 100 has already been shown, so this 10 starts a new entry. The -5 has the other
    // sign and gets an entry of its own, which makes three in total.
    raise(svr::S2C_GOLD2_CHANGE, 0, 10);
    raise(svr::S2C_GOLD1_CHANGE, 0, -5);
    advance(0.45f);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].count, 10);
    EXPECT_EQ(shown[2].count, -5);
}

TEST_F(GainQueue, GoldChangesTooLargeToAddStayApart) {
    // Server values near the 64-bit limits: the merge test neither overflows nor wraps the sum.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max() - 1;
    raise(svr::S2C_GOLD2_CHANGE, 0, 10);  // the head shows at once; the rest queue behind it
    // Two of these would add up to more than the 64-bit maximum, so they must remain separate
    // entries. Together with the leading 10 and the negative change, four events give four entries
    // in the order raised.
    raise(svr::S2C_GOLD1_CHANGE, 0, big);
    raise(svr::S2C_GOLD1_CHANGE, 0, big);
    raise(svr::S2C_GOLD1_CHANGE, 0, -4294967295LL);
    advance(3.0f);
    std::vector<std::int64_t> counts;
    for (const Shown& s : shown) counts.push_back(s.count);
    EXPECT_EQ(counts, (std::vector<std::int64_t>{10, big, big, -4294967295LL}));
}

TEST_F(GainQueue, PowerChangesThatCancelShowNothing) {
    raise(svr::S2C_MAX_POWER_CHANGED, 1050, 50);
    // The changes of +50 and -50 add up to 0 while still waiting, and a sum of zero produces no
    // entry at all, even after a full second.
    raise(svr::S2C_MAX_POWER_CHANGED, 1000, -50);
    advance(1.0f);
    EXPECT_TRUE(shown.empty());
    raise(svr::S2C_MAX_POWER_CHANGED, 1050, 50);
    // 50 + 30 gives one entry of 80. Power entries report position 0, unlike the experience and
    // energy tips, whose positions count from 1.
    raise(svr::S2C_MAX_POWER_CHANGED, 1080, 30);
    advance(0.25f);
    EXPECT_EQ(shown, (std::vector<Shown>{{Kind::Power, 80, 0}}));
}

TEST_F(GainQueue, LevelUpOvertakesQueuedItems) {
    // Sleeping holds the queue still, so all six entries are waiting before the first is chosen.
    // Otherwise an experience entry could be shown before the level-up is raised.
    queue->forceSleep();
    for (int i = 0; i < 5; ++i) raise(svr::S2C_EXPERIENCE_CHANGE, 0, 1 + i);
    korvane::globalDispatcher().dispatch(svr::S2C_LEVELUP, std::int64_t{12});
    queue->forceResume();
    advance(0.25f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::LevelUp);
    advance(1.0f);
    // One level-up plus five experience entries makes six: experience gains of the same sign are
    // not merged as gold is. The first of them still gets position 1 although the level-up went
    // ahead.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[1], (Shown{Kind::Experience, 1, 1}));
}

TEST_F(GainQueue, NothingShowsWhileAsleepAndAllFollowOneByOneAfter) {
    queue->forceSleep();
    raise(svr::S2C_EXPERIENCE_CHANGE, 0, 5);
    raise(svr::S2C_ENERGY_CHANGE, 0, -2);
    raise(svr::S2C_EXPERIENCE_CHANGE, 0, 0);  // no gain, no entry
    advance(2.0f);
    EXPECT_TRUE(shown.empty());
    queue->forceResume();
    // A quarter of a second is enough for one entry but not for two; the further 0.2 seconds bring
    // the second, with the next position.
    advance(0.25f);
    EXPECT_EQ(shown.size(), 1u);
    advance(0.2f);
    EXPECT_EQ(shown, (std::vector<Shown>{{Kind::Experience, 5, 1}, {Kind::Energy, -2, 2}}));
    advance(1.0f);
    EXPECT_FALSE(queue->ticking());  // empty ticks run out
}

TEST_F(GainQueue, ResourcesGatherWithinATenthAndOnlyWithTheReminder) {
    auto& bus = korvane::globalDispatcher();
    bus.dispatch(svr::S2C_RESOURCE_CHANGED, std::int64_t{100}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                 std::int64_t{0}, std::int64_t{1});
    // Half of the gathering time, so the next change still joins the first: 100 + 50 = 150. The
    // -30 is a loss and does not reduce the sum, and the 70 is left out because its last argument,
    // the reminder flag, is 0.
    advance(0.05f);
    bus.dispatch(svr::S2C_RESOURCE_CHANGED, std::int64_t{50}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                 std::int64_t{0}, std::int64_t{1});
    bus.dispatch(svr::S2C_RESOURCE_CHANGED, std::int64_t{-30}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                 std::int64_t{0}, std::int64_t{1});
    bus.dispatch(svr::S2C_RESOURCE_CHANGED, std::int64_t{70}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                 std::int64_t{0}, std::int64_t{0});
    advance(0.6f);
    EXPECT_EQ(shown, (std::vector<Shown>{{Kind::Resource, 150, 1}}));
}

TEST_F(GainQueue, GatheredResourcesAndPowerChangesNearTheLimitHoldAtIt) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    auto& bus = korvane::globalDispatcher();
    // Named 64-bit constants keep every argument of the dispatches below the same type as kMax.
    const std::int64_t z = 0, reminder = 1;
    bus.dispatch(svr::S2C_RESOURCE_CHANGED, kMax, z, z, z, z, reminder);
    // Adding kMax to kMax would overflow, so the gathered sum stays at kMax. The two power changes
    // are held in the same way, which leaves one entry for each kind.
    bus.dispatch(svr::S2C_RESOURCE_CHANGED, kMax, z, z, z, z, reminder);
    raise(svr::S2C_MAX_POWER_CHANGED, 10, kMax);
    raise(svr::S2C_MAX_POWER_CHANGED, 20, kMax);
    advance(3.0f);
    std::vector<std::int64_t> counts;
    for (const Shown& s : shown) counts.push_back(s.count);
    EXPECT_EQ(counts, (std::vector<std::int64_t>{kMax, kMax}));
}

TEST_F(GainQueue, ClearQueueEmptiesAndRestartsPositions) {
    // Asleep, neither entry can be shown before clearQueue runs, so the test really clears waiting
    // entries, both an ordinary one and a level-up.
    queue->forceSleep();
    raise(svr::S2C_EXPERIENCE_CHANGE, 0, 5);
    korvane::globalDispatcher().dispatch(svr::S2C_LEVELUP, std::int64_t{2});
    queue->clearQueue();
    EXPECT_EQ(queue->size(), 0u);
    // After clearing, the position counter is back at its starting value of 1; resuming afterwards
    // shows that nothing was kept back.
    EXPECT_EQ(queue->head(), 1);
    queue->forceResume();
    advance(1.0f);
    EXPECT_TRUE(shown.empty());
}

}  // namespace

namespace {

// These tests leave onShow unset, so the queue builds its real pop-ups, which are then found by
// name or as the newest child of the running scene.
class GainPopups : public viewstest::ViewsTest {};

TEST_F(GainPopups, PowerPopupTakesFurtherChangesWhileUp) {
    auto queue = GainPopupQueue::create();
    korvane::globalDispatcher().dispatch(svr::S2C_MAX_POWER_CHANGED, std::int64_t{1050}, std::int64_t{50});
    advance(0.25f);
    auto node = scene().getChildByName("powerNode");
    ASSERT_NE(node, nullptr);
    // Raised while the first pop-up is still up. The counter is read from the node fetched before
    // this change, so reaching 1100 shows that the existing pop-up was updated and not replaced.
    korvane::globalDispatcher().dispatch(svr::S2C_MAX_POWER_CHANGED, std::int64_t{1100}, std::int64_t{50});
    advance(0.25f);
    auto counter = std::dynamic_pointer_cast<korvane::FightPowerFont>(node->getChildByName("counter"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->newValue(), 1100);
    advance(3.1f);
    // The local pointer still holds the node, so its removal is checked by looking it up in the
    // scene.
    EXPECT_EQ(scene().getChildByName("powerNode"), nullptr);
}

TEST_F(GainPopups, LevelUpShowsItsWordPictureAtTheCentre) {
    // The shipped sheets, as start-up registers them.
    engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
    // Comes after the search path is extended, so that the index is built with the UI folder
    // reachable.
    korvane::buildTextureIndex();
    auto queue = GainPopupQueue::create();
    // Raised without a level here, while other tests pass one; the queue accepts both forms.
    korvane::globalDispatcher().dispatch(svr::S2C_LEVELUP);
    advance(0.2f);
    auto word = std::dynamic_pointer_cast<engine::Sprite>(scene().getChildByName("levelUpTip"));
    ASSERT_NE(word, nullptr);
    // The picture's name comes from the text table, so the expected frame follows the language
    // that SetUp loaded.
    const auto frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(
        korvane::TT(korvane::txt::words::LevelUpWordEnPng).text());
    ASSERT_NE(frame, nullptr);  // the language's word picture is shipped
    EXPECT_EQ(word->getSpriteFrame(), frame);
    EXPECT_FLOAT_EQ(word->getPosition().x, engine::Director::instance().getVisibleSize().width / 2);
    advance(0.7f);
    EXPECT_EQ(scene().getChildByName("levelUpTip"), nullptr);
}

TEST_F(GainPopups, TipsAlternateSides) {
    auto queue = GainPopupQueue::create();
    for (int i = 0; i < 2; ++i)
        korvane::globalDispatcher().dispatch(svr::S2C_ENERGY_CHANGE, std::int64_t{0}, std::int64_t{-1 - i});
    std::vector<float> xs;
    for (int i = 0; i < 2; ++i) {
        // The count is taken before stepping, so a rise proves that a tip was added and that the
        // last child is that tip.
        const auto before = scene().getChildrenCount();
        advance(0.2f);
        ASSERT_GT(scene().getChildrenCount(), before);
        xs.push_back(scene().getChildren().back()->getPosition().x);
    }
    // The first tip stands 200 units to the right of the second.
    EXPECT_FLOAT_EQ(xs[0] - xs[1], 200);
}

}  // namespace

namespace {

// What a shown entry carries, for the kinds read from the data tables.
struct Tip {
    Kind kind;
    std::string picture;
    std::int64_t count;
    std::string frame;
    bool operator==(const Tip&) const = default;
};

// Lets the test framework print readable entries when a comparison fails; the kind is written as
// its number.
std::ostream& operator<<(std::ostream& os, const Tip& t) {
    return os << static_cast<int>(t.kind) << " " << t.picture << " " << t.count << " " << t.frame;
}

// Gives the background frame name that expected tips are compared with. The result of ItemBg is
// dereferenced directly, so pass only qualities that have a background.
std::string itemBg(int quality) { return std::string(*korvane::UtilTools::ItemBg(quality)); }

template <class... A>
void raiseWith(int id, A&&... args) {
    // Forwards each argument in its own type, so a bare literal travels as int and I{2} as a
    // 64-bit integer. The types in the cases below are therefore part of what is raised, unlike
    // with raise, which converts.
    korvane::globalDispatcher().dispatch(id, std::forward<A>(args)...);
}

// Wraps a part message the way the event carries it. The instance id is fixed, since the cases
// differ only in the static id.
engine::Value part(int staticId) {
    auto p = std::make_shared<korvane::proto::SparePartProto>();
    p->set_instid(40);
    p->set_staticid(staticId);
    return engine::Value(engine::MessagePtr(p));
}

engine::Value vip(int level) {
    auto v = std::make_shared<korvane::proto::VipProto>();
    v->set_level(level);
    return engine::Value(engine::MessagePtr(v));
}

// The list is left empty: the legion mail cases depend on the number passed beside it, not on its
// contents.
engine::Value mails() { return engine::Value(engine::MessagePtr(std::make_shared<korvane::proto::MailListProto>())); }

// Extends the queue fixture with the English data tables and records richer entries, including
// picture and frame names. The hook set by watch replaces the one from GainQueue, so shown stays
// empty in these tests and tips is filled instead.
class GainKinds : public GainQueue {
protected:
    void SetUp() override {
        GainQueue::SetUp();
        // The shipped English data tables.
        const std::string res = (testsupport::sourceDir() / "res").string();
        engine::FileUtils::instance().addSearchPath(res + korvane::dataTableFolder("en") + "/", true);
        korvane::GConfig::reset();
        watch();
    }
    void TearDown() override {
        GainQueue::TearDown();
        // Clears the table state again so that a later test does not start with the tables read
        // here.
        korvane::GConfig::reset();
    }
    // A fresh queue for each case: the legion-mail start-up state too.
    void restart() {
        // The old queue is released before the new one is created, so two queues never react to
        // the same event. The hook belongs to the queue object, which is why watch has to be
        // called again.
        queue.reset();
        queue = GainPopupQueue::create();
        tips.clear();
        watch();
    }
    void watch() {
        queue->onShow = [this](const GainPopupQueue::Entry& e, int) {
            tips.push_back({e.kind, e.picture, e.count, e.frame});
            // Quality and card data have no place in Tip, so the latest of each is kept beside the
            // list.
            if (e.kind == Kind::Shard) shardQuality = e.quality;
            if (e.kind == Kind::General) general = e.general;
        };
    }
    std::vector<Tip> tips;
    int shardQuality = 0;
    nlohmann::json general;
};

// The arguments are those the player model's branches raise.
TEST_F(GainKinds, EachEventShowsItsTip) {
    using I = std::int64_t;
    // A case raises its events and names the full list of tips they must lead to; an empty list
    // means that nothing may be shown.
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::vector<Tip> expected;
    };
    // For items the tip shows the third argument, the change: the first case passes 3 and 2 and
    // expects 2. An empty Value and a false one both suppress the tip. For tanks the last argument
    // picks the sign: 0 gives 5, 1 gives -5, and another flag still makes a tip, with count 0. Ids
    // that the tables lack give no tip.
    const Case cases[] = {
        {"item gained",
         [] { raiseWith(svr::S2C_ITEM_NUM_CHANGE, 9601, 3, I{2}, engine::Value(true)); },
         {{Kind::Item, "general_seal.png", 2, itemBg(4)}}},
        {"item without the reminder", [] { raiseWith(svr::S2C_ITEM_NUM_CHANGE, 9601, 3, I{2}, engine::Value()); }, {}},
        {"item with reminder off",
         [] { raiseWith(svr::S2C_ITEM_NUM_CHANGE, 9601, 3, I{2}, engine::Value(false)); },
         {}},
        {"shard gained",
         [] { raiseWith(svr::S2C_ITEM_NUM_CHANGE, 9401, 20, I{5}, engine::Value(true)); },
         {{Kind::Shard, "part_shard_1.png", 5, itemBg(1)}}},
        {"speed-up used",
         [] { raiseWith(svr::S2C_ITEM_NUM_CHANGE, 9001, 0, I{-1}, engine::Value(true)); },
         {{Kind::Item, "speedup_1.png", -1, itemBg(1)}}},
        {"equipment shard used", [] { raiseWith(svr::S2C_ITEM_NUM_CHANGE, 9301, 0, I{-3}, engine::Value(true)); }, {}},
        {"unknown item", [] { raiseWith(svr::S2C_ITEM_NUM_CHANGE, 1, 1, I{1}, engine::Value(true)); }, {}},
        {"item consumed", [] { raiseWith(svr::S2C_ITEM_CONSUMED, 9601, 1); }, {}},
        {"equipment",
         [] { raiseWith(svr::S2C_EQUIP_ADD, 1001, 7, 1, 0); },
         {{Kind::Equipment, "equip_1_1.png", 1, itemBg(1)}}},
        {"unknown equipment", [] { raiseWith(svr::S2C_EQUIP_ADD, 1, 7, 1, 0); }, {}},
        {"tank part", [] { raiseWith(svr::S2C_SPAREPART_ADDED, part(1)); }, {{Kind::Part, "part_1.png", 1, itemBg(2)}}},
        {"unknown tank part", [] { raiseWith(svr::S2C_SPAREPART_ADDED, part(99999)); }, {}},
        {"tanks gained",
         [] { raiseWith(svr::S2C_SHOW_TANK_COUNT_REMINDER, 101, 5, 0); },
         {{Kind::Tank, "tank_101.png", 5, itemBg(2)}}},
        {"tanks lost",
         [] { raiseWith(svr::S2C_SHOW_TANK_COUNT_REMINDER, 101, 5, 1); },
         {{Kind::Tank, "tank_101.png", -5, itemBg(2)}}},
        {"tanks, other flag",
         [] { raiseWith(svr::S2C_SHOW_TANK_COUNT_REMINDER, 101, 5, 2); },
         {{Kind::Tank, "tank_101.png", 0, itemBg(2)}}},
        {"VIP up", [] { raiseWith(svr::S2C_VIP_CHANGE, vip(3), I{1}); }, {{Kind::Vip, "", 1, ""}}},
        {"VIP unchanged", [] { raiseWith(svr::S2C_VIP_CHANGE, vip(3), I{0}); }, {}},
        {"general",
         [] { raiseWith(svr::S2C_GENERAL_CARD_ADD, 200001, 3, 77, I{0}, engine::Value()); },
         {{Kind::General, "general_200001.png", 1, "generalQuality2.png"}}},
        {"unknown general", [] { raiseWith(svr::S2C_GENERAL_CARD_ADD, 1, 3, 77, I{0}, engine::Value()); }, {}},
        {"legion mail, second list",
         [] {
             // A list raised with 0 is not taken as the first legion list; if it were, the
             // following 2 would already show a tip.
             raiseWith(svr::S2C_MAIL_LIST, mails(), 0);
             raiseWith(svr::S2C_MAIL_LIST, mails(), 2);  // the first news after start-up: already known
             raiseWith(svr::S2C_MAIL_LIST, mails(), 3);
         },
         {{Kind::LegionMail, "newmail_en.png", 3, ""}}},
        {"legion mail, the first list came while reminders were off",
         [] {
             korvane::Global.guildMailRemind = false;
             // Even with reminders off this list counts as the first one, so the 3 that follow it
             // is news and is shown.
             raiseWith(svr::S2C_MAIL_LIST, mails(), 2);  // the mails known at start-up
             korvane::Global.guildMailRemind = true;
             raiseWith(svr::S2C_MAIL_LIST, mails(), 3);
         },
         {{Kind::LegionMail, "newmail_en.png", 3, ""}}},
        {"legion mail, reminders off",
         [] {
             raiseWith(svr::S2C_MAIL_LIST, mails(), 2);
             korvane::Global.guildMailRemind = false;
             raiseWith(svr::S2C_MAIL_LIST, mails(), 3);
             // The flag is global and restart does not touch it, so the case switches it back on
             // for whatever runs next.
             korvane::Global.guildMailRemind = true;
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue remembers whether a first legion list has come, so each case needs a new one
        // to be independent of the order in the table.
        restart();
        c.raise();
        // Allows a quarter second for each expected tip and one more, so that a surplus tip would
        // also appear: one expected tip gives 0.5 seconds, none gives 0.25.
        advance(0.25f * static_cast<float>(c.expected.size() + 1));
        EXPECT_EQ(tips, c.expected);
    }
}

}  // namespace

namespace {

TEST_F(GainKinds, GeneralEntryCarriesTheCardAndDrawnOnesAreDropped) {
    using I = std::int64_t;
    queue->forceSleep();
    raiseWith(svr::S2C_GENERAL_CARD_ADD, 500001, 3, 77, I{9}, engine::Value());
    raiseWith(svr::S2C_EXPERIENCE_CHANGE, I{0}, I{5});
    // The same card id as the first event but another instance id, 78 instead of 77, so the
    // removal below has to tell the two apart by instance.
    raiseWith(svr::S2C_GENERAL_CARD_ADD, 500001, 1, 78, I{0}, engine::Value());
    korvane::proto::GeneralCardProto drawn;
    drawn.set_instid(78);
    // Works on waiting entries, which is why the queue is asleep: of three entries the one for 78
    // goes, and the other two keep their order.
    queue->removeGeneralInfo(drawn);
    queue->forceResume();
    advance(1.0f);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].kind, Kind::General);
    EXPECT_EQ(tips[1].kind, Kind::Experience);
    EXPECT_EQ(general["instId"], 77);
    EXPECT_EQ(general["level"], 3);
    EXPECT_EQ(general["movingTroopUniqId"], 9);
    EXPECT_EQ(general["num"], 1);
    // The name is not among the event's arguments; it comes from the data tables that SetUp made
    // available.
    EXPECT_EQ(general["name"], "Viktor");
}

TEST_F(GainKinds, ShardAndGeneralTipsOnTheScene) {
    queue->onShow = nullptr;  // the real pop-ups
    raiseWith(svr::S2C_ITEM_NUM_CHANGE, 9401, 20, std::int64_t{5}, engine::Value(true));
    raiseWith(svr::S2C_GENERAL_CARD_ADD, 500001, 3, 77, std::int64_t{0}, engine::Value());
    std::vector<engine::NodePtr> shownTips;
    // Each step lets one more tip appear, and the newest child is taken right away, so index 0 is
    // the shard and index 1 the general.
    for (int i = 0; i < 2; ++i) {
        advance(0.2f);
        shownTips.push_back(scene().getChildren().back());
    }
    auto count = std::dynamic_pointer_cast<engine::Label>(shownTips[0]->getChildByName("shardCount"));
    ASSERT_NE(count, nullptr);
    // Looks only for the digit, so the text around the number can vary.
    EXPECT_NE(count->getString().find("5"), std::string::npos);
    auto name = shownTips[1]->getChildByName("generalName");
    ASSERT_EQ(name, nullptr);  // on the name board, one level down
    bool found = false;
    // Searches one level further down, since the lookup by name above covers direct children only.
    for (const auto& child : shownTips[1]->getChildren())
        if (auto n = std::dynamic_pointer_cast<engine::Label>(child->getChildByName("generalName")))
            found = n->getString() == "Viktor";
    EXPECT_TRUE(found);
}

}  // namespace
