// The chapter window on the sample tables: the map's chapter states, pressing, panning and opening a chapter,
// the refusals of a tap, the pages and their radar, the venture rows and their entry purchase, and its events.
#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/campaign/CampaignData.h"
#include "src/features/campaign/ChapterLayer.h"
#include "src/features/campaign/SelectMissionLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/event/EventDispatcher.h"
#include "tests/src/features/campaign/CampaignFixture.h"

namespace {

using korvane::ChapterLayer;
using korvane::LayerManager;
using korvane::TT;

// The tests open the window through the registry, drive it with dispatched touches or its own
// methods, and read the result from the node tree, the notices and the messages recorded by the
// fixture. Records added before open() are drawn at once; those added later show only after a
// refresh or an event.
class ChapterLayerTest : public campaigntest::CampaignTest {
protected:
    // Returns null if the registry gives another type. Positions are stable only after the
    // advance, so touch points are to be taken from the returned window.
    std::shared_ptr<ChapterLayer> open() {
        auto w = std::dynamic_pointer_cast<ChapterLayer>(
            LayerManager::createLayer("ChapterLayer", nullptr, engine::Value::record({})));
        advance(0.4f);  // the slide-in and the scroll to the current chapter
        return w;
    }
    // The conversion includes the map's current pan and zoom, so the point goes stale once the map
    // moves and must be taken again after each scroll.
    static engine::Vec2 centreOf(const engine::Node& n) {
        const auto s = n.getContentSize();
        return n.convertToScreenSpace({s.width / 2, s.height / 2});
    }
    // The id ties the phases of one gesture together: Began, Moved and Ended must be given the
    // same one.
    static void touch(engine::TouchPhase phase, engine::Vec2 at, int id = 77) {
        engine::Director::instance().getEventDispatcher().dispatchTouches(phase, {{id, at}});
    }
    // A missing flag or one that is not an image gives an empty string, so the comparison fails
    // instead of the test crashing.
    static std::string flagOf(const engine::Node& place) {
        auto* flag = dynamic_cast<engine::ui::ImageView*>(place.getChildByName("finishedFlag").get());
        return flag ? flag->getImage() : "";
    }
    // The cast to a reference throws if the place is not a widget.
    static bool greyed(const engine::Node& place) { return !dynamic_cast<const engine::ui::Widget&>(place).isBright(); }
    // The box is looked up as a child of the window, and the result is null when none is open.
    std::shared_ptr<korvane::MessageBox> box(const ChapterLayer& w) {
        return std::dynamic_pointer_cast<korvane::MessageBox>(w.getChildByName("Popup11"));
    }
};

TEST_F(ChapterLayerTest, MapShowsEachChaptersStateAndMarksTheActiveOne) {
    // All eight missions won finish 101 and make 102 active, while 103 stays folded and is drawn
    // grey.
    chapter(101, 1, 8);
    auto w = open();
    ASSERT_NE(w, nullptr);
    const struct {
        int place;
        std::string flag;
        bool greyed, marked;
    } cases[] = {{1, "chapter_finished_en.png", false, false},
                 {2, "chapter_name_102_en.png", false, true},
                 {3, "chapter_name_103_en.png", true, false},
                 {13, "chapter_notopen_en.png", true, false}};  // above the chapter limit: never refreshed
    for (const auto& k : cases) {
        engine::Node* p = w->place(k.place);
        ASSERT_NE(p, nullptr) << k.place;
        EXPECT_EQ(flagOf(*p), k.flag) << k.place;
        EXPECT_EQ(greyed(*p), k.greyed) << k.place;
        EXPECT_EQ(p->getChildByName("cur_target") != nullptr, k.marked) << k.place;
    }
    // Place 13 has a node on the map but no chapter data behind it.
    EXPECT_FALSE(w->placeData(13));
    EXPECT_EQ((*w->placeData(2))["chapter_state"], static_cast<int>(korvane::campaign::ChapterState::OpenAndActive));
}

TEST_F(ChapterLayerTest, ATouchThatStaysNearOpensTheChapterAndOneThatMovesPansInstead) {
    auto w = open();
    engine::Node* first = w->place(1);
    const auto at = centreOf(*first);
    touch(engine::TouchPhase::Began, at);
    ASSERT_EQ(w->pressed().size(), 1u);
    EXPECT_FLOAT_EQ(first->getScale(), ChapterLayer::kPressScale);
    // A move of 20 stays under the limit, so the press survives and the release opens the chapter.
    touch(engine::TouchPhase::Moved, {at.x + 20, at.y});  // within 25 px
    touch(engine::TouchPhase::Ended, {at.x + 20, at.y});
    EXPECT_FLOAT_EQ(first->getScale(), 1);
    auto path = std::dynamic_pointer_cast<korvane::SelectMissionLayer>(LayerManager::live("SelectMissionLayer"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->chapterId(), 101);
    // The path screen must be gone before the second gesture, or the check that panning opens
    // nothing would find this one.
    LayerManager::removeLayer("SelectMissionLayer");

    const float x0 = w->map()->getPosition().x;
    touch(engine::TouchPhase::Began, at, 78);
    // The first move of 30 passes the limit and turns the press into a pan. The map must end 130
    // to the left of x0, so the distance covered before the pan began counts as well.
    touch(engine::TouchPhase::Moved, {at.x - 30, at.y}, 78);
    touch(engine::TouchPhase::Moved, {at.x - 130, at.y}, 78);
    EXPECT_TRUE(w->pressed().empty());
    touch(engine::TouchPhase::Ended, {at.x - 130, at.y}, 78);
    EXPECT_FALSE(LayerManager::live("SelectMissionLayer"));
    EXPECT_FLOAT_EQ(w->map()->getPosition().x, x0 - 130);
}

TEST_F(ChapterLayerTest, PanningAndScrollingStopAtBothEndsOfTheMap) {
    auto w = open();
    const float right = ChapterLayer::kPressMoveLimit;
    // The map's x runs from this value, where its right end meets the edge of the 620 wide view,
    // up to 0, where its left end does.
    EXPECT_FLOAT_EQ(w->minMapX(), 620 - w->map()->getContentSize().width * w->mapZoom());
    const struct {
        float drag;
        float expected;
    } cases[] = {{5000, 0}, {-9000, w->minMapX()}};
    for (const auto& k : cases) {
        const engine::Vec2 at{320, 300};
        touch(engine::TouchPhase::Began, at, 80);
        // One pixel past the press limit, in the direction of the drag, so that the pan has begun
        // before the long move tries to overshoot the end.
        touch(engine::TouchPhase::Moved, {at.x + (k.drag > 0 ? right + 1 : -right - 1), at.y}, 80);
        touch(engine::TouchPhase::Moved, {at.x + k.drag, at.y}, 80);
        touch(engine::TouchPhase::Ended, {at.x + k.drag, at.y}, 80);
        EXPECT_FLOAT_EQ(w->map()->getPosition().x, k.expected) << k.drag;
    }
    // The first and the last place cannot be centred without showing space beyond the map, so
    // scrolling to them stops at the same two ends.
    for (const auto& [n, expected] : std::vector<std::pair<int, float>>{{1, 0}, {30, w->minMapX()}}) {
        w->scrollToChapter(n);
        advance(0.2f);
        EXPECT_FLOAT_EQ(w->map()->getPosition().x, expected) << n;
    }
}

TEST_F(ChapterLayerTest, TapRefusalsAndTheRankCheck) {
    // Rank 0 is below the rank 2 that chapter 105 needs, and the four finished chapters make 105
    // the active one, so only the rank can refuse the tap.
    c->set_militaryrank(0);
    chapter(101, 1, 8);
    chapter(102, 1, 8);
    chapter(103, 1, 8);
    chapter(104, 1, 8);  // 105 is active and needs rank 2
    auto w = open();
    // Place 7 is a chapter still folded and place 13 has no chapter data; each refusal has its own
    // notice.
    const struct {
        int place;
        std::optional<int> notice;
    } cases[] = {{7, 2000}, {13, 2001}};
    for (const auto& k : cases) {
        // The place is scrolled into view first, and its centre is taken only after the scroll has
        // ended.
        w->scrollToChapter(k.place);
        advance(0.2f);
        // Counting first proves that this tap added exactly one notice, so an older one cannot
        // satisfy the check.
        const auto before = LayerManager::notices().size();
        tapAt(centreOf(*w->place(k.place)));
        ASSERT_EQ(LayerManager::notices().size(), before + 1) << k.place;
        EXPECT_EQ(LayerManager::notices().back(), TT(*k.notice).text()) << k.place;
    }
    w->scrollToChapter(5);
    advance(0.2f);
    tapAt(centreOf(*w->place(5)));
    auto b = box(*w);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->btnVisible());
    EXPECT_NE(b->text().find("Corporal"), std::string::npos) << b->text();
    EXPECT_FALSE(LayerManager::live("SelectMissionLayer"));
    // Confirming leads to the personal info screen rather than into the chapter.
    b->confirm();
    EXPECT_TRUE(LayerManager::isShowing("PersonalInfoLayer"));
}

TEST_F(ChapterLayerTest, PagesStartAndStopTheRadarAndTouchesOnPageTwoPressNothing) {
    auto w = open();
    EXPECT_TRUE(w->isScheduled("radar"));
    EXPECT_NE(w->findChildByName("radarBar"), nullptr);
    // Leaving page 1 must both cancel the scheduled radar and remove a bar that is still sweeping.
    w->switchToPage(2);
    EXPECT_FALSE(w->isScheduled("radar"));
    EXPECT_EQ(w->findChildByName("radarBar"), nullptr);
    EXPECT_FALSE(w->child("lay1")->isVisible());
    tapAt({130, 500});
    EXPECT_TRUE(w->pressed().empty());
    EXPECT_FALSE(LayerManager::live("SelectMissionLayer"));
    ASSERT_EQ(w->ventureList()->getItems().size(), 2u);
    auto* cur = dynamic_cast<engine::ui::Text*>(w->ventureList()->getItem(0)->findChildByName("cur").get());
    auto* stars = dynamic_cast<engine::ui::Text*>(w->ventureList()->getItem(0)->findChildByName("labStarCur").get());
    ASSERT_TRUE(cur && stars);
    // No venture record exists here, so the row shows the defaults of 5 entries and 0 stars.
    EXPECT_EQ(cur->getString(), "5");
    EXPECT_EQ(stars->getString(), "0");
    w->switchToPage(1);
    EXPECT_TRUE(w->isScheduled("radar"));
    advance(ChapterLayer::kRadarSeconds + 0.1f);  // the bar sweeps across and removes itself
    EXPECT_EQ(w->findChildByName("radarBar"), nullptr);
}

TEST_F(ChapterLayerTest, VentureRowOpensItsPathOrOffersEntries) {
    const struct {
        int vip, bought;
        std::optional<int> boxText;  // none: the path opens
        bool asks;
    } cases[] = {{0, 0, 2022, false}, {12, 7, 2024, false}, {3, 0, 2025, true}};
    auto w = open();
    w->switchToPage(2);
    w->onVentureRowTap(0);
    advance(0.3f);
    auto path = std::dynamic_pointer_cast<korvane::SelectMissionLayer>(LayerManager::live("SelectMissionLayer"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->chapterId(), 201);
    LayerManager::removeLayer("SelectMissionLayer");
    for (const auto& k : cases) {
        c->clear_chapters();
        auto& r = chapter(201, 2, 1);
        r.set_remainedtimes(0);
        r.set_todayboughtentertimes(k.bought);
        c->mutable_vip()->set_level(k.vip);
        // The record was changed directly and no event was sent, so the list has to be refreshed
        // by hand before the tap.
        w->refreshVentureList();
        // The box of the previous case has the same name and could be found in place of the new
        // one.
        w->removeChildByName("Popup11");
        w->onVentureRowTap(0);
        auto b = box(*w);
        ASSERT_NE(b, nullptr) << k.vip;
        EXPECT_EQ(b->text(), TT(*k.boxText).text());
        EXPECT_EQ(b->btnVisible(), k.asks);
    }
    // The purchase needs 150 gold before it is asked for.
    const struct {
        int gold;
        bool sends;
    } golds[] = {{149, false}, {150, true}};
    // These taps use the record left by the last case above, VIP 3 with no entries left and none
    // bought, so the box asks both times and only the gold decides.
    for (const auto& g : golds) {
        c->set_gold1(g.gold);
        c->set_gold2(0);
        // Cleared so that the ids compared below are only those sent from this tap on.
        sent.clear();
        w->removeChildByName("Popup11");
        w->onVentureRowTap(0);
        box(*w)->confirm();
        EXPECT_EQ(ids() == std::vector<int>{svr::C2S_CHAPTER_BUY_ENTER_TIME}, g.sends) << g.gold;
        if (g.sends) {
            // The request carries the id of the chapter whose entry is bought.
            EXPECT_EQ(lastInts(svr::C2S_CHAPTER_BUY_ENTER_TIME), std::vector<int>{201});
        } else {
            EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::campaign::NotEnoughGold).text());
        }
    }
}

TEST_F(ChapterLayerTest, EventsRefreshTheListsExceptDuringASweep) {
    auto w = open();
    auto& bus = korvane::globalDispatcher();
    chapter(101, 1, 8);
    // The flag is global and outlives the window, so it must be set back before the test ends.
    // While it is set the event leaves the map as it was, although the record already has 101
    // finished.
    korvane::Global.inSweepStatus = true;
    bus.dispatchEvent(svr::S2C_INSTANCE_BATTLE_FINISHED, {});
    EXPECT_EQ(flagOf(*w->place(1)), "chapter_name_101_en.png");
    korvane::Global.inSweepStatus = false;
    bus.dispatchEvent(svr::S2C_INSTANCE_BATTLE_FINISHED, {});
    EXPECT_EQ(flagOf(*w->place(1)), "chapter_finished_en.png");
    chapter(201, 2, 2).set_remainedtimes(3);
    bus.dispatchEvent(svr::S2C_CHAPTER_STATUS_CHANGED, {});
    auto* cur = dynamic_cast<engine::ui::Text*>(w->ventureList()->getItem(0)->findChildByName("cur").get());
    EXPECT_EQ(cur->getString(), "3");
    // The label shows the event's first value, 12, and not the 30 that the fixture put in the
    // record.
    bus.dispatchEvent(svr::S2C_ENERGY_CHANGE, {engine::Value(12), engine::Value(-1)});
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(w->child("labCurEnergy").get())->getString(), "12");
}

}  // namespace
