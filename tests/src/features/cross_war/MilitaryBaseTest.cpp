// The fort button: its picture and name from the fort table, the holder's board shown and hidden by the fort's
// briefs (the own legion's board apart, a nameless legion by its id, a long text widening the board for good),
// the cancel button of move mode, and the refusal to make a button without a fort.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/cross_war/CrossWarDataHelper.h"
#include "src/features/cross_war/CrossWarMilitaryBase.h"
#include "tests/src/features/cross_war/CrossWarMapFixture.h"

namespace {

using crosswarmaptest::CrossWarMapTest;
using engine::Value;
using korvane::CrossWarMilitaryBase;

using MilitaryBaseTest = CrossWarMapTest;

std::shared_ptr<CrossWarMilitaryBase> make(int id) { return CrossWarMilitaryBase::create(Value::record({{"id", id}})); }

TEST_F(MilitaryBaseTest, CreationNeedsAFortId) {
    // In turn: an empty value, a record without the id, an id of the wrong type, and a value that
    // is no record at all.
    for (const Value& params : {Value(), Value::record({}), Value::record({{"id", "seven"}}), Value(3)}) {
        try {
            CrossWarMilitaryBase::create(params);
            // Reached only when create returns normally. It records a failure without stopping, so
            // the remaining cases still run.
            ADD_FAILURE() << "made a fort button without a fort id";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "invalid params for create CrossWarMilitaryBase");
        }
    }
}

TEST_F(MilitaryBaseTest, AFortShowsItsKindsPictureAndItsName) {
    // Fort 0 is included because zero is a valid id and must not be taken for a missing one.
    for (int id : {0, 1, 56}) {
        auto base = make(id);
        const int type = korvane::CrossWarDataHelper::fortType(id);
        EXPECT_EQ(base->button()->getNormalImage(), "crossWarMilitaryBase" + std::to_string(type) + ".png");
        EXPECT_EQ(base->nameLabel()->getString(), korvane::CrossWarDataHelper::fortName(id));
        EXPECT_FALSE(base->board()->isVisible());
        // A new button holds no brief; the value appears once isTroopsDefend has been called.
        EXPECT_FALSE(base->guideInfo().has_value());
    }
    EXPECT_STREQ(CrossWarMilitaryBase::titleBackground(1), "titlebghui.png");
    EXPECT_STREQ(CrossWarMilitaryBase::titleBackground(4), "titlebgzi.png");
}

TEST_F(MilitaryBaseTest, TheHolderBoardFollowsTheFortsBriefs) {
    auto base = make(5);
    // The second argument is the holding legion's id, read back below as lastwinnerguildid, and
    // the name and the last number fill the board's text.
    base->isTroopsDefend(fort(5, 31, 5, "Rook", 7));
    EXPECT_TRUE(base->board()->isVisible());
    EXPECT_EQ(base->boardText()->getString(),
              korvane::TF(korvane::txt::crosswarmap::S, {Value("Rook"), Value(7)}).text());
    EXPECT_EQ(base->board()->getImage(), "guildNameBox.png");
    // Stops the test before the optional is dereferenced on the next line.
    ASSERT_TRUE(base->guideInfo().has_value());
    EXPECT_EQ(base->guideInfo()->lastwinnerguildid(), 31);

    // The holder's id alone decides the board's picture: the own legion gets guildNameBox2.png,
    // others guildNameBox.png.
    base->isTroopsDefend(fort(5, kOwnLegion, 5, "Iron", 2));
    EXPECT_EQ(base->board()->getImage(), "guildNameBox2.png");
    base->isTroopsDefend(fort(5, 44, 5, "", 9));
    EXPECT_EQ(base->boardText()->getString(),
              korvane::TF(korvane::txt::crosswarmap::S, {Value("44"), Value(9)}).text());

    // Legion id 0 means nobody holds the fort. The board is hidden, yet the brief is still stored,
    // so guideInfo has a value whose winner is 0.
    base->isTroopsDefend(fort(5, 0, 0, "", 0));
    EXPECT_FALSE(base->board()->isVisible());
    EXPECT_EQ(base->guideInfo()->lastwinnerguildid(), 0);
}

TEST_F(MilitaryBaseTest, ALongHolderTextWidensTheBoardAndAShorterOneLeavesItWide) {
    auto base = make(5);
    base->isTroopsDefend(fort(5, 31, 5, "The Very Long Legion Name Of Many Words", 7));
    const float wide = base->board()->getContentSize().width;
    EXPECT_GT(wide, CrossWarMilitaryBase::kBoardWidth);
    // The board grows to the text's width plus 20 units. That width is kept in wide, to be
    // compared after the shorter text arrives.
    EXPECT_FLOAT_EQ(wide, base->boardText()->getContentSize().width + 20);
    // The same button is reused on purpose: the width has to survive a later brief whose text
    // would fit a narrower board.
    base->isTroopsDefend(fort(5, 31, 5, "Rook", 7));
    EXPECT_FLOAT_EQ(base->board()->getContentSize().width, wide);
}

TEST_F(MilitaryBaseTest, TapsReachTheRegisteredCallsAndTheCancelButtonComesAndGoes) {
    auto base = make(9);
    base->setPosition(320, 400);
    view->addChild(base);
    std::vector<int> clicked;
    int cancelled = 0;
    // The click call receives the fort's id, here 9, while the cancel call receives the button
    // object itself.
    base->registerClickedCall([&clicked](int id) { clicked.push_back(id); });
    base->registerCancelMoveTroopButton([&cancelled](CrossWarMilitaryBase&) { ++cancelled; });
    tap(*base->button());
    EXPECT_EQ(clicked, std::vector<int>{9});
    // The cancel button does not exist until showCancelMoveTroopButton makes it, and cancelButton
    // returns null until then and again after removal.
    EXPECT_EQ(base->cancelButton(), nullptr);
    base->showCancelMoveTroopButton();
    // Stops the test here if the button is missing, since the lines below dereference it.
    ASSERT_NE(base->cancelButton(), nullptr);
    EXPECT_EQ(base->cancelButton()->getTitleText(), korvane::TT(korvane::txt::common::Cancel).text());
    tap(*base->cancelButton());
    EXPECT_EQ(cancelled, 1);
    base->removeCancelMoveTroopButton();
    EXPECT_EQ(base->cancelButton(), nullptr);
    base->removeCancelMoveTroopButton();  // harmless without one
}

}  // namespace
