// The reel machine on a bare node with fillers numbered in draw order, so that a filler drawn during a spin is
// told apart from one drawn before it; and the reward cards of both slot screens from the sample tables.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/scene/Director.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ColorConfig.h"
#include "src/features/slots/SlotReels.h"
#include "src/core/data/GConfig.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

namespace ui = engine::ui;
using namespace korvane::slots;

// Builds a machine of three reels on plain nodes, with counters in place of game data: drawn
// numbers the fillers, and ends counts finished spins.
class SlotReelsTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        reels = std::make_shared<engine::Node>();
        // The holders are named reel1Pos to reel3Pos and placed 150 apart. They have to exist
        // before the machine is built on their parent.
        for (int k = 1; k <= 3; ++k) {
            auto holder = std::make_shared<engine::Node>();
            holder->setName("reel" + std::to_string(k) + "Pos");
            holder->setPosition(150.f * static_cast<float>(k), 300);
            reels->addChild(holder);
        }
        scene().addChild(reels);
        MachineParams params;
        params.gap = 20;
        // Each call gives the next number, so drawn is also the highest filler id handed out so
        // far, and comparing ids tells which was drawn later.
        params.filler = [this] { return ++drawn; };
        // The text is the same for any id, so the test can pick result ids freely.
        params.rewardText = [](int) { return std::string("Gold:10"); };
        machine = std::make_unique<SlotMachine>(*reels, params, [this] { ++ends; });
    }
    void TearDown() override {
        // The machine goes first because it was built on a reference to the reels node and its
        // callbacks use this fixture's members.
        machine.reset();
        reels->removeFromParent();
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    std::shared_ptr<engine::Node> reels;
    std::unique_ptr<SlotMachine> machine;
    int drawn = 0, ends = 0;
};

// Spins twice, since the second spin starts from the symbols left by the first and would reveal
// any that were not replaced.
TEST_F(SlotReelsTest, ReelsStopInOrderAfterTheirStepsWithTheResultOnTheCentreLine) {
    for (int spin = 1; spin <= 2; ++spin) {
        SCOPED_TRACE(spin);
        // Fillers numbered up to this value were drawn before the spin; higher ones belong to it.
        const int before = drawn;
        // The ids differ by reel and by spin: 502, 603 and 704 first, then 503, 604 and 705. A
        // result on the wrong reel or left from the first spin is therefore noticed.
        machine->setResults({501 + spin, 602 + spin, 703 + spin});
        ASSERT_TRUE(machine->slotSpin());
        EXPECT_EQ(machine->state(), kSlotSpin);
        // Asked again while spinning, nothing restarts.
        EXPECT_FALSE(machine->slotSpin());
        // Holds the first frame at which each reel is seen at its end, with 0 for still running.
        // The expected stops lie three frames apart: 23, 26 and 29.
        int stopped[3] = {0, 0, 0};
        // Forty frames run well past the last stop at 29, so a second end callback within them
        // would show in the count.
        for (int frame = 1; frame <= 40; ++frame) {
            step(kStepSeconds);
            for (int r = 0; r < 3; ++r)
                if (!stopped[r] && machine->reels()[static_cast<std::size_t>(r)]->state() == kReelSpinEnd)
                    stopped[r] = frame;
        }
        EXPECT_EQ(stopped[0], 23);
        EXPECT_EQ(stopped[1], 26);
        EXPECT_EQ(stopped[2], 29);
        // The end callback comes once per spin, not once per reel, so the total equals the spin
        // number.
        EXPECT_EQ(ends, spin);
        EXPECT_EQ(machine->state(), kSlotWaiting);
        for (const auto& reel : machine->reels()) {
            SCOPED_TRACE(reel->reelID());
            EXPECT_EQ(reel->symbolStep(), reelLength(reel->reelID()));
            const auto& symbols = reel->symbolsArray();
            ASSERT_EQ(symbols.size(), 5u);
            for (int slot = 1; slot <= 5; ++slot) {
                const auto& s = symbols[static_cast<std::size_t>(slot - 1)];
                // Positions must match exactly, not nearly: a reel that stops ends on its slots
                // with no remainder of the movement.
                EXPECT_EQ(s->getPosition(), reel->slotPosition(slot)) << slot;
                if (slot == kCentreSlot) {
                    EXPECT_EQ(s->symbolId(), machine->resultId(reel->reelID()));
                    // The centre symbol has to be the very object the reel calls its result, not
                    // just another symbol with the same id.
                    EXPECT_EQ(s, reel->resultSymbol());
                    EXPECT_EQ(s->getPosition(), reel->reelPosition());
                } else {
                    EXPECT_GT(s->symbolId(), before) << "slot " << slot << " keeps a filler of an earlier spin";
                    EXPECT_LE(s->symbolId(), drawn);
                }
            }
        }
    }
    // The step distance is the symbol's height and the gap.
    const auto& reel = *machine->reels()[0];
    // With the gap of 20 from the set-up, 120 means a symbol 100 high. Slot 4 lies above slot 3,
    // so slot numbers grow upwards.
    EXPECT_FLOAT_EQ(reel.slotPosition(4).y - reel.slotPosition(3).y, 120);
}

// The fixed seed gives the generator the same sequence in each run. An entry such as tank:100308:1
// has its type in the fourth digit of the id and its grade in the last two.
TEST_F(SlotReelsTest, MadeUpTankCardsNameGradesOneToEightOfEachType) {
    std::mt19937 random(7);
    const std::regex form("tank:100[0-3]0[1-8]:1");
    std::set<std::string> seen;
    for (int k = 0; k < 400; ++k) {
        const std::string entry = madeUpTankEntry(random);
        ASSERT_TRUE(std::regex_match(entry, form)) << entry;
        seen.insert(entry);
        // Every one of them has its tank row.
        EXPECT_NE(korvane::GCfg("TankPropertyConfig").byKey(entry.substr(5, 6)), nullptr) << entry;
    }
    // Four types with eight grades each make 32 entries, so every combination must have turned up
    // within the 400 draws.
    EXPECT_EQ(seen.size(), 32u);
}

TEST_F(SlotReelsTest, RewardCardsOfBothScreens) {
    // Expected icons and names are read from the same tables as the cards, so editing a sample
    // name does not break the test.
    const auto* item = korvane::GCfg("ItemConfig").byKey(9001);
    const auto* tank = korvane::GCfg("TankPropertyConfig").byKey(100008);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(tank, nullptr);
    struct Case {
        const char* info;
        CardStyle style;
        std::string icon, count;
        korvane::Rgb colour;
        std::string name;  // empty: no name label
    };
    using korvane::CLR::GOLDEN, korvane::CLR::WHITE, korvane::CLR::RED, korvane::CLR::GREEN;
    // Gold looks alike in both styles, while prestige experience changes its icon. Items and tanks
    // are red without a name in the daily style, and green with a name in the 3x3 one. Equipment
    // stays red and nameless even there, and id 1003 gives the picture equip_1_3.png.
    const Case cases[] = {
        {"Gold:100", CardStyle::Daily, "jinbi1.png", "100", GOLDEN, ""},
        {"Gold:100", CardStyle::Slot3X3, "jinbi1.png", "100", GOLDEN, ""},
        {"PrestigeExp:50", CardStyle::Daily, "shengwang.png", "50", WHITE, ""},
        {"PrestigeExp:50", CardStyle::Slot3X3, "zhandoujingyan.png", "50", WHITE, ""},
        {"item:9001:2", CardStyle::Daily, item->value("icon", ""), "2", RED, ""},
        {"item:9001:2", CardStyle::Slot3X3, item->value("icon", ""), "2", GREEN, item->value("name", "")},
        {"tank:100008:1", CardStyle::Slot3X3, tank->value("icon", ""), "1", GREEN, tank->value("name", "")},
        {"tank:100008:1", CardStyle::Daily, tank->value("icon", ""), "1", RED, ""},
        {"equip:1003:1", CardStyle::Slot3X3, "equip_1_3.png", "1", RED, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.info << (c.style == CardStyle::Daily ? " daily" : " 3x3"));
        auto card = createRewardIcon(c.info, c.style);
        auto icon = std::dynamic_pointer_cast<ui::ImageView>(card->findChildByName("icon"));
        auto num = std::dynamic_pointer_cast<ui::Text>(card->findChildByName("num"));
        auto numbg = std::dynamic_pointer_cast<ui::Widget>(card->findChildByName("numbg"));
        // The casts give null for a missing or differently typed child, so this stops before the
        // reads below.
        ASSERT_TRUE(icon && num && numbg);
        EXPECT_EQ(icon->getImage(), c.icon);
        EXPECT_EQ(num->getString(), c.count);
        const auto colour = num->getTextColor();
        EXPECT_EQ((korvane::Rgb{colour.r, colour.g, colour.b}), c.colour);
        // The backing of the count follows the width of its text plus 15, so longer numbers still
        // fit.
        EXPECT_FLOAT_EQ(numbg->getContentSize().width, num->getContentSize().width + 15);
        auto name = std::dynamic_pointer_cast<ui::Text>(card->findChildByName("name"));
        if (c.name.empty()) {
            EXPECT_EQ(name, nullptr);
        } else {
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->getString(), c.name);
            // The y axis points up, so a smaller y puts the name below the icon.
            EXPECT_LT(name->getPosition().y, icon->getPosition().y);
        }
    }
    // An entry whose row is missing keeps an empty card instead of failing.
    auto empty = createRewardIcon("item:1:1", CardStyle::Daily);
    // The icon child still exists on the empty card and is merely hidden, so code that looks it up
    // by name finds it.
    EXPECT_FALSE(empty->findChildByName("icon")->isVisible());
}

}  // namespace
