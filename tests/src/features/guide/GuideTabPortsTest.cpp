// A guide step that says "tap here" on a tab moves on only for a tap in its port: the port has to lie on the tab
// the words name, as the screens' layouts load on a 960 and a 1136 high phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/scene/Director.h"
#include "src/features/guide/GuideConfig.h"
#include "src/ui/ViewBase.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

struct TabStep {
    const char* guide;
    int text;         // the step's words
    const char* tab;  // the tab they name, a child of the screen's body
};

const TabStep kTabSteps[] = {
    {"LegoinInstanceLayer", 20179, "btnLabReport"},
    {"LegoinInstanceLayer", 20181, "btnLabRank"},
    {"ArmyGroupLayer", 20154, "btnTab2"},
    {"LegoinWelfareLayer", 20174, "btnLab2"},
};

engine::Rect screenBox(const engine::Node& n) {
    const engine::Size s = n.getContentSize();
    const engine::Vec2 a = n.convertToWorldSpace({0, 0}), b = n.convertToWorldSpace({s.width, s.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

class GuideTabPortsTest : public viewstest::ViewsTest {
protected:
    void TearDown() override {
        engine::Director::instance().setWindowSize(640, 960);
        ViewsTest::TearDown();
    }
};

TEST_F(GuideTabPortsTest, EveryTabStepPointsAtTheCentreOfItsTab) {
    for (const int height : {960, 1136}) {
        engine::Director::instance().setWindowSize(640, height);
        const float top = engine::Director::instance().getVisibleSize().height;
        for (const auto& s : kTabSteps) {
            SCOPED_TRACE(std::string(s.guide) + " " + std::to_string(s.text) + " at " + std::to_string(height));
            const auto steps = korvane::GuideConfig::layConfig(s.guide, top);
            ASSERT_TRUE(steps);
            const auto step = std::find_if(steps->begin(), steps->end(),
                                           [&](const auto& st) { return st.str == s.text; });
            ASSERT_NE(step, steps->end());
            ASSERT_EQ(step->types, korvane::GuideConfig::StepKind::GuideClick);
            auto view = std::make_shared<korvane::ViewClass<>>(std::string(s.guide));
            auto body = view->findChildByName("pnlBody");
            ASSERT_TRUE(body);
            auto tab = body->findChildByName(s.tab);
            ASSERT_TRUE(tab);
            const engine::Rect box = screenBox(*tab);
            // A tap on the tab's middle moves on, and the pointer stands over the tab, not over its neighbour.
            const engine::Rect port{step->pos.x - korvane::GuideConfig::kPortSide / 2,
                                    step->pos.y - korvane::GuideConfig::kPortSide / 2, korvane::GuideConfig::kPortSide,
                                    korvane::GuideConfig::kPortSide};
            EXPECT_TRUE(port.containsPoint({box.midX(), box.midY()}))
                << "port at (" << step->pos.x << ", " << step->pos.y << ")";
            EXPECT_LE(std::abs(box.midX() - step->pos.x), box.size.width / 4)
                << "port at x " << step->pos.x << ", tab from " << box.minX() << " to " << box.maxX();
        }
    }
}

}  // namespace
