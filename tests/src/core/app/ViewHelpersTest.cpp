/*
 * Checks colour conversion, quality tables and glow frame names as plain function calls, then the
 * helpers that put badges, level plates and glows on a node, fit text to a width and resolve
 * sprite frames. The node tests find what a helper made by looking up its child name under the
 * parent. Their calls build on one another: a later call on the same parent has to update or
 * remove the earlier child, so the steps cannot be reordered.
 */
#include <gtest/gtest.h>

#include "src/core/app/ViewHelpers.h"

using namespace korvane::UtilTools;

namespace {

TEST(ViewHelpersTest, HslToColourIds) {
    // An id packs red * 65536 + green * 256 + blue, so full red is 255 * 65536 = 16711680 and full
    // green 255 * 256 = 65280. Hue counts one turn as 1, which puts the three primaries a third
    // apart.
    EXPECT_EQ(hsl2rgbid(0, 1, 0.5), 16711680u);
    EXPECT_EQ(hsl2rgbid(1.0 / 3.0, 1, 0.5), 65280u);
    EXPECT_EQ(hsl2rgbid(2.0 / 3.0, 1, 0.5), 255u);
    EXPECT_EQ(hsl2rgbid(0.5, 0, 1), 0xFFFFFFu);
    EXPECT_EQ(hsl2rgbid(0.5, 0, 0), 0u);
    // Here q = 1 and p = 2 * 0.75 - 1 = 0.5, so blue comes to 127.5 and has to round up to 0x80;
    // cutting it off would give 0x7F.
    EXPECT_EQ(hsl2rgbid(1.0 / 6.0, 1, 0.75), 0xFFFF80u);  // light yellow: q = l + s - s*l
}

TEST(ViewHelpersTest, QualityTablesAndGlowFrames) {
    EXPECT_EQ(TankQuality(6), korvane::Rgb(254, 0, 0));
    EXPECT_EQ(TankQuality(7), std::nullopt);
    EXPECT_EQ(ItemBg(1), "gWhite.png");
    // Frame numbers do not follow the quality: 2 gives frame 3 and 3 gives frame 2, so the name
    // can't be built from the number.
    EXPECT_EQ(GeneralQuality2NameOutTex(2), "generalQualityFrame3.png");
    EXPECT_EQ(GeneralQuality2NameOutTex(3), "generalQualityFrame2.png");
    EXPECT_EQ(GeneralQuality2NameOutTex(6), std::nullopt);
    auto button = effectFrameNames(EffectType::BUTTON_EFFECT);
    ASSERT_EQ(button.size(), 7u);
    EXPECT_EQ(button.back(), "BtnEffect7_V2.png");
    auto blue = effectFrameNames(EffectType::BLUE_EFFECT);
    ASSERT_EQ(blue.size(), 6u);
    EXPECT_EQ(blue.front(), "BtnEffect1_1_V2.png");
    EXPECT_EQ(effectFrameNames(EffectType::RED_EFFECT).front(), "BtnEffect5_1_V2.png");
    EXPECT_TRUE(effectFrameNames(7).empty());
}

}  // namespace

#include <filesystem>

#include "tests/src/core/app/AppStateFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "src/core/app/GlobalHelpers.h"

namespace {

class ViewNodesTest : public apptest::AppStateTest {
protected:
    engine::NodePtr parent() {
        auto p = engine::Node::create();
        p->setContentSize({100, 80});
        return p;
    }
    static std::string badgeText(const engine::NodePtr& badge, const char* label) {
        return std::dynamic_pointer_cast<engine::Label>(badge->getChildByName(label))->getString();
    }
};

TEST_F(ViewNodesTest, RedBadgeShowsGrowsGoesAndComesBackWhereToldThen) {
    auto p = parent();
    AddRedTips(p, 3, {90, 70});
    auto badge = p->getChildByName(kRedBadgeName);
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->getLocalZOrder(), 10);
    EXPECT_EQ(badgeText(badge, kRedBadgeLabel), "3");
    const float narrow = badge->getContentSize().width;
    AddRedTips(p, 12, {10, 10});  // updated in place: the position stays
    EXPECT_EQ(p->getChildByName(kRedBadgeName), badge);
    EXPECT_EQ(badgeText(badge, kRedBadgeLabel), "12");
    EXPECT_GT(badge->getContentSize().width, narrow);
    EXPECT_EQ(badge->getPosition().x, 90);
    // A count of 0 removes the badge, so the position passed with it has no effect; the next
    // positive count makes a new badge, and then its position does apply.
    AddRedTips(p, 0, {0, 0});
    EXPECT_FALSE(p->getChildByName(kRedBadgeName));
    AddRedTips(p, 5, {20, 30});
    ASSERT_TRUE(p->getChildByName(kRedBadgeName));
    EXPECT_EQ(p->getChildByName(kRedBadgeName)->getPosition().y, 30);

    AddRedTipsWithNormalizedPos(p, 2, {1, 1});
    EXPECT_EQ(p->getChildByName(kRedBadgeName)->getPosition().x, 100);
    AddRedTipsWithNormalizedPos(p, std::nullopt, {1, 1});  // absent counts 0
    EXPECT_FALSE(p->getChildByName(kRedBadgeName));
}

TEST_F(ViewNodesTest, LevelBadgeIsMadeOnceAndThenOnlyItsTextColourAndWidthChange) {
    auto p = parent();
    // The true flag selects bottom centre, x = 100 / 2 = 50. Without it a new node goes to the
    // bottom right, as the last case shows with x = 98, 2 in from the edge.
    auto node = createSpecsNode("Lv.3", korvane::CLR::GREEN, p, true);
    EXPECT_EQ(node->getPosition().x, 50);  // bottom centre
    EXPECT_EQ(node->getPosition().y, 16);
    auto image = node->getChildByName(kLevelImage);
    EXPECT_EQ(image->getContentSize().height, 26);
    const float width = image->getContentSize().width;
    // The flag is left out this time, yet x stays 50: placement happens at creation only.
    auto again = createSpecsNode("12/100", korvane::CLR::RED, p);
    EXPECT_EQ(again, node);
    EXPECT_EQ(node->getPosition().x, 50);  // keeps its place and anchors
    EXPECT_EQ(image->getAnchorPoint().x, 0.5f);
    EXPECT_EQ(badgeText(node, kLevelLabel), "12/100");
    EXPECT_GT(image->getContentSize().width, width);
    auto label = std::dynamic_pointer_cast<engine::Label>(node->getChildByName(kLevelLabel));
    EXPECT_EQ(label->getTextColor().r, 254);
    changeLevelNode("Lv.4", p);
    EXPECT_EQ(badgeText(node, kLevelLabel), "Lv.4");

    auto corner = createSpecsNode("x", korvane::CLR::WHITE, parent());
    EXPECT_EQ(corner->getPosition().x, 98);  // bottom right
}

TEST_F(ViewNodesTest, GlowOncePerParentRemovedWithoutAKindAndNoneForUnknownKinds) {
    auto p = parent();
    EXPECT_EQ(addEffectByType(EffectType::BLUE_EFFECT, p), p);
    addEffectByType(EffectType::BLUE_EFFECT, p);
    // Two calls with the same kind leave one child, so glows do not pile up.
    EXPECT_EQ(p->getChildrenCount(), 1u);
    EXPECT_EQ(p->getChildByName(kGlowName)->getPosition().x, 50);
    EXPECT_EQ(addEffectByType(std::nullopt, p), p);
    EXPECT_FALSE(p->getChildByName(kGlowName));
    addEffectByType(7, p);
    EXPECT_FALSE(p->getChildByName(kGlowName));
}

TEST_F(ViewNodesTest, LabelLayoutAndFitToWidth) {
    auto a = engine::Node::create();
    a->setContentSize({200, 20});
    a->setPosition(10, 0);
    auto b = engine::Node::create();
    resetLabelPos(a, b);
    // 212 is a's x of 10 plus its width of 200 plus a gap of 2; the half variant counts half the
    // width, 10 + 100 + 2 = 112.
    EXPECT_EQ(b->getPosition().x, 212);
    EXPECT_EQ(b->getAnchorPoint().x, 0);
    resetLabelHalfPos(a, b);
    EXPECT_EQ(b->getPosition().x, 112);
    EXPECT_EQ(scaleInWidth(a, 100.0f), 0.5f);
    // 80 already fits into 100, so the scale returns to 1 rather than growing to 1.25, and the
    // earlier 0.5 is undone.
    a->setContentSize({80, 20});
    EXPECT_EQ(scaleInWidth(a, 100.0f), 1.0f);
    EXPECT_EQ(a->getScale(), 1.0f);

    auto button = engine::ui::Button::create();
    button->setTitleText("a rather long button title");
    auto* title = button->getTitleRenderer();
    ASSERT_NE(title, nullptr);
    const float w = title->getContentSize().width;
    btnTitleInWidth(button, w / 2);
    EXPECT_FLOAT_EQ(title->getScale(), 0.5f);
    btnTitleInWidth(button, std::nullopt);
    EXPECT_EQ(title->getScale(), 1.0f);
}

TEST_F(ViewNodesTest, FrameResolverLoadsAKnownSheetOnceAndLogsUnknownFrames) {
    engine::FileUtils::instance().setSearchPaths({writable.str()});
    writable.write("s.plist", R"(<?xml version="1.0"?><plist version="1.0"><dict><key>frames</key><dict>)"
                              R"(<key>f.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>)"
                              R"(</dict><key>metadata</key><dict><key>textureFileName</key><string>s.png</string>)"
                              R"(</dict></dict></plist>)");
    std::filesystem::copy_file(testsupport::sourceDir() / "res/StartScreen.png", writable.path() / "s.png");
    // The list ties a frame name to its sheet and texture; the resolver needs this entry to know
    // which sheet to load for f.png.
    korvane::Global.textureResList["f.png"] = {"s.plist", "s.png"};
    auto& cache = engine::SpriteFrameCache::instance();
    EXPECT_FALSE(cache.isSheetLoaded("s.plist"));
    EXPECT_EQ(korvane::_RP("f.png"), "f.png");
    EXPECT_TRUE(cache.isSheetLoaded("s.plist"));
    engine::LogCapture log;
    EXPECT_EQ(korvane::_RP("g.png"), "g.png");
    EXPECT_TRUE(log.contains("--Global : no g.png"));
    EXPECT_EQ(korvane::_RP("g.png"), "g.png");
    EXPECT_EQ(log.count("--Global : no g.png"), 1u);  // told once
}

}  // namespace
