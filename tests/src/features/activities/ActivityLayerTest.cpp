/*
 * Drives the activity hub the way a running client would: the layer is created through the layer
 * manager, server messages are fed in, and the results are read from the hub's entries, its
 * badges, the layer stack and the recorded requests. Each test calls open() first, because the
 * other helpers read the hub pointer it stores. Player data that the opening badges depend on has
 * to be in the record before open(); later changes show once a fed message makes the hub
 * recompute. Tests clear the recorded requests before a tap when they want to see only what that
 * tap sent.
 */
#include <gtest/gtest.h>

#include <optional>

#include "src/core/app/UtilFormats.h"
#include "src/features/activities/ActivityLayer.h"
#include "src/features/activities/ActivityRules.h"
#include "src/features/sales/GrandTotalRechargeLayer.h"
#include "src/features/sales/LimitedOnSale.h"
#include "src/features/slots/SlotMachinePopup.h"
#include "tests/src/features/activities/ActivityFixture.h"

namespace {

using korvane::ActivityLayer;
using korvane::LayerManager;
using korvane::proto::NormalActivityBriefProto;
namespace ui = engine::ui;
namespace Id = korvane::activities::StableItemId;

class ActivityLayerTest : public activitytest::ActivityTest {
protected:
    // Stores the layer in hub and runs one zero-length frame before the test goes on. entry(),
    // ids() and tapEntry() dereference hub, so none of them may be used before this.
    std::shared_ptr<ActivityLayer> open() {
        hub = std::dynamic_pointer_cast<ActivityLayer>(LayerManager::createLayer("ActivityLayer"));
        step(0);
        return hub;
    }
    // Takes seconds and writes milliseconds, so a start of kNow - 60 is stored as (kNow - 60) *
    // 1000. A missing end time or an empty icon leaves the field unset instead of writing a zero
    // or an empty text.
    static NormalActivityBriefProto brief(int id, int type, std::int64_t startS, std::optional<std::int64_t> endS,
                                          const std::string& icon = "") {
        NormalActivityBriefProto b;
        b.set_id(id);
        b.set_type(type);
        b.set_starttime(startS * 1000);
        if (endS) b.set_endtime(*endS * 1000);
        if (!icon.empty()) b.set_icon(icon);
        return b;
    }
    // An empty vector still feeds a message, one with no activities in it. The first test relies
    // on that to check that such a list changes nothing.
    static void list(const std::vector<NormalActivityBriefProto>& briefs) {
        korvane::proto::NormalActivitiesProto m;
        for (const auto& b : briefs) *m.add_activities() = b;
        feed(svr::S2C_NORMAL_ACTIVITY_LIST, m);
    }
    // Each pair is an activity id and its reward count. The ids go out unchecked, so a test can
    // also name id 0 or a fixed entry.
    static void counts(const std::vector<std::pair<int, int>>& pairs) {
        korvane::proto::VariableValuesProto m;
        for (auto [id, value] : pairs) {
            auto* v = m.add_values();
            v->set_id(id);
            v->set_value(value);
        }
        feed(svr::S2C_ACTIVITY_REWARD_COUNT, m);
    }
    // Keeps the order of entries(), so comparing the result checks where each entry stands as well
    // as which entries exist.
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const auto& e : hub->entries()) out.push_back(e.id);
        return out;
    }
    // getItemEntry gives an index into entries(), not a node, and nothing when the id has no
    // entry; that case becomes a null pointer here.
    std::shared_ptr<ui::Widget> entry(int id) const {
        const auto at = hub->getItemEntry(id);
        return at ? hub->entries()[*at].node : nullptr;
    }
    // The badge's number, none while it is hidden.
    std::optional<std::string> badge(int id) const {
        auto e = entry(id);
        auto b = e ? find<ui::Widget>(*e, "imgBadge") : nullptr;
        // A missing entry, a missing badge node and a hidden badge all come back as no value.
        if (!b || !b->isVisible()) return std::nullopt;
        return find<ui::Text>(*e, "labBadge")->getString();
    }
    // value() throws when the id has no entry, so a wrong id fails the test instead of passing as
    // a tap that did nothing.
    void tapEntry(int id) { hub->tapEntry(hub->getItemEntry(id).value()); }

    std::shared_ptr<ActivityLayer> hub;
};

// The entries expected ahead of the server's, in display order. redeemReward is left out because
// it stands after the server's entries, so tests append it themselves.
const std::vector<int> kFixedFirst = {Id::loginGift, Id::monthlyGift, Id::growthFund, Id::drawEquipment,
                                      Id::luckDrawBox};

TEST_F(ActivityLayerTest, ServerEntriesStandBetweenTheFixedOnesAndTheGiftCodeStaysLast) {
    using activitytest::kNow;
    open();
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_NORMAL_ACTIVITY_GET_LIST});
    EXPECT_TRUE(masked());
    EXPECT_FALSE(hub->list()->isVisible());  // until the list has come

    // Of these six only 1102 and 1207 get an entry. 1104 and 1308 are running but have types 4 and
    // 8, 1405 starts an hour from now, and 1509 ended a minute ago.
    list({brief(1102, 1, kNow - 60, std::nullopt), brief(1104, 4, kNow - 60, kNow + 60),
          brief(1405, 1, kNow + 3600, kNow + 7200), brief(1207, 7, kNow - 60, kNow + 86400),
          brief(1308, 8, kNow - 60, kNow + 60), brief(1509, 1, kNow - 7200, kNow - 60)});
    EXPECT_FALSE(masked());
    auto expect = kFixedFirst;
    expect.insert(expect.end(), {1102, 1207, Id::redeemReward});
    EXPECT_EQ(ids(), expect);
    // Without an end time there is no window; with one the window is fixed text.
    EXPECT_FALSE(find<ui::Text>(*entry(1102), "labTime")->isVisible());
    auto window = find<ui::Text>(*entry(1207), "labTime");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getString(),
              korvane::UtilTools::formatDate(kNow - 60) + " - " + korvane::UtilTools::formatDate(kNow + 86400));
    // Two frames run between the reply and the visibility check, so the test does not ask for the
    // list to show within the message handler itself.
    step(0);
    step(1.0f / 60);
    EXPECT_TRUE(hub->list()->isVisible());

    // A later list: a gone activity leaves, a kept one stays where it was, a new one comes before the gift code.
    list({brief(1207, 7, kNow - 60, kNow + 86400), brief(1611, 11, kNow - 60, kNow + 60)});
    expect = kFixedFirst;
    expect.insert(expect.end(), {1207, 1611, Id::redeemReward});
    EXPECT_EQ(ids(), expect);
    // A list without briefs leaves the entries as they are.
    list({});
    EXPECT_EQ(ids(), expect);
    // The widget list must keep step with entries(): five fixed, two from the server and the gift
    // code make 8 rows. A rebuild that left old rows behind would show here.
    EXPECT_EQ(hub->list()->getItems().size(), expect.size());
}

TEST_F(ActivityLayerTest, FixedBadgesComeFromTheModelAndServerCountsOnlyOnServerEntries) {
    using activitytest::kNow;
    auto& sign = *record().mutable_contsign();
    sign.set_consecutivenum(3);
    // Day n is bit n - 1 of the flag: 5 is binary 101. Of the three consecutive days only day 2 is
    // still open, which gives the loginGift badge of 1.
    sign.set_consecutivereceiveflag(5);  // days 1 and 3 claimed
    sign.set_cumulativerewardnum(2);
    record().set_freetreasuredrawtimes(1);
    // Level 17 of building 6 is what the growth fund's rows are measured against further down.
    auto* cc = record().mutable_buildings()->add_buildings();
    cc->set_id(6);
    cc->set_instid(6);
    cc->set_level(17);
    open();
    EXPECT_EQ(badge(Id::loginGift), "1");
    EXPECT_EQ(badge(Id::monthlyGift), "2");
    EXPECT_EQ(badge(Id::growthFund), std::nullopt);  // not bought, whatever the level
    EXPECT_EQ(badge(Id::luckDrawBox), "1");
    EXPECT_EQ(badge(Id::redeemReward), std::nullopt);

    // The fund bought: the table's rows up to level 17 (5, 10, 15) less the one claimed.
    korvane::proto::GrowthFundProto fund;
    fund.set_buygrowthfundtime(kNow * 1000);
    // The claimed list holds the levels of the rows, not their positions, so 10 takes out the row
    // for level 10 and leaves 5 and 15.
    fund.add_growthfundgotten(10);
    feed(svr::S2C_GROWTH_FUND_REWARD_GOTTEN_INFO, fund);
    EXPECT_EQ(badge(Id::growthFund), "2");

    list({brief(1102, 1, kNow - 60, std::nullopt), brief(1207, 7, kNow - 60, std::nullopt)});
    EXPECT_EQ(badge(1102), std::nullopt);
    // A reward count that names a fixed id changes nothing there; the fixed badges are recomputed.
    sign.set_cumulativerewardnum(0);
    // Id 0 belongs to no entry and must do no harm, and a count of 0 hides the badge of 1207
    // instead of showing a zero.
    counts({{0, 9}, {1102, 3}, {1207, 0}, {Id::monthlyGift, 7}});
    EXPECT_EQ(badge(1102), "3");
    EXPECT_EQ(badge(1207), std::nullopt);
    EXPECT_EQ(badge(Id::monthlyGift), std::nullopt);
    EXPECT_EQ(badge(Id::loginGift), "1");
    EXPECT_EQ(badge(Id::growthFund), "2");
    EXPECT_EQ(badge(Id::redeemReward), std::nullopt);

    // A sign-in claim recomputes the fixed badges.
    sign.set_consecutivereceiveflag(7);
    korvane::proto::IntValueProto day;
    day.set_value(2);
    feed(svr::S2C_CONTSIGN_CONSECUTIVE_REWARD_RECEIVED, day);
    EXPECT_EQ(badge(Id::loginGift), std::nullopt);
}

TEST_F(ActivityLayerTest, ItemListTapInTheSecondAfterTheListWaitsAndSaysSo) {
    using activitytest::kNow;
    open();
    list({brief(1102, 1, kNow - 60, std::nullopt), brief(1207, 7, kNow - 60, std::nullopt)});
    // Drops the list request made on opening, so that an empty list below means the tap has sent
    // nothing yet.
    sent.clear();
    tapEntry(1102);
    EXPECT_TRUE(noticed(9847));
    EXPECT_TRUE(masked());
    EXPECT_TRUE(sent.empty());
    // The two waits bracket the delay: nothing has gone out after 0.85 s, and the request is there
    // after 0.95 s in total.
    advance(0.85f);
    EXPECT_TRUE(sent.empty());
    advance(0.1f);
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_NORMAL_ACTIVITY_GET_ITEM_LIST});
    EXPECT_EQ(last<korvane::proto::IntValueProto>(svr::C2S_NORMAL_ACTIVITY_GET_ITEM_LIST).value(), 1102);

    // One second later is still inside; two seconds later the request goes at once.
    struct Case {
        int afterSeconds;
        bool atOnce;
    };
    // The clock is set relative to the moment the list came. In both cases exactly one request
    // exists after another second: a delayed tap sends once, and an immediate one is not sent
    // again.
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        clock->setWall(static_cast<double>(kNow + c.afterSeconds));
        sent.clear();
        tapEntry(1207);
        EXPECT_EQ(sent.size(), c.atOnce ? 1u : 0u) << c.afterSeconds;
        advance(1);
        EXPECT_EQ(sent.size(), 1u) << c.afterSeconds;
    }
}

TEST_F(ActivityLayerTest, ItemListReplyOpensTheScreenOfTheActivityKind) {
    using activitytest::kNow;
    open();
    list({brief(1102, 1, kNow - 60, std::nullopt), brief(1306, 0, kNow - 60, std::nullopt),
          brief(1407, 7, kNow - 60, std::nullopt)});
    struct Case {
        int id;
        std::vector<int> itemTypes;
        const char* opens;  // null: nothing
    };
    // For 1102 and 1306 the id settles the screen even without items. 1407 depends on the item
    // types: 7 opens the reward list, while no items or a type of 0 opens nothing.
    const Case cases[] = {{1102, {}, "GrandTotalRechargeLayer"},
                          {1306, {}, "LimitedOnSale"},
                          {1407, {7}, "GrandTotalRechargeLayer"},
                          {1407, {}, nullptr},
                          {1407, {0}, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Puts up the mask that waits for the reply. Without it the check that the mask is gone
        // would hold even if the reply never removed it.
        LayerManager::showLoading();
        korvane::proto::NormalActivityItemsProto items;
        items.set_id(c.id);
        for (int t : c.itemTypes) items.add_items()->set_type(t);
        feed(svr::S2C_NORMAL_ACTIVITY_ITEM_LIST, items);
        EXPECT_FALSE(masked());
        const auto stack = LayerManager::stack();
        if (!c.opens) {
            EXPECT_EQ(stack.back(), "ActivityLayer");
            continue;
        }
        ASSERT_EQ(stack.back(), c.opens);
        if (std::string(c.opens) == "LimitedOnSale") {
            auto screen = std::dynamic_pointer_cast<korvane::LimitedOnSale>(LayerManager::live(c.opens));
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen->openedId(), c.id);
        } else {
            auto screen = std::dynamic_pointer_cast<korvane::GrandTotalRechargeLayer>(LayerManager::live(c.opens));
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen->activityId(), c.id);
        }
        // Puts the hub back on top. The next case reads the top of the stack, and the last two
        // expect to find the hub there.
        LayerManager::removeLayer(c.opens);
    }
}

TEST_F(ActivityLayerTest, FixedEntriesAndSlotsOpenTheirScreensWithoutARequest) {
    using activitytest::kNow;
    open();
    list({brief(1304, 6, kNow - 60, std::nullopt), brief(1905, 5, kNow - 60, std::nullopt),
          brief(1999, 3, kNow - 60, std::nullopt)});
    step(0);
    step(1.0f / 60);
    sent.clear();
    struct Case {
        int id;
        const char* screen;
        // Popups are looked up as modals and taken off their parent, while full screens are read
        // from the layer stack and removed by name.
        bool popup;
    };
    const Case cases[] = {{Id::loginGift, "ContinueLayer", false}, {Id::monthlyGift, "OpenServiceLayer", false},
                          {Id::growthFund, "InvestLayer", false},  {Id::drawEquipment, "ExtractEquipLayer", false},
                          {Id::luckDrawBox, "FindLayer", false},   {Id::redeemReward, "CDKeyLayer", true}};
    for (const auto& c : cases) {
        tapEntry(c.id);
        if (c.popup) {
            auto p = LayerManager::getModal(c.screen);
            ASSERT_NE(p, nullptr) << c.screen;
            p->removeFromParent();
        } else {
            EXPECT_EQ(LayerManager::stack().back(), c.screen);
            LayerManager::removeLayer(c.screen);
        }
    }
    // A kind code outside 2 to 6 and a type outside the reward lists: nothing.
    tapEntry(1999);
    EXPECT_EQ(LayerManager::stack().back(), "ActivityLayer");
    EXPECT_TRUE(sent.empty());

    // A slot opens its popup with its kind and brief; the list hides until the popup shuts.
    for (auto [id, kind] : {std::pair{1304, 1}, std::pair{1905, 2}}) {
        SCOPED_TRACE(id);
        tapEntry(id);
        auto popup = std::dynamic_pointer_cast<korvane::SlotMachinePopup>(LayerManager::getModal("PopupSlot3X3"));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->slotId(), kind);
        ASSERT_NE(popup->brief(), nullptr);
        EXPECT_EQ(popup->brief()->id(), id);
        step(1.0f / 60);
        EXPECT_FALSE(hub->list()->isVisible());
        advance(0.6f);
        popup->removeFromParent();
        // The list need not return in the same call that removes the popup; it has three frames to
        // do so.
        for (int i = 0; i < 3; ++i) step(1.0f / 60);
        EXPECT_TRUE(hub->list()->isVisible());
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(ActivityLayerTest, EntriesSlideInFromTheRightAndCloseButtonsLeave) {
    using activitytest::kNow;
    open();
    list({brief(1102, 1, kNow - 60, std::nullopt)});
    step(0);
    step(1.0f / 60);
    const auto& entries = hub->entries();
    // Five fixed entries, 1102 and the gift code.
    ASSERT_EQ(entries.size(), 7u);
    for (const auto& e : entries) EXPECT_TRUE(e.node->isVisible());
    // Right after the list shows, the last entry still stands at its starting x of 950. A second
    // later every entry must have reached x 310 at full scale.
    EXPECT_FLOAT_EQ(entries.back().node->getPosition().x, 950);
    advance(1);
    for (const auto& e : entries) {
        EXPECT_FLOAT_EQ(e.node->getPosition().x, 310);
        EXPECT_FLOAT_EQ(e.node->getScale(), 1);
    }
    tap(*hub->child("btnClose"));
    // Either end state is fine, nothing left or another layer on top. Testing for empty first
    // keeps back() from being called on an empty stack.
    EXPECT_TRUE(LayerManager::stack().empty() || LayerManager::stack().back() != "ActivityLayer");
}

}  // namespace
