/*
 * Checks the VIP screen and the prompt shown when gold runs out. The plain tests call static
 * functions of VipLayer with tables of numbers and need no screen. The fixture tests write level,
 * gold, storage and taken boxes into the shared player record, open the screen, and then read its
 * nodes or tap them. Requests are collected in `sent`; a reply is played by updating the player
 * model first and dispatching the event after it. The state therefore has to be in the record
 * before the screen is opened or told to show a level.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "src/core/app/Startup.h"
#include "src/core/app/TextIds.h"
#include "support/TempDir.h"

#include "src/core/app/TextFormat.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/config/GameSettings.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/vip/GoldNotEnoughLayer.h"
#include "src/features/vip/VipLayer.h"
#include "tests/src/features/shop/ShopFixture.h"

namespace {

using korvane::LayerManager;
using korvane::VipLayer;
namespace ui = engine::ui;

// Keeps the opened layer in `screen`, which the button helpers read without a null check, so
// open() has to come before them.
class VipLayerTest : public shoptest::ShopTest {
protected:
    static void vip(int level, int exp) {
        record().mutable_vip()->set_level(level);
        record().mutable_vip()->set_exp(exp);
    }
    // Returns null when the registry gives no VipLayer. The step of zero length runs a tick before
    // the first check without moving any animation on.
    std::shared_ptr<VipLayer> open() {
        screen = std::dynamic_pointer_cast<VipLayer>(LayerManager::createLayer("VipLayer"));
        step(0);
        return screen;
    }
    // Looks the button up anew on each call, so the answer is right after the screen has moved to
    // another level.
    std::shared_ptr<ui::Button> boxButton(const char* panel) const {
        return find<ui::Button>(*screen->child(panel), "btnTake");
    }
    // Null means that no popup is open. The popup hangs under the screen as "boxMask", and its
    // button has the same name as those in the panels, hence the search inside the mask.
    std::shared_ptr<ui::Button> popupTake() const {
        auto mask = screen->getChildByName("boxMask");
        return mask ? find<ui::Button>(*mask, "btnTake") : nullptr;
    }
    // Builds the expected wording from the text table with one figure filled in, so the tests do
    // not depend on the wording itself.
    static std::string text(int id, int value) {
        return korvane::formatText(korvane::TT(id).text(), {engine::Value(value)});
    }
    std::shared_ptr<VipLayer> screen;
};

TEST(VipHeader, ProgressWithinTheLevelAndTheTopLevel) {
    struct Case {
        int level, exp;
        const char *next, *score;
        float fill, strip;
    };
    // The fill runs within the level, not from zero: 690 of 1000 gives one half, as level 2 starts
    // at 380 and (690 - 380) / (1000 - 380) = 0.5. The strip is level / 12. At level 12 there is
    // no next level, and the bar is full even with 0 points.
    const Case cases[] = {{2, 690, "3", "690/1000", 0.5f, 2.f / 12},
                          {0, 0, "1", "0/50", 0, 0},
                          {3, 5000, "4", "5000/2000", 1, 3.f / 12},  // more than the next level: full
                          {12, 1234567, "", "1234567/1000000", 1, 1},
                          {12, 0, "", "0/1000000", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const auto h = VipLayer::header(c.level, c.exp);
        EXPECT_EQ(h.level, "VIP" + std::to_string(c.level));
        EXPECT_EQ(h.next, c.next);
        EXPECT_EQ(h.score, c.score);
        EXPECT_FLOAT_EQ(h.fill, c.fill);
        EXPECT_FLOAT_EQ(h.strip, c.strip);
    }
}

TEST(VipIndexStrip, ArrowsFollowTheScrollPosition) {
    struct Case {
        int p;
        bool left, right;
        int leftOpacity, rightOpacity;
    };
    // Each arrow fades over 15 percent of the way next to its own end. At 6 the left one has 255 *
    // (6 - 5) / 15 = 17, and from 20 on the full 255; the right one mirrors this from 95 down. At
    // 5 and below, or 95 and above, the arrow is gone.
    const Case cases[] = {{0, false, true, 0, 255},   {5, false, true, 0, 255},   {6, true, true, 17, 255},
                          {20, true, true, 255, 255}, {50, true, true, 255, 255}, {80, true, true, 255, 255},
                          {94, true, true, 255, 17},  {95, true, false, 255, 0},  {100, true, false, 255, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        const auto a = VipLayer::arrowsAt(c.p);
        EXPECT_EQ(a.left, c.left);
        EXPECT_EQ(a.right, c.right);
        // A hidden arrow's opacity does not matter, so the 0 in the table is not compared.
        if (c.left) {
            EXPECT_EQ(a.leftOpacity, c.leftOpacity);
        }
        if (c.right) {
            EXPECT_EQ(a.rightOpacity, c.rightOpacity);
        }
    }
    EXPECT_EQ(VipLayer::scrollPercent(0, 1300, 500), 0);
    // Position, content width, view width: the way to scroll is 1300 - 500 = 800, so -400 is half
    // of it.
    EXPECT_EQ(VipLayer::scrollPercent(-400, 1300, 500), 50);
    EXPECT_EQ(VipLayer::scrollPercent(-4, 1300, 500), 1);  // 0.5 rounds up
    EXPECT_EQ(VipLayer::scrollPercent(-800, 1300, 500), 100);
    // Content narrower than the view leaves nothing to scroll; the result is 0 and not a division
    // by a negative way.
    EXPECT_EQ(VipLayer::scrollPercent(0, 400, 500), 0);
}

TEST(VipPrivilegeLines, FixedPitchCutsAtTheWidthAndIndentsTheNextLine) {
    // Unit 30, width 600: 20 characters a line; the indent counts as used room.
    const auto pieces = VipLayer::fixedPitch(
        std::vector<korvane::PagePiece>{{"一二三四五六七八九十", std::nullopt, std::nullopt},
                                        {"甲乙丙丁戊己庚辛壬癸子丑寅卯", std::nullopt, std::nullopt}},
        30, 40);
    // The first piece takes 10 * 30 = 300, so 10 of the next 14 characters fit and 4 move on. The
    // cut counts characters, not bytes: in UTF-8 each of these takes three.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text, "一二三四五六七八九十");
    EXPECT_EQ(pieces[0].line, 0);
    EXPECT_EQ(pieces[1].text, "甲乙丙丁戊己庚辛壬癸");  // cut after (600 - 300) / 30 characters
    EXPECT_FLOAT_EQ(pieces[1].x, 300);
    EXPECT_EQ(pieces[2].text, "子丑寅卯");
    EXPECT_EQ(pieces[2].line, 1);
    EXPECT_FLOAT_EQ(pieces[2].x, 40);
    // What fits stays on one line.
    const auto short_ = VipLayer::fixedPitch(
        std::vector<korvane::PagePiece>{{"abc", std::nullopt, std::nullopt}, {"de", std::nullopt, std::nullopt}}, 30,
        40);
    ASSERT_EQ(short_.size(), 2u);
    EXPECT_EQ(short_[1].line, 0);
    // Latin letters get the same pitch as Chinese ones, so "de" starts after 3 * 30 = 90.
    EXPECT_FLOAT_EQ(short_[1].x, 90);
}

TEST(VipPrivilegeLines, AWholePieceKeepsItsSizeACutOneTakesTheDefaultAndBothTheirColour) {
    using korvane::PagePiece;
    const korvane::Rgb green{40, 229, 40};
    // The second piece asks for size 36 and is too long for its line. Both halves keep its green,
    // but neither keeps the 36.
    const auto cut = VipLayer::fixedPitch(std::vector<PagePiece>{{"一二三四五六七八九十", std::nullopt, std::nullopt},
                                                                 {"甲乙丙丁戊己庚辛壬癸子丑寅卯", green, 36.f}},
                                          30, 40);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0].color, std::nullopt);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(cut[i].color, green) << i;
        EXPECT_FLOAT_EQ(cut[i].size, VipLayer::kLineFontSize) << i;
    }
    // Five characters and three make 240 of the 600, so nothing is cut and the second piece keeps
    // its own size. The first names none and gets the default.
    const auto whole = VipLayer::fixedPitch(
        std::vector<PagePiece>{{"免费加速：", std::nullopt, std::nullopt}, {"5分钟", green, 36.f}}, 30, 40);
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_FLOAT_EQ(whole[0].size, VipLayer::kLineFontSize);
    EXPECT_EQ(whole[1].color, green);
    EXPECT_FLOAT_EQ(whole[1].size, 36.f);
}

// In Chinese the first line's figure is a piece of its own, in colour, filled with the level's minutes.
TEST_F(VipLayerTest, ChineseLinesComeInPiecesWithTheLevelsFreeMinutes) {
    for (const char* lang : {"cn", "tw", "en"}) {
        korvane::GameSettings::setLocaleLanguage(lang);
        ASSERT_TRUE(korvane::TextTables::load(lang)) << lang;
        for (int level : {0, 1, 12}) {
            const auto& lines = VipLayer::privilegePieces(level);
            ASSERT_FALSE(lines.empty()) << lang << level;
            const int minutes = korvane::UtilTools::VIP::row(level).freeSpeedUpTime;
            // English has the figure in the middle of a single piece, so it is searched for there
            // and the checks on pieces and colour are skipped.
            if (std::string(lang) == "en") {
                ASSERT_EQ(lines[0].size(), 1u);
                EXPECT_NE(lines[0][0].text.find(std::to_string(minutes)), std::string::npos) << level;
                continue;
            }
            ASSERT_EQ(lines[0].size(), 2u) << lang << level;
            // rfind() with position 0 can match at the very start only, so this asks whether the
            // piece begins with the minutes.
            EXPECT_EQ(lines[0][1].text.rfind(std::to_string(minutes), 0), 0u) << lang << level << lines[0][1].text;
            EXPECT_EQ(lines[0][1].color, (korvane::Rgb{40, 229, 40})) << lang << level;
        }
    }
    // Language and text tables are shared by the whole process, and later tests compare English
    // texts.
    korvane::GameSettings::setLocaleLanguage("en");
    ASSERT_TRUE(korvane::TextTables::load("en"));
}

TEST_F(VipLayerTest, OpensOnTheOwnLevelWithItsNeighboursBuiltAndBoxesFromLevelOne) {
    vip(0, 10);
    open();
    EXPECT_EQ(screen->shownLevel(), 0);
    // A page is built together with its direct neighbours; level 0 has none below it.
    EXPECT_EQ(screen->builtPages(), (std::set<int>{0, 1}));
    EXPECT_FALSE(screen->child("pBoxes")->isVisible());
    EXPECT_EQ(screen->child<ui::Text>("labScore")->getString(), "10/50");
    tap(*screen->child("vip_2"));
    EXPECT_EQ(screen->shownLevel(), 2);
    // Pages stay built once made: going to 2 adds 2 and 3 to the earlier 0 and 1, and going to 5
    // below adds 4, 5 and 6.
    EXPECT_EQ(screen->builtPages(), (std::set<int>{0, 1, 2, 3}));
    EXPECT_NE(screen->child("vip_2")->getChildByName("outline"), nullptr);
    EXPECT_EQ(screen->child("vip_0")->getChildByName("outline"), nullptr);
    screen->showLevel(5);
    EXPECT_EQ(screen->builtPages(), (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(screen->child("pBoxes")->isVisible());
    EXPECT_EQ(find<ui::Text>(*screen->child("pDiscount"), "labName")->getString(), text(10122, 5));
    EXPECT_EQ(find<ui::Text>(*screen->child("pFree"), "labName")->getString(), text(10121, 5));
    // Gift rows are keyed by level and kind: "5&1" is the discount box of level 5, and "&0" in
    // place of "&1" would be the free one.
    const auto* row = korvane::GCfg("vipGift").byKey(std::string("5&1"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(find<ui::Text>(*screen->child("pDiscount"), "labBuy")->getString(),
              std::to_string((*row)["buyPrice"].get<int>()));
    EXPECT_NE(screen->child("pDiscount")->findChildByName("strikeLine"), nullptr);
}

TEST_F(VipLayerTest, TakenBoxesAreDisabledOnEveryVisit) {
    vip(4, 2500);
    // The lists hold the levels whose box was taken: the free one of level 3 and the discount one
    // of level 4. Each level thus has one box taken and one open, in opposite panels, which would
    // show up a mix-up of the two lists.
    record().mutable_vip()->mutable_freegiftindex()->add_values(3);
    record().mutable_vip()->mutable_discountgiftindex()->add_values(4);
    open();
    EXPECT_EQ(boxButton("pDiscount")->getTitleText(), korvane::TT(korvane::txt::shop::Bought).text());
    EXPECT_FALSE(boxButton("pDiscount")->isEnabled());
    EXPECT_EQ(boxButton("pFree")->getTitleText(), korvane::TT(korvane::txt::task::Claim).text());
    EXPECT_TRUE(boxButton("pFree")->isEnabled());
    tap(*screen->child("vip_3"));
    EXPECT_EQ(boxButton("pFree")->getTitleText(), korvane::TT(korvane::txt::mail::Claimed).text());
    EXPECT_FALSE(boxButton("pFree")->isEnabled());
    EXPECT_EQ(boxButton("pDiscount")->getTitleText(), korvane::TT(korvane::txt::shop::Buy).text());
}

TEST_F(VipLayerTest, TakingABoxChecksLevelGoldAndStorageBeforeAsking) {
    // Level 4 boxes hold one (free) or two (discount) pieces of equipment; the discount box costs 500.
    const auto rewards = VipLayer::rewardsOf(
        (*korvane::GCfg("vipGift").byKey(std::string("4&1")))["rewards"].get<std::string>());
    int pieces = 0;
    for (const auto& r : rewards)
        if (r.kind == "equip") pieces += static_cast<int>(r.count);
    // With no equipment in the box the storage cases would have nothing to refuse, so the test
    // stops here rather than go on without meaning.
    ASSERT_GT(pieces, 0);
    struct Case {
        const char* what;
        int level, gold, owned, cap, refusal;
    };
    // Each refusal breaks one condition and meets the others. The owned count cap - pieces + 1 is
    // one too many, and the message depends on whether the storage is already at its largest, 500,
    // or can still grow. The last case meets both limits exactly, gold 500 and a full storage
    // afterwards, and 0 means no refusal.
    const Case cases[] = {
        {"level too low", 3, 10000, 0, 200, 10123},
        {"gold too low", 4, 499, 0, 200, 10124},
        {"full largest storage", 4, 10000, 500 - pieces + 1, 500, 8063},
        {"full smaller storage", 4, 10000, 400 - pieces + 1, 400, 8064},
        {"exactly fits", 4, 500, 200 - pieces, 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vip(c.level, 0);
        gold(c.gold);
        // The record outlives the round; without this the equipment of earlier cases would add up
        // and fill the storage.
        record().mutable_equips()->clear_equips();
        for (int k = 0; k < c.owned; ++k) record().mutable_equips()->add_equips()->set_instid(k + 1);
        record().set_maxequipcount(c.cap);
        EXPECT_EQ(VipLayer::refusal(4, 500, rewards), c.refusal);
    }
}

TEST_F(VipLayerTest, TheFreeBoxIsAskedAtOnceAndThePaidOneAfterConfirmation) {
    vip(4, 2500);
    gold(1000);
    record().set_maxequipcount(200);
    open();
    tap(*screen->child("pFree")->findChildByName("btnBox"));
    ASSERT_NE(popupTake(), nullptr);
    // Asks for the discount box while the free one is open. The name below must still be that of
    // the free box, so the second call changed nothing.
    screen->openBox(true);  // one popup at a time
    EXPECT_EQ(find<ui::Text>(*screen->getChildByName("boxMask"), "labName")->getString(), text(10121, 4));
    tap(*popupTake());
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_BUY_VIP_BOX});
    const int freeRef = (*korvane::GCfg("vipGift").byKey(std::string("4&0")))["refId"].get<int>();
    // The request carries the refId of the gift row and not the level, so it alone tells the
    // server which box is meant.
    EXPECT_EQ(decode<korvane::proto::IntValueProto>(sent[0].second).value(), freeRef);

    // The server's record closes the popup and disables the taken box.
    korvane::proto::VipProto v = record().vip();
    // Changes a copy, so the box can become disabled only through the model call below, the way a
    // real reply would do it.
    v.mutable_freegiftindex()->add_values(4);
    answered();
    korvane::Player::instance().onBuyVipBoxSucceeded(&v);
    korvane::globalDispatcher().dispatch(svr::S2C_BUY_VIP_BOX_SUCCEEDED, engine::Value());
    EXPECT_EQ(screen->getChildByName("boxMask"), nullptr);
    EXPECT_FALSE(boxButton("pFree")->isEnabled());

    // Drops the free box's request, so that what follows speaks of the paid box alone.
    sent.clear();
    screen->openBox(true);
    tap(*popupTake());
    // For the paid box the popup's button sends nothing yet; it puts a question with the price,
    // and the request waits for confirm().
    EXPECT_TRUE(sent.empty());
    std::shared_ptr<korvane::MessageBox> ask;
    for (const auto& c : screen->getChildren())
        if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) ask = p;
    ASSERT_NE(ask, nullptr);
    const int price = (*korvane::GCfg("vipGift").byKey(std::string("4&1")))["buyPrice"].get<int>();
    EXPECT_EQ(ask->text(), text(10125, price));
    ask->confirm();
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_BUY_VIP_BOX});
}

TEST_F(VipLayerTest, ShiningBoxesLoopTheirQualitysAnimation) {
    // The shipped sheets, as start-up registers them; the main scene has not cached the shines.
    engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
    korvane::buildTextureIndex();
    vip(12, 0);
    open();
    // Null when the panel's box does not shine. The panel is searched on each call, since
    // showLevel() changes what it shows.
    auto shineOf = [&](const char* panel) {
        auto bg = find<ui::ImageView>(*screen->child(panel), "imgBg");
        return bg ? std::dynamic_pointer_cast<engine::Sprite>(bg->getChildByName("shine")) : nullptr;
    };
    // Levels 1 (no shine in the data), 5 (blue boxes that shine) and 12 (red: no shine of its own).
    for (auto [level, shines] : {std::pair{1, false}, {5, true}, {12, false}}) {
        screen->showLevel(level);
        EXPECT_EQ(shineOf("pFree") != nullptr, shines) << level;
        EXPECT_EQ(shineOf("pDiscount") != nullptr, shines) << level;
    }
    screen->showLevel(5);
    auto shine = shineOf("pFree");
    ASSERT_NE(shine, nullptr);
    const auto blue = engine::AnimationCache::instance().getAnimation("blueShiningForever");
    ASSERT_NE(blue, nullptr);
    // Six frames of 0.15 s, still turning long after the first round.
    step(5);
    std::set<const engine::SpriteFrame*> seen;
    for (int i = 0; i < 60; ++i) {
        step(1.0f / 60);
        // A round takes 6 * 0.15 = 0.9 s and the 60 steps cover a full second, so each frame must
        // turn up wherever the round starts. Comparing pointers also proves that the sprite uses
        // the frames of the cached animation.
        seen.insert(shine->getSpriteFrame().get());
    }
    EXPECT_EQ(seen.size(), blue->frames.size());
    for (const auto& frame : blue->frames) EXPECT_TRUE(seen.contains(frame.get()));
}

TEST_F(VipLayerTest, GoldPromptShowsWhatWasHeldAndTheFirstRechargeReward) {
    vip(3, 1200);
    // Gold is held in two parts, and the prompt shows their sum, 42.
    gold(40, 2);
    auto first = LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record());
    auto second = LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record());
    ASSERT_NE(first, nullptr);
    // Asking again makes a second prompt instead of returning the first, which the end of the test
    // relies on.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->child<ui::Text>("labGold")->getString(), "42");
    EXPECT_EQ(first->child<ui::Text>("labVip")->getString(), "v3");
    gold(1000);
    korvane::globalDispatcher().dispatch(svr::S2C_GOLD1_CHANGE, 1000);
    // The amount is fixed when the prompt opens: neither the changed record nor the event moves
    // it.
    EXPECT_EQ(first->child<ui::Text>("labGold")->getString(), "42");
    const int ids[] = {9602, 1603, 4101};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(first->child<ui::Text>("labName" + std::to_string(k + 2))->getString(),
                  (*korvane::GCfg("ItemConfig").byKey(ids[k]))["name"].get<std::string>());
    // The first-recharge heading pulses, frames 0 to 60 over and over: the third second runs it again.
    auto heading = first->child("labFirst");
    step(2);
    std::set<int> scales;
    for (int i = 0; i < 62; ++i) {
        step(1.0f / 60);
        // Rounded to whole percent so that float noise does not split one scale into two. The set
        // is sorted, so its ends are the smallest and largest scale, 1.00 and 1.12, and 62 steps
        // cover more than one round.
        scales.insert(static_cast<int>(std::lround(heading->getScaleX() * 100)));
    }
    EXPECT_EQ(*scales.begin(), 100);
    EXPECT_EQ(*scales.rbegin(), 112);
    tap(*second->child("btnBuy"));
    EXPECT_TRUE(LayerManager::isShowing("BuyCoinLayer"));
    // Buying closes the prompt it was tapped in and leaves the other one in place. `second` still
    // owns the layer, so its missing parent can be checked after the removal.
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_NE(first->getParent(), nullptr);
}

}  // namespace
