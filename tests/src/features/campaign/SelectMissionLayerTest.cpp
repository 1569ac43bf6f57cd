// The mission path, its chapter menu and the star-box window on the sample tables: path places, icons shown
// with their stars and the target, the one-shot scroll callback, the mission tap's refusals in order, the
// battle result, the menu's boxes and bottom bar, and the box window's slots and claim.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/campaign/CampaignData.h"
#include "src/features/campaign/MissionInfoPopup.h"
#include "src/features/campaign/RewardLayer.h"
#include "src/features/campaign/SelectMissionLayer.h"
#include "src/features/campaign/SelectMissionMenu.h"
#include "src/core/event/EventDispatcher.h"
#include "tests/src/features/campaign/CampaignFixture.h"

namespace {

using korvane::LayerManager;
using korvane::SelectMissionLayer;
using korvane::TT;
using nlohmann::json;

// Opens the mission path through LayerManager on sample tables and reads the result back from its
// nodes, its notices and the messages sent. open() creates the screen and lets time pass, and
// shown() turns the icon table into plain lists that can be compared. The chapter record is shared
// state: it is either written before open(), or changed afterwards and followed by a dispatched
// server message that makes the open screen read it again. Cases that open several screens remove
// each one by name before the next. The star-box window is tested both on its own and through the
// menu's box buttons.
class SelectMissionLayerTest : public campaigntest::CampaignTest {
protected:
    std::shared_ptr<SelectMissionLayer> open(int chapterId) {
        // A chapter without a table row still opens: the arguments then hold just its id and a
        // picture name instead of the whole row.
        const json* row = korvane::GConfig::getConfig("ChapterConfig").byKey(chapterId);
        const json args = row ? *row : json{{"chapterId", chapterId}, {"backImg", "chapterPath1.png"}};
        auto s = std::dynamic_pointer_cast<SelectMissionLayer>(
            LayerManager::createLayer("SelectMissionLayer", nullptr, engine::Value::fromJson(args)));
        // Longer than the scroll timer, which the scroll callback test puts between 0.15 and 0.25
        // seconds, so a scroll started on opening is over before the caller looks.
        advance(0.3f);
        return s;
    }
    // The two lists run in parallel: stars[n] belongs to the icon numbered visible[n]. Numbers
    // count from 1, so 0 is free to mean that no target was found.
    struct Shown {
        std::vector<int> visible, stars;
        int target = 0;  // from 1; 0 for none
    };
    // Hidden icons are skipped before the target check, so a target on a hidden icon would come
    // out as 0. If two visible icons were targets, the later one would win.
    static Shown shown(const SelectMissionLayer& s) {
        Shown out;
        for (std::size_t i = 0; i < s.misTable().size(); ++i) {
            const auto& m = *s.misTable()[i];
            if (!m.isVisible()) continue;
            out.visible.push_back(static_cast<int>(i + 1));
            out.stars.push_back(m.starNum());
            if (m.isTarget()) out.target = static_cast<int>(i + 1);
        }
        return out;
    }
    // Both ends are included: range(1, 6) gives six numbers. The result is empty when from is
    // greater than to.
    static std::vector<int> range(int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    }
};

// The arrow check uses the 220 between the first two columns (320 - 100) as the horizontal leg.
// atan2 gives the angle above the horizontal, and 90 minus that is the turn away from upright: a
// rise of 220 would give 45 degrees.
TEST_F(SelectMissionLayerTest, PathPlacesZigZagUpThePicture) {
    // The columns repeat every four places: 100, 320, 530, 320. Places count from 1 and the array
    // from 0, hence xs[i - 1].
    const float xs[] = {100, 320, 530, 320, 100, 320, 530, 320, 100, 320, 530, 320};
    for (int i = 1; i <= 12; ++i) EXPECT_FLOAT_EQ(SelectMissionLayer::pathPosition(i, 1800).x, xs[i - 1]) << i;
    // With 1800 as the second argument the path runs from 200 to 1600, which leaves 200 free at
    // both ends.
    EXPECT_FLOAT_EQ(SelectMissionLayer::pathPosition(1, 1800).y, 200);
    EXPECT_FLOAT_EQ(SelectMissionLayer::pathPosition(12, 1800).y, 1600);
    auto s = open(201);
    // Has to stop the test when it fails, because the lines below index the table directly.
    ASSERT_EQ(s->misTable().size(), 12u);
    EXPECT_EQ(s->misTable()[5]->getPosition(), SelectMissionLayer::pathPosition(6, 1800));
    // Each icon is centred on its place and lies within the picture's width, on every column.
    for (const auto& icon : s->misTable()) {
        const auto box = icon->getBoundingBox();
        EXPECT_FLOAT_EQ(box.midX(), icon->getPosition().x);
        EXPECT_FLOAT_EQ(box.midY(), icon->getPosition().y);
        EXPECT_GE(box.minX(), 0);
        EXPECT_LE(box.maxX(), 640);
    }
    // Each arrow turns toward the next icon; the last icon has none.
    EXPECT_FLOAT_EQ(s->misTable()[0]->arrow()->getRotation(),
                    90 - std::atan2(s->misTable()[1]->getPosition().y - s->misTable()[0]->getPosition().y, 220.0f) *
                             180 / 3.14159265f);
    EXPECT_EQ(s->misTable().back()->arrow(), nullptr);
}

TEST_F(SelectMissionLayerTest, IconsShownStarsAndTargetFollowTheRecord) {
    // The wins are given two stars each. Five wins of twelve show icons 1 to 6, the sixth with 0
    // stars and as the target. With all twelve won there is no thirteenth icon, so the target
    // stays on the last one.
    const struct {
        const char* what;
        int chapterId, won;
        Shown expected;
    } cases[] = {
        {"never entered", 201, 0, {{1}, {0}, 1}},
        {"five of twelve", 201, 5, {range(1, 6), {2, 2, 2, 2, 2, 0}, 6}},
        {"all twelve", 201, 12, {range(1, 12), std::vector<int>(12, 2), 12}},
        {"the chapter done, the next chapter goes on", 101, 8, {range(1, 8), std::vector<int>(8, 2), 8}},
        {"the campaign's very last mission", 112, 8, {range(1, 8), std::vector<int>(8, 2), 8}},
    };
    for (const auto& k : cases) {
        // Drops the record of the case before; with won at 0 nothing is added again, which is what
        // "never entered" means here.
        c->clear_chapters();
        // Integer division takes the hundreds digit as the second argument: 201 gives 2, and 112
        // gives 1.
        if (k.won > 0) chapter(k.chapterId, k.chapterId / 100, k.won, 2);
        auto s = open(k.chapterId);
        const Shown got = shown(*s);
        EXPECT_EQ(got.visible, k.expected.visible) << k.what;
        EXPECT_EQ(got.stars, k.expected.stars) << k.what;
        EXPECT_EQ(got.target, k.expected.target) << k.what;
        LayerManager::removeLayer("SelectMissionLayer");
    }
}

TEST_F(SelectMissionLayerTest, TheScrollCallbackRunsOnceAfterTheLatestScroll) {
    // Five wins show icons 1 to 6, so both scroll goals used first, 3 and 6, are visible icons.
    chapter(201, 2, 5);
    auto s = open(201);
    int calls = 0;
    s->scrollToMission(3);
    advance(0.1f);
    // Starts 0.1 seconds after the first scroll and replaces its timer. At the first check below
    // the older scroll is 0.25 seconds old and the newer one 0.15; a count of 0 there shows that
    // the older timer no longer fires.
    s->scrollToMission(6);
    // Registered after the scroll has begun, and still served by it: the callback is looked up
    // when the timer ends, not when the scroll starts.
    s->registScrollToMissionEndedCallback([&] { ++calls; });
    advance(0.15f);
    EXPECT_EQ(calls, 0);
    // The latest scroll is now 0.25 seconds old, and the callback has run once.
    advance(0.1f);
    EXPECT_EQ(calls, 1);
    s->scrollToMission(2);
    advance(0.3f);
    EXPECT_EQ(calls, 1);  // dropped after it ran
    // This callback outlives the scroll to icon 40, which the twelve icons do not have, and is
    // served by the next valid scroll to icon 1. A refused scroll therefore neither runs nor drops
    // it.
    s->registScrollToMissionEndedCallback([&] { ++calls; });
    s->scrollToMission(40);  // no such icon: no timer
    advance(0.3f);
    EXPECT_EQ(calls, 1);
    s->scrollToMission(1);
    advance(0.3f);
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(s->scrollView()->getInnerContainerPosition().y, 0, 0.5);  // icon 1 rests at the bottom
}

// After a win the path moves on to the next mission; the missions won just below it keep their icon and star
// row in sight, clear of the menu's bottom bar (70 high), and the next mission stands in the view.
TEST_F(SelectMissionLayerTest, TheMissionsWonBelowTheTargetKeepTheirStarsInSight) {
    // The lower limit for everything that has to be seen, in world units from the bottom of the
    // screen.
    constexpr float kBottomBar = 70;
    // Chapter 101 has eight missions, so after 1, 4 or 6 wins there is still a next one: targets
    // 2, 5 and 7.
    for (int won : {1, 4, 6}) {
        SCOPED_TRACE(won);
        c->mutable_chapters()->clear_chapters();
        chapter(101, 1, won, 2);
        auto s = open(101);
        ASSERT_GT(static_cast<int>(s->misTable().size()), won);
        // World heights are compared with this content height below, which fits only while the
        // view's lower edge lies at world height 0.
        const float sight = s->scrollView()->getContentSize().height;
        // The table counts from 0: index won - 1 is the last mission won and index won is the one
        // after it. With four wins these are icons 4 and 5.
        const auto& below = *s->misTable()[static_cast<std::size_t>(won - 1)];
        const auto& next = *s->misTable()[static_cast<std::size_t>(won)];
        ASSERT_TRUE(next.isTarget());
        // The middle of the icon's lower edge, taken as the place of the star row. The check below
        // asks for another 20 beneath it, so the edge itself has to lie above 90.
        const float starsAt = below.convertToWorldSpace({below.getContentSize().width / 2, 0}).y;
        EXPECT_GT(starsAt - 20, kBottomBar);
        EXPECT_LT(starsAt, sight);
        const float nextAt =
            next.convertToWorldSpace({next.getContentSize().width / 2, next.getContentSize().height / 2}).y;
        EXPECT_GT(nextAt, kBottomBar);
        EXPECT_LT(nextAt, sight);
        LayerManager::removeLayer("SelectMissionLayer");
    }
}

TEST_F(SelectMissionLayerTest, MissionTapRefusalsComeInOrder) {
    auto& novice = chapter(100, 1, 0);
    // The record counts no wins but names the last finished mission. That alone makes the icon at
    // index 0 count as done, while the one at index 2 can still be played.
    novice.set_lastfinishedinstanceid(1002);
    // The order of the checks shows in cases where two refusals apply. The first has no energy
    // either, yet gets 2009, so the one-time check comes before energy. The third lacks both
    // energy and entries and gets 2010, so energy comes before entries.
    const struct {
        const char* what;
        int chapterId;
        std::size_t icon;
        int energy;
        std::optional<int> remained;
        std::optional<int> notice;  // none: the mission popup opens
    } cases[] = {
        {"a one-time mission won", 100, 0, 0, std::nullopt, 2009},
        {"a one-time mission not won yet", 100, 2, 5, std::nullopt, std::nullopt},
        {"no energy before no entries", 201, 0, 0, 0, 2010},
        {"no entries", 201, 0, 5, 0, 2002},
        {"entries left", 201, 0, 5, 2, std::nullopt},
        {"main line", 101, 0, 5, std::nullopt, std::nullopt},
    };
    for (const auto& k : cases) {
        c->set_energy(k.energy);
        // Chapter records are kept between rounds, so the entry count a former case gave to 201
        // has to be cleared, or it would still apply in a case that sets none.
        for (auto& r : *c->mutable_chapters()->mutable_chapters())
            if (r.id() == 201) r.clear_remainedtimes();
        if (k.remained) {
            bool found = false;
            // An existing record of 201 is changed in place; one is added only if none was found,
            // which avoids a second entry with the same id.
            for (auto& r : *c->mutable_chapters()->mutable_chapters())
                if (r.id() == 201) r.set_remainedtimes(*k.remained), found = true;
            if (!found) chapter(201, 2, 0).set_remainedtimes(*k.remained);
        }
        auto s = open(k.chapterId);
        // Notices pile up over the rounds. Comparing with the count before the tap keeps an older
        // notice from passing for a new one.
        const auto before = LayerManager::notices().size();
        s->onMissionTap(k.icon);
        auto popup = std::dynamic_pointer_cast<korvane::MissionInfoPopup>(s->getChildByName("Popup05"));
        // A refusal gives exactly one notice and leaves no popup and no selected mission, so a
        // later step cannot act on a mission that was turned down.
        if (k.notice) {
            ASSERT_EQ(LayerManager::notices().size(), before + 1) << k.what;
            EXPECT_EQ(LayerManager::notices().back(), TT(*k.notice).text()) << k.what;
            EXPECT_EQ(popup, nullptr) << k.what;
            EXPECT_EQ(s->selectedMission, nullptr) << k.what;
        } else {
            ASSERT_NE(popup, nullptr) << k.what;
            EXPECT_EQ(popup->mission()["wintype"].asInt(), 2) << k.what;
            EXPECT_EQ(popup->mission()["instanceId"].asInt(), s->misTable()[k.icon]->instanceId()) << k.what;
            EXPECT_EQ(s->selectedMission, s->misTable()[k.icon]) << k.what;
        }
        LayerManager::removeLayer("SelectMissionLayer");
    }
}

TEST_F(SelectMissionLayerTest, BattleResultReplaysAndRefreshesUnlessASweepRuns) {
    auto s = open(101);
    s->onMissionTap(0);
    // The record is changed behind the open screen's back. The path goes on showing just icon 1
    // until a message makes it refresh.
    chapter(101, 1, 1, 3);
    auto report = std::make_shared<korvane::proto::InstanceBattleReportProto>();
    report->set_result(0);
    auto& bus = korvane::globalDispatcher();
    // While a sweep runs, the battle result starts no replay and leaves the path as it was,
    // although the record already has the win.
    korvane::Global.inSweepStatus = true;
    bus.dispatchEvent(svr::S2C_INSTANCE_BATTLE_FINISHED, {engine::Value(report)});
    EXPECT_EQ(LayerManager::live("BattleLayer"), nullptr);
    EXPECT_EQ(shown(*s).visible, std::vector<int>{1});
    // The flag is global state, so it has to be lowered again. The same report sent once more now
    // starts the replay and moves the target to icon 2.
    korvane::Global.inSweepStatus = false;
    bus.dispatchEvent(svr::S2C_INSTANCE_BATTLE_FINISHED, {engine::Value(report)});
    EXPECT_NE(LayerManager::layerHandler("battleLayer"), nullptr);
    EXPECT_EQ(shown(*s).visible, (std::vector<int>{1, 2}));
    EXPECT_EQ(shown(*s).target, 2);
    // Ends the replay started by the second report, so that it does not run on into other tests.
    LayerManager::exitBattle();
}

TEST_F(SelectMissionLayerTest, MenuShowsBoxesAndItsBottomBarByChapterKind) {
    c->clear_chapters();
    // Four wins at two stars each make 8. The reference stays tied to the live record, so the
    // claim flag set through it later is what the menu reads on the status message.
    auto& r = chapter(102, 1, 4, 2);  // 8 stars: box 1 reached
    auto s = open(102);
    auto menu = s->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->child("bottomStyle1")->isVisible());
    EXPECT_FALSE(menu->child("bottomStyle2")->isVisible());
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(menu->child("labHaveCount").get())->getString(), "8");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(menu->child("labPowerCount").get())->getString(), "30");
    EXPECT_TRUE(menu->boxGlows(1));
    EXPECT_FALSE(menu->boxGlows(2));
    EXPECT_TRUE(menu->child("btnCollect3")->isVisible());
    // The claim confirmed by the server: open and no glow.
    r.set_levelonerewardclaimed(true);
    LayerManager::showLoading();
    korvane::globalDispatcher().dispatchEvent(svr::S2C_CHAPTER_STATUS_CHANGED, {});
    EXPECT_FALSE(menu->boxGlows(1));
    auto box1 = std::dynamic_pointer_cast<engine::ui::Button>(menu->child("btnCollect1"));
    EXPECT_EQ(box1->getNormalImage(), "boxOpen.png");
    LayerManager::removeLayer("SelectMissionLayer");

    // The number of boxes depends on the chapter: 101 shows the first alone, while 102 above also
    // shows the third.
    auto first = open(101);
    EXPECT_TRUE(first->menu()->child("btnCollect1")->isVisible());
    EXPECT_FALSE(first->menu()->child("btnCollect2")->isVisible());
    EXPECT_FALSE(first->menu()->child("btnCollect3")->isVisible());
    LayerManager::removeLayer("SelectMissionLayer");

    // No record of chapter 301 exists here, so the 5 entries shown do not come from one. Its menu
    // also swaps the star bar for the bar with the entry count.
    auto venture = open(301);
    EXPECT_FALSE(venture->menu()->child("bottomStyle1")->isVisible());
    EXPECT_TRUE(venture->menu()->child("bottomStyle2")->isVisible());
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(venture->menu()->child("labCountRest").get())->getString(), "5");
}

TEST_F(SelectMissionLayerTest, MenuEntryButtonAndBackButton) {
    c->clear_chapters();
    auto& r = chapter(201, 2, 1);
    // With entries left, the add button refuses to sell more; the purchase limit is tested only
    // after this count has gone to 0.
    r.set_remainedtimes(2);
    auto s = open(201);
    tap(*s->menu()->child("btnAddCount"));
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::campaign::StillEntriesLeftToday).text());
    r.set_remainedtimes(0);
    r.set_todayboughtentertimes(7);
    c->mutable_vip()->set_level(12);
    // Record and VIP level are changed directly, so the open menu learns of them only through this
    // message; its label then reads 0.
    korvane::globalDispatcher().dispatchEvent(svr::S2C_CHAPTER_STATUS_CHANGED, {});
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(s->menu()->child("labCountRest").get())->getString(), "0");
    tap(*s->menu()->child("btnAddCount"));
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::campaign::TodayPurchasesReachedTop).text());
    tap(*s->menu()->child("btnBack"));
    EXPECT_FALSE(LayerManager::isShowing("SelectMissionLayer"));
}

TEST_F(SelectMissionLayerTest, StarBoxSlotsThresholdAndClaim) {
    // A copy of the chapter's data, so the star counts and claim flags written into it below stay
    // within this test.
    auto data = *korvane::campaign::InfoHelper::getChapterData(102);
    // Slots share a width of 500 evenly: two stand at 500/3 and 1000/3, three at 125, 250 and 375.
    // Box 1 opens at 8 stars, so 7 is too few and 8 enough, while 30 does not help once it is
    // claimed. Box 3 is reached at 24.
    const struct {
        int box, stars;
        bool claimed, enabled;
        std::vector<float> xs;
    } cases[] = {{1, 7, false, false, {500.0f / 3, 1000.0f / 3}},
                 {1, 8, false, true, {500.0f / 3, 1000.0f / 3}},  // exactly at the threshold
                 {1, 30, true, false, {500.0f / 3, 1000.0f / 3}},
                 {3, 24, false, true, {125, 250, 375}}};
    for (const auto& k : cases) {
        data["starsAchieved"] = k.stars;
        data["levelOneRewardClaimed"] = k.claimed;
        auto w = korvane::RewardLayer::create(data, k.box);
        EXPECT_EQ(w->canClaim(), k.enabled) << k.box << " " << k.stars;
        ASSERT_EQ(w->slots().size(), k.xs.size());
        for (std::size_t i = 0; i < k.xs.size(); ++i) EXPECT_NEAR(w->slots()[i]->getPosition().x, k.xs[i], 0.01);
    }
    data["starsAchieved"] = 8;
    data["levelOneRewardClaimed"] = false;
    auto w = korvane::RewardLayer::create(data, 1);
    const auto gold = w->cardInfo(1);
    EXPECT_EQ(gold["itemName"].asText(), TT(korvane::txt::things::Gold).text());
    EXPECT_EQ(gold["icon"].asText(), "jinbi1.png");
    EXPECT_EQ(gold["count"].asInt(), 60);
    EXPECT_EQ(w->cardInfo(0)["itemName"].asText(), TT(korvane::txt::things::Experience).text());
    // The window gets a parent first, since without one the closing check on getParent() would
    // pass even if claim() removed nothing.
    auto holder = engine::Node::create();
    holder->addChild(w);
    sent.clear();
    w->claim();
    // The claim carries the chapter id and then the box number, in that order.
    EXPECT_EQ(lastInts(svr::C2S_CHAPTER_CLAIM_STAR_REWARD), (std::vector<int>{102, 1}));
    EXPECT_EQ(w->getParent(), nullptr);
}

// The second tap neither adds a window nor switches the open one: it still shows box 2 with its 16
// stars.
TEST_F(SelectMissionLayerTest, MenuOpensOneStarBoxWindowAtATime) {
    auto s = open(102);
    tap(*s->menu()->child("btnCollect2"));
    tap(*s->menu()->child("btnCollect3"));
    int windows = 0;
    for (const auto& ch : s->menu()->getChildren()) windows += ch->getName() == "RewardLayer";
    EXPECT_EQ(windows, 1);
    auto w = std::dynamic_pointer_cast<korvane::RewardLayer>(s->menu()->getChildByName("RewardLayer"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->starType(), 2);
    EXPECT_EQ(w->neededStars(), 16);
}

}  // namespace
