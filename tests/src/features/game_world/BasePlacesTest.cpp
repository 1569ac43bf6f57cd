// The base laid out for the heads-up display, at the design size and on a taller phone: no site's name or level
// plate lies under one of the display's fixed panels where the view opens, and every site can be panned to a
// spot where its plates are on screen and clear of them. Each site shows its building's drawing for its level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/ui/ViewBase.h"
#include "tests/src/features/game_world/GameWorldFixture.h"

namespace {

class BasePlacesTest : public gameworldtest::GameWorldTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        engine::Director::instance().setWindowSize(640, GetParam());  // after the fixture's reset of the director
        const auto size = engine::Director::instance().getVisibleSize();
        korvane::visibleScreen() = {size.width, size.height};
    }
    void TearDown() override {
        GameWorldTest::TearDown();
        engine::Director::instance().setWindowSize(640, 960);
    }

    static engine::Rect worldBox(const engine::Node& n) {
        const auto size = n.getContentSize();
        const auto a = n.convertToWorldSpace({0, 0}), b = n.convertToWorldSpace({size.width, size.height});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }

    // The display's fixed parts: its shown panels, buttons and columns, not the full-screen holders.
    std::vector<std::pair<std::string, engine::Rect>> panels() const {
        std::vector<std::pair<std::string, engine::Rect>> out;
        auto hud = std::dynamic_pointer_cast<korvane::ViewBase>(world->homeLayer);
        auto root = hud ? hud->getResourceNode() : nullptr;
        if (!root) return out;
        const auto screen = engine::Director::instance().getVisibleSize();
        for (const auto& c : root->getChildren()) {
            if (!c->isVisible()) continue;
            auto box = worldBox(*c);
            // A task-guide bar's holder has no size of its own: its fold button and its bar beside it.
            if (c->getChildren().size() == 1)
                if (auto fold = c->getChildren().front()->getChildByName("foldButton"))
                    if (auto bar = c->getChildren().front()->getChildByName("bar")) {
                        const auto f = worldBox(*fold), b = worldBox(*bar);
                        const float y0 = std::min(f.minY(), b.minY()), y1 = std::max(f.maxY(), b.maxY());
                        box = {f.minX(), y0, b.maxX() - f.minX(), y1 - y0};
                    }
            const float area = box.size.width * box.size.height;
            if (area <= 0 || area > 0.4f * screen.width * screen.height) continue;
            out.emplace_back(c->getName(), box);
        }
        return out;
    }

    // A site's plates: its name plate, its level plate and (the legion's) emblem.
    static engine::Rect labelBox(const korvane::game_world::BaseLayer::Site& s) {
        std::vector<engine::Rect> parts;
        for (const char* name : {"imgBg", "imgLvBg", "imgBird"})
            if (auto n = s.btn->getChildByName(name)) parts.push_back(worldBox(*n));
        engine::Rect box = parts.front();
        for (const auto& p : parts) {
            const float x0 = std::min(box.minX(), p.minX()), y0 = std::min(box.minY(), p.minY());
            const float x1 = std::max(box.maxX(), p.maxX()), y1 = std::max(box.maxY(), p.maxY());
            box = {x0, y0, x1 - x0, y1 - y0};
        }
        return box;
    }

    // The panel a box lies under, or empty.
    std::string under(const engine::Rect& box) const {
        for (const auto& [name, p] : panels())
            if (box.intersection(p).size.width > 0 && box.intersection(p).size.height > 0) return name;
        return {};
    }
};

TEST_P(BasePlacesTest, NoSitePlateLiesUnderTheDisplayAndEverySiteCanBePannedClear) {
    enter(record(20));
    ASSERT_GE(panels().size(), 6u) << "the display's fixed parts";
    const auto screen = engine::Director::instance().getVisibleSize();
    const engine::Rect view(0, 0, screen.width, screen.height);
    for (const auto& s : base->sites()) {
        const auto box = labelBox(s);
        if (!box.intersects(view)) continue;
        EXPECT_EQ(under(box), "") << s.name << " where the view opens";
    }
    auto& scroll = base->scroll();
    const auto content = scroll.getInnerContainerSize();
    const float minX = screen.width - content.width, minY = screen.height - content.height;
    for (const auto& s : base->sites()) {
        bool clear = false;
        for (float x = 0; x >= minX && !clear; x -= 8)
            for (float y = 0; y >= minY - 0.5f && !clear; y -= 16) {
                scroll.setInnerContainerPosition({x, y});
                const auto box = labelBox(s);
                const bool onScreen = box.minX() >= 0 && box.maxX() <= screen.width && box.minY() >= 0 &&
                                      box.maxY() <= screen.height;
                clear = onScreen && under(box).empty();
            }
        EXPECT_TRUE(clear) << s.name << " can never be read clear of the display";
    }
}

// A plate is read as the label of the drawing it stands on: it must stand on its own building and on no other,
// also where two rows of buildings meet.
TEST_P(BasePlacesTest, EveryNamePlateStandsOnItsOwnBuildingAndOnNoOther) {
    enter(record(20));
    const auto& sites = base->sites();
    for (const auto& s : sites) {
        auto plate = s.btn->getChildByName("imgBg");
        ASSERT_NE(plate, nullptr) << s.name;
        const auto box = worldBox(*plate);
        const engine::Vec2 mid(box.midX(), box.midY());
        EXPECT_TRUE(worldBox(*s.btn).containsPoint(mid)) << s.name << "'s plate is off its building";
        for (const auto& other : sites) {
            if (&other == &s) continue;
            const auto drawn = worldBox(*other.btn);
            const auto overlap = box.intersection(drawn);
            EXPECT_FALSE(overlap.size.width > 0 && overlap.size.height > 0)
                << s.name << "'s plate lies on " << other.name;
        }
    }
}

TEST_P(BasePlacesTest, EverySiteAnswersATapOnItsBuilding) {
    enter(record(20));
    const std::size_t count = base->sites().size();
    for (std::size_t i = 1; i <= count; ++i) {
        enter(record(20));  // each tap on the bare base
        const auto& s = base->site(static_cast<int>(i));
        SCOPED_TRACE(s.name);
        // The tap rectangle lies on the site's own drawing.
        const auto r = base->buildingBtnRect().at(s.name);
        const auto drawn = s.btn->getBoundingBox();
        EXPECT_TRUE(drawn.containsPoint({r.midX(), r.midY()}));
        sounds.clear();
        const auto notices = korvane::LayerManager::notices().size();
        const auto opened = korvane::LayerManager::stack().size();
        tapSite(static_cast<int>(i));
        advance(0.4f);
        const bool answered = !sounds.empty() || korvane::LayerManager::notices().size() > notices ||
                              korvane::LayerManager::stack().size() > opened;
        EXPECT_TRUE(answered) << "a tap on the building does nothing";
    }
}

TEST_P(BasePlacesTest, BuildingSitesShowTheirBuildingGrowingByLevelAndAPlotWhileUnbuilt) {
    auto c = record(20);
    c->mutable_buildings()->mutable_buildings(1)->set_level(12);  // the first tank factory
    enter(c);
    struct Row {
        int site;
        const char* picture;
    };
    // The command centre at 20, the factories at 12 and 2, the refit factory at 2, the science centre at 4, the
    // items factory and the storages unbuilt, the equipment factory at 1.
    for (auto r : {Row{1, "baseSite_6_3.png"}, Row{2, "baseSite_8_2.png"}, Row{3, "baseSite_8_1.png"},
                   Row{4, "baseSite_9_1.png"}, Row{5, "baseSite_7_1.png"}, Row{6, "baseSite_10_0.png"},
                   Row{7, "baseSite_11_0.png"}, Row{9, "baseSite_12_1.png"}})
        EXPECT_EQ(base->site(r.site).btn->getNormalImage(), r.picture) << r.site;
    // The feature sites keep their own drawings.
    EXPECT_EQ(base->site(11).btn->getNormalImage(), "baseSite_school.png");
}

INSTANTIATE_TEST_SUITE_P(Screens, BasePlacesTest, testing::Values(960, 1136),
                         [](const testing::TestParamInfo<int>& i) { return "640x" + std::to_string(i.param); });

}  // namespace
