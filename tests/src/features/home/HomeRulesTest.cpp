// The heads-up display's rules without nodes: picks, offers, countdowns, digits and arrows.
#include <gtest/gtest.h>

#include "src/features/home/HomeRules.h"

namespace {

using namespace korvane::HomeRules;

// Both are in milliseconds, the unit of the job stamps below.
constexpr std::int64_t kHour = 3600 * 1000, kMinute = 60 * 1000;

// shortestJob compares durations, not start times, and hands back the winning job's own stamps. In
// the first case 60 minutes stand against 10, so the second job wins and its end is t + 1 min + 10
// min = t + 11 min.
TEST(HomeRules, QueueCountdownFollowsTheShortestJob) {
    struct Case {
        const char* what;
        std::vector<JobTimes> jobs;
        JobTimes want;
    };
    const std::int64_t t = 1'000'000'000;
    // A job counts only if its end lies after its start. When no job does, or the list is empty,
    // the result is the pair {0, 0}, which callers can take as nothing to count down.
    const Case cases[] = {
        {"1 h started earlier, 10 min later",
         {{t, t + kHour}, {t + kMinute, t + kMinute + 10 * kMinute}},
         {t + kMinute, t + 11 * kMinute}},
        {"equal durations: the first", {{t, t + kHour}, {t + 5, t + 5 + kHour}}, {t, t + kHour}},
        {"a zero duration is never picked", {{t, t}, {t, t + kHour}}, {t, t + kHour}},
        {"only idle entries", {{0, 0}, {t, t}}, {0, 0}},
        {"none", {}, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(shortestJob(c.jobs), c.want) << c.what;
}

// The given height belongs to the fourth entry, the top of the column. Below it follow the third,
// second, first and then the fifth, so the results are not in screen order: 700, 620, 540, 460,
// 380.
TEST(HomeRules, QueueColumnStacksEightyOrHundredApart) {
    const auto idle = stackColumn(700, {false, false, false, false});
    EXPECT_EQ(idle, (std::vector<float>{460, 540, 620, 700, 380}));
    // Building and items show their countdowns: tanks and buy-builder move down by 20 more.
    const auto busy = stackColumn(700, {true, false, false, true});
    // A set flag widens the gap under its own entry from 80 to 100. From the top: 700 - 100 = 600,
    // then 520 and 440 at 80 each, then 440 - 100 = 340 under the first entry.
    EXPECT_EQ(busy, (std::vector<float>{440, 520, 600, 700, 340}));
}

// The buyable number is the level's limit less the workers owned, and it may go negative. VIP 3
// allows 4, so 3 workers leave 1. The price follows the workers owned and not the level: 1 at two,
// 50 at three, 500 at four. Seven workers give AllBought even where the level allows fewer, as
// with VIP 5 and -2.
TEST(HomeRules, BuilderOfferAndPrices) {
    using K = BuilderOffer::Kind;
    struct Case {
        int vip, workers;
        K kind;
        int buyable, price;
    };
    const Case cases[] = {
        {0, 2, K::NoneBuyable, 0, 1},    // VIP 0 allows 2
        {0, 3, K::NoneBuyable, -1, 50},  // more than the level allows is no offer either
        {3, 2, K::Confirm, 2, 1},       {3, 3, K::Confirm, 1, 50},     {9, 4, K::Confirm, 3, 500},
        {12, 7, K::AllBought, 0, 500},  {5, 7, K::AllBought, -2, 500},
    };
    for (const auto& c : cases) {
        const auto o = builderOffer(c.vip, c.workers);
        EXPECT_EQ(o.kind, c.kind) << "vip " << c.vip << ", " << c.workers << " workers";
        EXPECT_EQ(o.buyable, c.buyable) << "vip " << c.vip << ", " << c.workers << " workers";
        EXPECT_EQ(o.price, c.price) << "vip " << c.vip << ", " << c.workers << " workers";
    }
}

// The wait restarts every 300 seconds, so an exact multiple gives a full 300 and not 0. At 3598 s
// the rest is 300 - 298 = 2; from 3599 s on there is no gift left to wait for. onlineSeconds takes
// its first and third values in milliseconds and the second in seconds, so the sum checked last is
// 13.
TEST(HomeRules, OnlineGiftCountdownBoundaries) {
    struct Case {
        std::int64_t online;
        std::optional<std::int64_t> rest;
    };
    const Case cases[] = {
        {0, 300}, {299, 1}, {300, 300}, {600, 300}, {3598, 2}, {3599, std::nullopt}, {7200, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(onlineGiftRest(c.online), c.rest) << c.online << " s online";
    // 1.5 s of the day before the enter-game counts as 2; the second of entry counts too.
    EXPECT_EQ(onlineSeconds(1500, 1000, 990'400), 2 + 1000 + 1 - 990);
}

TEST(HomeRules, SalePicks) {
    const std::int64_t now = 100'000;
    // Turns hours from now into an absolute end in milliseconds, while now itself is in seconds:
    // at(1) is (100'000 + 3600) * 1000.
    auto at = [now](double hours) { return static_cast<std::int64_t>((now + hours * 3600) * 1000); };
    // The countdown: a later running sale that ends sooner replaces the pick; an ended first one stays.
    EXPECT_EQ(saleToCountDown({{1, at(2)}, {2, at(1)}}, now)->id, 2);
    // The first sale has ended, yet the running second one ends later than it and so does not
    // replace it.
    EXPECT_EQ(saleToCountDown({{1, at(-1)}, {2, at(1)}}, now)->id, 1);
    // The second sale ends sooner but is already over, so it cannot take the pick.
    EXPECT_EQ(saleToCountDown({{1, at(2)}, {2, at(-1)}}, now)->id, 1);
    EXPECT_FALSE(saleToCountDown({}, now));
    // The tap: the earliest end, the first of equal ones.
    EXPECT_EQ(saleToOpen({{1, at(5)}, {2, at(3)}, {3, at(4)}})->id, 2);
    // Only a strictly earlier end replaces the pick. This choice gets no clock, so it cannot tell
    // ended sales from running ones.
    EXPECT_EQ(saleToOpen({{1, at(3)}, {2, at(3)}})->id, 1);
}

TEST(HomeRules, CoordinateDigits) {
    // Types the digits one by one the way an input field would: a refused digit leaves the number
    // as it was, and the flags tell which digits were refused.
    auto type = [](std::vector<int> digits) {
        int n = 0;
        std::vector<bool> refused;
        for (int d : digits) {
            auto next = typeDigit(n, d);
            refused.push_back(!next);
            if (next) n = *next;
        }
        return std::make_pair(n, refused);
    };
    EXPECT_EQ(type({5, 9, 9}), std::make_pair(599, std::vector<bool>{false, false, false}));
    // A fourth digit would make 5991, so it is refused and 599 stays.
    EXPECT_EQ(type({5, 9, 9, 1}), std::make_pair(599, std::vector<bool>{false, false, false, true}));
    // The limit is on the value, not only on the number of digits: 603 has three like 599 but is
    // refused.
    EXPECT_EQ(type({6, 0, 3}), std::make_pair(60, std::vector<bool>{false, false, true}));
    // A leading zero takes up no place; 0 followed by 5 is simply 5.
    EXPECT_EQ(type({0, 5}), std::make_pair(5, std::vector<bool>{false, false}));
}

TEST(HomeRules, BottomRowArrows) {
    struct Case {
        float inner, visible, x;
        int percent;
        bool left, right;
    };
    // The percentage is the distance scrolled over inner - visible, here 1100 - 460 = 640, with
    // the fraction dropped: 611 / 640 gives 95. With equal widths that range is 0, and the result
    // must still be 0 percent with only the right arrow shown.
    const Case cases[] = {
        {460, 460, 0, 0, false, true},        // nothing to scroll
        {1100, 460, 0, 0, false, true},       // before any scrolling
        {1100, 460, -640, 100, true, false},  // at the right end
        {1100, 460, -320, 50, true, true},    // in the middle
        {1100, 460, -611, 95, true, true},    // 95 still shows the right arrow
        {1100, 460, -32, 5, true, true},      // 5 already shows the left arrow
    };
    for (const auto& c : cases) {
        const auto a = scrollArrows(c.inner, c.visible, c.x);
        EXPECT_EQ(a.percent, c.percent) << c.x;
        EXPECT_EQ(a.left, c.left) << c.x;
        EXPECT_EQ(a.right, c.right) << c.x;
    }
}

TEST(HomeRules, PlayerBarLooks) {
    // The size drops from 18 to 16 at ten characters. Characters are counted, not bytes, or the
    // nine Chinese ones below, 27 bytes long, would get the small size too.
    EXPECT_EQ(nameFontSize("Commander"), 18);             // 9 characters
    EXPECT_EQ(nameFontSize("Commander1"), 16);            // 10
    EXPECT_EQ(nameFontSize("坦克指挥官钢铁之心吧"), 16);  // 10 characters, 30 bytes
    EXPECT_EQ(nameFontSize("坦克指挥官钢铁之心"), 18);
    // Frames 1 and 2 share the smallest scale, and frames 4 and 9 the largest.
    for (auto [frame, scale] : {std::pair{1, 0.6f}, {2, 0.6f}, {3, 0.7f}, {4, 0.8f}, {9, 0.8f}})
        EXPECT_FLOAT_EQ(subPhotoScale(frame), scale) << frame;
    EXPECT_EQ(resourceColour(5000, 5000), korvane::CLR::GREEN);
    EXPECT_EQ(resourceColour(5001, 5000), korvane::CLR::GOLDEN);
    struct Bar {
        double amount, capacity;
        float scale;
    };
    // The scale is held between 0.01 and 1: overfull stores stop at 1, empty or negative amounts
    // at 0.01. A capacity of 0 must not lead to a division, so any amount above 0 counts as full
    // there, and 0 of 0 as empty.
    for (const auto& b : {Bar{50, 100, 0.5f}, Bar{150, 100, 1}, Bar{0, 100, 0.01f}, Bar{-5, 100, 0.01f}, Bar{10, 0, 1},
                          Bar{0, 0, 0.01f}})
        EXPECT_FLOAT_EQ(resourceBarScale(b.amount, b.capacity), b.scale) << b.amount << "/" << b.capacity;
}

// The help texts are the ones the legion war description uses for the same districts. Numbers
// outside 1 to 9, tried here with 0 and 10, give an empty result instead of a default look.
TEST(HomeRules, DistrictsOfTheCastleWarBoard) {
    EXPECT_EQ(districtLook(9)->picture, "empireFirstArea.png");
    EXPECT_EQ(districtLook(9)->helpText, 1774);
    EXPECT_EQ(districtLook(3)->picture, "empireThirdArea.png");
    EXPECT_EQ(districtLook(3)->helpText, 10127);
    EXPECT_EQ(districtLook(6)->helpText, 10128);
    EXPECT_FALSE(districtLook(10));
    EXPECT_FALSE(districtLook(0));
}

// A box counts as crossed when the old star count is below its threshold and the new one has
// reached it. From 60 to 90 nothing is crossed, because 60 was reached before. Null data has no
// thresholds and gives false.
TEST(HomeRules, DailyBoxThresholds) {
    const auto rows = nlohmann::json::parse(R"([{"needQuestStar": 40}, {"needQuestStar": 60}])");
    EXPECT_TRUE(dailyBoxCrossed(rows, 30, 80));
    EXPECT_TRUE(dailyBoxCrossed(rows, 40, 60));  // 60 is reached, 40 was already
    EXPECT_FALSE(dailyBoxCrossed(rows, 30, 39));
    EXPECT_FALSE(dailyBoxCrossed(rows, 60, 90));
    EXPECT_FALSE(dailyBoxCrossed(nlohmann::json(), 0, 100));
}

TEST(HomeRules, ChatCutAndTarget) {
    // The characters kept are the share that fits, rounded down: 50 of 100 keeps 5 of 10 letters.
    // Below, 40 of 100 keeps 2 of 5 Chinese characters, cut between characters and never inside
    // their bytes, and 5 of 100 keeps none of three.
    EXPECT_EQ(cutWithEllipsis("abcdefghij", 50, 100), "abcde...");
    EXPECT_EQ(cutWithEllipsis("坦克指挥官", 40, 100), "坦克...");
    EXPECT_EQ(cutWithEllipsis("abc", 5, 100), "...");
    EXPECT_EQ(cutWithEllipsis("", -10, 0), "...");  // an empty link that does not fit
    struct Case {
        int filter;
        std::optional<int> latest;
        const char* screen;
        int channel;
    };
    // A filter of 0 or more decides the channel by itself; -1 falls back to the latest message's
    // channel, or to 0 without one. The screen then follows from the channel: 2 and 4 open
    // ChooseChatLayer, 0 and 1 open ChatLayer.
    const Case cases[] = {
        {-1, std::nullopt, "ChatLayer", 0}, {-1, 1, "ChatLayer", 1}, {-1, 2, "ChooseChatLayer", 2},
        {4, 0, "ChooseChatLayer", 4},       {1, 4, "ChatLayer", 1},  {0, std::nullopt, "ChatLayer", 0}};
    for (const auto& c : cases) {
        const auto t = chatTarget(c.filter, c.latest);
        EXPECT_EQ(t.screen, c.screen) << c.filter;
        EXPECT_EQ(t.channel, c.channel) << c.filter;
    }
}

TEST(HomeRules, CountdownText) {
    // An end already past shows zeros and no negative time.
    EXPECT_EQ(countdownText(0, 10), "00m00s");
    // 3700 s are 1 h 1 min 40 s; once hours are shown the seconds are left out.
    EXPECT_EQ(countdownText(3'700'000, 0), "01h01m");
    EXPECT_EQ(countdownText(125'900, 0), "02m05s");  // fractions of a second dropped
}

}  // namespace
