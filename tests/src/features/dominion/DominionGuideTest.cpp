// The world map's tour drives the dominion map: it opens it in the own district without the move-base
// offer (the tour keeps the guide manager busy), turns it back to the overview and closes it.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideSteps.h"
#include "src/features/guide/GuideView.h"
#include "tests/src/features/dominion/DominionFixture.h"

namespace {

using korvane::GuideManager;
using korvane::GuideView;
using korvane::LayerManager;
using nlohmann::json;

class DominionGuideTest : public dominiontest::DominionTest {
protected:
    void SetUp() override {
        DominionTest::SetUp();
        korvane::guideManager() = GuideManager::create(1);
        korvane::WorldGuideMap::instance().gotoTile = [](int, int) {};
        korvane::WorldGuideMap::instance().cellDetail = [](int x, int y) {
            return x == 40 && y == 40 ? engine::Value::record({{"castleId", 1}}) : engine::Value();
        };
    }
    void TearDown() override {
        korvane::guideManager().reset();
        korvane::WorldGuideMap::instance() = {};
        DominionTest::TearDown();
    }
    static std::shared_ptr<GuideView> guideNode() {
        return std::dynamic_pointer_cast<GuideView>(LayerManager::isGuideNode());
    }
    // Taps the tour's overlay on: inside the port of a click mask, anywhere for the others.
    void nextStep() {
        auto node = guideNode();
        ASSERT_NE(node, nullptr);
        ASSERT_FALSE(node->getChildren().empty());
        if (auto click = std::dynamic_pointer_cast<korvane::GuideClickLayer>(node->getChildren().back())) {
            tapAt(click->portCentre());
        } else {
            advance(0.1f);  // past the dialogue's touch delay
            tapAt({320, 480});
        }
        advance(0.05f);
    }
    static std::shared_ptr<korvane::DominionWar> openMap() {
        return std::dynamic_pointer_cast<korvane::DominionWar>(LayerManager::live("DominionWar"));
    }
};

TEST_F(DominionGuideTest, TheWorldTourOpensTheMapWithoutTheMoveBaseOfferAndReturnsItToTheOverview) {
    table("playerReviveConfig", json::array({{{"scatterAreaID", "5,6,7,8"}}}));
    holders({});
    me().set_lv(1);  // a base in district 1 is offered a move when no guide runs
    korvane::Global._showMoveBaseTip = true;
    korvane::guideManager()->startGuide("World");
    ASSERT_NE(guideNode(), nullptr);
    while (guideNode()->worldStep() < 10) ASSERT_NO_FATAL_FAILURE(nextStep());
    advance(0.1f);
    auto map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(korvane::guideManager()->getStatus(), GuideManager::kBusy);
    EXPECT_EQ(map->currentDistrict(), 1);
    EXPECT_EQ(LayerManager::getModal("Popup11"), nullptr);
    EXPECT_FALSE(korvane::Global._showMoveBaseTip);  // the one check of the run is spent

    while (guideNode()->worldStep() < 13) ASSERT_NO_FATAL_FAILURE(nextStep());
    EXPECT_FALSE(LayerManager::isShowing("DominionWar"));
    while (guideNode()->worldStep() < 22) ASSERT_NO_FATAL_FAILURE(nextStep());
    map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->currentDistrict(), 1);
    ASSERT_NO_FATAL_FAILURE(nextStep());
    EXPECT_EQ(guideNode()->worldStep(), 23);
    EXPECT_EQ(map->currentDistrict(), 0);
    EXPECT_EQ(map->child<engine::ui::Text>("labTitle")->getString(),
              korvane::TT(korvane::txt::dominion::DominionMap).text());
    EXPECT_FALSE(map->child("scroll2")->isVisible());
    while (guideNode()->worldStep() < 26) ASSERT_NO_FATAL_FAILURE(nextStep());
    EXPECT_FALSE(LayerManager::isShowing("DominionWar"));
    EXPECT_EQ(LayerManager::getModal("Popup11"), nullptr);
}

}  // namespace
