// The novice tutorial: the first battle from its two talks, the focus port on the first mission and the one
// battle request, the return home and the reinforcements with their phase messages, the end state, and the
// runs that begin later or finish at once.
#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/guide/GuideSteps.h"
#include "engine/scene/Label.h"
#include "src/features/battle/BattleLayer.h"
#include "src/features/campaign/SelectMissionLayer.h"
#include "src/core/event/EventDispatcher.h"
#include "tests/src/features/story/StoryFixture.h"

namespace {

using korvane::GuideView;
using korvane::LayerManager;
using Sent = std::vector<std::vector<int>>;

class NoviceGuideTest : public storytest::StoryTest {
protected:
    std::shared_ptr<korvane::GuideClickLayer> clickMask() {
        auto node = guideNode();
        if (!node) return nullptr;
        for (const auto& child : node->getChildren())
            if (auto mask = std::dynamic_pointer_cast<korvane::GuideClickLayer>(child)) return mask;
        return nullptr;
    }
    static void drag(engine::Vec2 from, engine::Vec2 to) {
        static int id = 300;
        auto& touches = engine::Director::instance().getEventDispatcher();
        ++id;
        touches.dispatchTouches(engine::TouchPhase::Began, {{id, from}});
        touches.dispatchTouches(engine::TouchPhase::Ended, {{id, to}});
    }
    // Runs the first battle's two talks up to the focus port on the first mission.
    void toThePort() {
        c->set_guidestep(1);
        manager().startGuide("Novice");
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(goOn(), 1);
        EXPECT_TRUE(LayerManager::isShowing("SelectMissionLayer"));
        EXPECT_EQ(goOn(), 2);
        EXPECT_EQ(clickMask(), nullptr);  // until the list has scrolled
        advance(0.3f);
        ASSERT_NE(clickMask(), nullptr);
    }
};

TEST_F(NoviceGuideTest, FromStepOneTheFirstBattleTheReturnHomeAndTheReinforcementsRunToTheBase) {
    toThePort();
    auto mask = clickMask();
    EXPECT_EQ(mask->portCentre(), (engine::Vec2{120, 200}));
    EXPECT_EQ(mask->portSize(), (engine::Size{150, 150}));
    // Outside the port, or out of it before the touch ends: nothing.
    tapAt({400, 600});
    drag({120, 200}, {400, 600});
    EXPECT_EQ(clickMask(), mask);
    EXPECT_TRUE(sentValues(svr::C2S_ENTER_INSTANCE).empty());

    tapAt({120, 200});
    EXPECT_EQ(clickMask(), nullptr);
    const Sent battle = sentValues(svr::C2S_ENTER_INSTANCE);
    ASSERT_EQ(battle.size(), 1u);
    EXPECT_EQ(battle[0], (std::vector<int>{GuideView::noviceInstance(), 0, 0, -1, -1}));  // no tanks, no general
    auto list = std::dynamic_pointer_cast<korvane::SelectMissionLayer>(LayerManager::live("SelectMissionLayer"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectedMission, list->misTable().front());
    EXPECT_NE(scene().getChildByName("LoadingLayer"), nullptr);

    // The server's result: the list shows the battle; a report without a battle to play is over at once, and
    // the tutorial goes on 2 s later.
    auto report = std::make_shared<korvane::proto::InstanceBattleReportProto>();
    report->set_result(0);
    korvane::globalDispatcher().dispatchEvent(svr::S2C_INSTANCE_BATTLE_FINISHED, {engine::Value(report)});
    auto playback = std::dynamic_pointer_cast<korvane::BattleLayer>(LayerManager::live("BattleLayer"));
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(playback->finished());
    EXPECT_TRUE(guideNode()->isTouchEnabled());
    EXPECT_EQ(scene().getChildByName("LoadingLayer"), nullptr);
    advance(1.9f);
    EXPECT_TRUE(sentValues(svr::C2S_GUIDE_NEXT).empty());
    advance(0.2f);
    EXPECT_EQ(sentValues(svr::C2S_GUIDE_NEXT), (Sent{{1}}));
    advance(0.15f);

    LayerManager::popChain().pause();
    auto seen = playAll();
    auto expected = talks(3, 10);
    const auto rest = talks(11, 17);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(sentValues(svr::C2S_GUIDE_NEXT), (Sent{{1}, {2}, {3}}));
    EXPECT_EQ(guideNode(), nullptr);
    EXPECT_EQ(manager().getStatus(), "idle");
    EXPECT_EQ(LayerManager::live("BattleLayer"), nullptr);
    EXPECT_FALSE(LayerManager::isShowing("SelectMissionLayer"));
    EXPECT_EQ(LayerManager::popChain().status(), korvane::PopChain::ALIVE);
    EXPECT_EQ(sentValues(svr::C2S_ENTER_INSTANCE).size(), 1u);
    EXPECT_TRUE(sentValues(svr::C2S_SUBGUIDE_FINISHED).empty());
}

TEST_F(NoviceGuideTest, AFirstMissionWonBeforeSendsNoBattleAndGoesOnFromItsOwnDialogue) {
    chapter(GuideView::kNoviceChapter, 1, 1);
    toThePort();
    tapAt({120, 200});
    EXPECT_TRUE(sentValues(svr::C2S_ENTER_INSTANCE).empty());
    auto d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->talkId(), 0);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Label>(d->label())->getString(),
              korvane::TT(korvane::txt::story::WonBattleLetUs).text());
    goOn();
    EXPECT_EQ(sentValues(svr::C2S_GUIDE_NEXT), (Sent{{1}}));
    advance(0.15f);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->talkId(), 3);
}

TEST_F(NoviceGuideTest, ALaterStepBeginsAtItsPhaseAndAnyOtherFinishesAtOnce) {
    const struct {
        int step;
        std::int64_t firstTalk;  // -1: none
        Sent sent;
    } cases[] = {
        {2, 3, {{2}, {3}}},
        {3, 11, {{3}}},
        {0, -1, {}},
        {-2, -1, {}},
    };
    for (const auto& k : cases) {
        sent.clear();
        c->set_guidestep(k.step);
        LayerManager::popChain().pause();
        manager().startGuide("Novice");
        EXPECT_EQ(dialog() ? dialog()->talkId() : -1, k.firstTalk) << k.step;
        playAll();
        advance(0.15f);
        EXPECT_EQ(sentValues(svr::C2S_GUIDE_NEXT), k.sent) << k.step;
        EXPECT_EQ(guideNode(), nullptr) << k.step;
        EXPECT_EQ(manager().getStatus(), "idle") << k.step;
        EXPECT_EQ(LayerManager::popChain().status(), korvane::PopChain::ALIVE) << k.step;
    }
}

TEST_F(NoviceGuideTest, TheAirRaidsAlertFrameGoesWithTheTalkAfterIt) {
    c->set_guidestep(3);
    manager().startGuide("Novice");
    auto node = guideNode();
    node->showAlertFrame();  // what the raid's cinematic raises on the staged map
    ASSERT_NE(node->alertFrame(), nullptr);
    EXPECT_EQ(goOn(), 11);
    EXPECT_EQ(node->alertFrame(), nullptr);
    EXPECT_EQ(dialog()->talkId(), 12);
}

}  // namespace
