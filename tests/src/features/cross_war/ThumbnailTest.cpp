// The war mini-map: the view box kept within its limits however far it is dragged (the map told the matching
// fractions), a tap moving it, the scroll fractions placing it without telling anyone, the room's state line by
// the server's clock, the buttons' calls and the score list button's arrow.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/cross_war/CrossWarThumbnail.h"
#include "tests/src/features/cross_war/CrossWarMapFixture.h"

namespace {

using crosswarmaptest::CrossWarMapTest;
using engine::Value;
using korvane::CrossWarThumbnail;

class ThumbnailTest : public CrossWarMapTest {
protected:
    void SetUp() override {
        CrossWarMapTest::SetUp();
        // A map four times the mini-map's size, half of it shown at a time.
        const engine::Size mini = CrossWarThumbnail::create({640, 960}, {2400, 1800})->size();
        thumb = CrossWarThumbnail::create({mini.width * 2, mini.height * 2}, {mini.width * 4, mini.height * 4});
        view->addChild(thumb);
        thumb->registerBoxMoved([this](float fx, float fy) { moved.emplace_back(fx, fy); });
    }
    std::shared_ptr<CrossWarThumbnail> thumb;
    std::vector<std::pair<float, float>> moved;
};

TEST_F(ThumbnailTest, TheBoxStaysWithinItsLimitsAndTellsWhereItWent) {
    const engine::Size w = thumb->size();
    EXPECT_FLOAT_EQ(thumb->boxSize().width, w.width / 2);
    EXPECT_FLOAT_EQ(thumb->boxSize().height, w.height / 2);
    EXPECT_EQ(thumb->boxCentre(), thumb->boxMin());  // made at its lowest, leftmost place
    EXPECT_TRUE(moved.empty());

    // Dragged far past the top right corner: at the limit, the map told to go to its matching edge.
    thumb->touchMoved({w.width * 3, w.height * 3});
    EXPECT_EQ(thumb->boxCentre(), thumb->boxMax());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_FLOAT_EQ(moved[0].first, thumb->boxMax().x / w.width);
    EXPECT_FLOAT_EQ(moved[0].second, thumb->boxMax().y / w.height);
    thumb->touchMoved({-50, -50});
    EXPECT_EQ(thumb->boxCentre(), thumb->boxMin());

    // A tap (an end without a move) on the middle moves it there.
    const engine::Vec2 middle{w.width / 2, w.height / 2};
    thumb->touchEnded(middle);
    EXPECT_EQ(thumb->boxCentre(), (engine::Vec2{std::clamp(middle.x, thumb->boxMin().x, thumb->boxMax().x),
                                                std::clamp(middle.y, thumb->boxMin().y, thumb->boxMax().y)}));
    EXPECT_EQ(moved.size(), 3u);

    // The map's scroll places it by fractions of its range and tells nobody.
    thumb->setPBoxPosition(1, 0);
    EXPECT_EQ(thumb->boxCentre(), (engine::Vec2{thumb->boxMax().x, thumb->boxMin().y}));
    EXPECT_EQ(moved.size(), 3u);
}

TEST_F(ThumbnailTest, TheStatusLineFollowsTheRoomsStateByTheServersClock) {
    const std::int64_t now = korvane::Player::instance().getServerTime();
    struct Case {
        int status;
        int text;
        std::optional<std::int64_t> countdown;  // seconds; none: the number 0
    };
    for (const auto& c : std::vector<Case>{{0, 23015, 3600 + 0},
                                           {1, 23013, 3600},
                                           {2, 23016, 7200},
                                           {3, 23016, 7200},
                                           {4, 23003, std::nullopt},
                                           {99, 23003, std::nullopt}}) {
        auto r = room(kRoom, c.status);
        r.set_starttime((now + 3600) * 1000);
        const Value value = c.countdown ? Value(korvane::UtilTools::formatTime1(static_cast<double>(*c.countdown)))
                                        : Value(0);
        EXPECT_EQ(CrossWarThumbnail::statusText(r, now), korvane::TF(c.text, {value}).text()) << c.status;
    }
    EXPECT_EQ(CrossWarThumbnail::statusText(room(kRoom, 7), now), "");
    // A time that has passed counts as 0.
    auto late = room(kRoom, 2);
    late.set_statusendtime((now - 5) * 1000);
    EXPECT_EQ(CrossWarThumbnail::statusText(late, now),
              korvane::TF(korvane::txt::crosswarmap::Settling, {Value(0)}).text());

    // Before any brief the line stays blank; after one it is redrawn every half second.
    advance(1);
    EXPECT_EQ(thumb->statusLine()->getString(), "");
    thumb->updateRoomStatus(room(kRoom, 1));
    advance(0.6f);
    EXPECT_EQ(thumb->statusLine()->getString(),
              CrossWarThumbnail::statusText(room(kRoom, 1), korvane::Player::instance().getServerTime()));
    EXPECT_NE(thumb->statusLine()->getString(), "");
}

TEST_F(ThumbnailTest, ButtonsCallWhatIsRegisteredAndTheArrowShowsTheScoreList) {
    std::vector<std::string> calls;
    for (const char* key : {"button1Call", "button2Call", "button3Call"})
        thumb->registerButtonCall(key, [&calls, key] { calls.emplace_back(key); });
    thumb->setPosition(300, 500);
    for (int n : {1, 2, 3}) tap(*thumb->button(n));
    EXPECT_EQ(calls, (std::vector<std::string>{"button1Call", "button2Call", "button3Call"}));
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Button>(thumb->button(1))->getTitleText(),
              korvane::TT(korvane::txt::crosswarmap::Troops).text());
    EXPECT_EQ(thumb->arrowPicture(), "crosswarArrow1.png");
    thumb->setBtnArrow(false);
    EXPECT_EQ(thumb->arrowPicture(), "crosswarArrow2.png");
    thumb->setBtnArrow(true);
    EXPECT_EQ(thumb->arrowPicture(), "crosswarArrow1.png");
}

}  // namespace
