// The checks before a legion is founded or joined, and the join conditions a legion's card shows.
#include <gtest/gtest.h>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"
#include "src/features/legion/LegionListRules.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

namespace legion = korvane::legion;
using korvane::TT;

// Checks the pure rules behind founding and joining a legion: each test builds plain input, asks
// for a refusal or a text, and compares the result. A refusal carries a text id and, when the
// player left a legion too recently, the minutes left to wait; no refusal means the request may go
// out. The current time is passed in as this fixed value, which makes the waiting limits exact to
// the millisecond.
constexpr std::int64_t kNow = 1'700'000'000;  // server seconds

class LegionListRulesTest : public viewstest::ViewsTest {};

// A form that passes all checks, as the second creation case proves. The join and creation types
// and the last quit time keep their defaults, so a case changes only what it is about.
legion::CreateForm filled() {
    legion::CreateForm f;
    f.playerLevel = 12;
    f.name = "Iron";
    f.nowSeconds = kNow;
    return f;
}

TEST_F(LegionListRulesTest, CreationChecksGoInOrder) {
    // An empty text means that no refusal is expected. Empty minutes mean a refusal without a
    // waiting time, which differs from a wait of 0 minutes.
    struct Case {
        const char* what;
        legion::CreateForm form;
        std::optional<int> text;
        std::optional<std::int64_t> minutes;
    };
    auto with = [](auto change) {
        auto f = filled();
        change(f);
        return f;
    };
    // Two cases break two rules at once to pin the order: level comes before the waiting time, and
    // name before join type. The wait ends only after more than 600 s, and its minutes round up:
    // 541 s ago leaves 59 s, shown as 1, while 539 s ago leaves 61 s, shown as 2. A quit stamped
    // one second ahead leaves 601 s, hence 11.
    const Case cases[] = {
        {"level 11 with everything filled in",
         with([](auto& f) { f.playerLevel = 11, f.lastQuitMs = kNow * 1000; }),
         9736,
         {}},
        {"level 12, never left a legion", filled(), {}, {}},
        {"empty name", with([](auto& f) { f.name.clear(), f.joinType.reset(); }), 1738, {}},
        {"banned word found", with([](auto& f) { f.nameMarked = true; }), 9849, {}},
        {"no join type", with([](auto& f) { f.joinType.reset(); }), 1739, {}},
        {"no creation type", with([](auto& f) { f.createType.reset(); }), 1740, {}},
        {"left exactly 600 s ago", with([](auto& f) { f.lastQuitMs = (kNow - 600) * 1000; }), 9850, 0},
        {"left 601 s ago", with([](auto& f) { f.lastQuitMs = (kNow - 601) * 1000; }), {}, {}},
        {"59 s to wait", with([](auto& f) { f.lastQuitMs = (kNow - 541) * 1000; }), 9850, 1},
        {"61 s to wait", with([](auto& f) { f.lastQuitMs = (kNow - 539) * 1000; }), 9850, 2},
        {"part of a second to wait", with([](auto& f) { f.lastQuitMs = (kNow - 600) * 1000 + 1; }), 9850, 1},
        {"just left", with([](auto& f) { f.lastQuitMs = (kNow + 1) * 1000; }), 9850, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = legion::createRefusal(c.form);
        // A fatal check, because the lines below dereference both optionals.
        ASSERT_EQ(r.has_value(), c.text.has_value());
        if (!r) continue;
        EXPECT_EQ(r->text, *c.text);
        EXPECT_EQ(r->minutes, c.minutes);
    }
}

TEST_F(LegionListRulesTest, TheWaitingMinutesShowInTheNotice) {
    EXPECT_EQ(legion::refusalText({9850, 0}), korvane::TF(korvane::txt::legion::LeftLegionRecentlyFound, {0}).text());
    EXPECT_NE(legion::refusalText({9850, 3}).find('3'), std::string::npos);
    EXPECT_EQ(legion::refusalText({1739, {}}), TT(korvane::txt::legion::ChooseHowMembersJoin).text());
}

// A zero level or power stands for no condition, as the expected texts below show.
korvane::proto::GuildBriefInfoProto legionAsking(int level, std::int64_t power) {
    korvane::proto::GuildBriefInfoProto l;
    l.set_guildid(7);
    l.set_joinreqlevel(level);
    l.set_joinreqmaxpower(power);
    return l;
}

TEST_F(LegionListRulesTest, JoinConditionsText) {
    const std::string level = korvane::TF(korvane::txt::legion::Level, {10}).text();
    const std::string power = TT(korvane::txt::legion::Power).text() + "1.20M";
    EXPECT_EQ(legion::joinConditionsText(legionAsking(0, 0)), TT(korvane::txt::generals::NoneText).text());
    EXPECT_EQ(legion::joinConditionsText(legionAsking(10, 0)), level);
    EXPECT_EQ(legion::joinConditionsText(legionAsking(0, 1'200'000)), power);
    EXPECT_EQ(legion::joinConditionsText(legionAsking(10, 1'200'000)), level + "," + power);
}

TEST_F(LegionListRulesTest, JoinChecksGoInOrder) {
    struct Case {
        const char* what;
        int level;
        std::int64_t power, lastQuitMs;
        int askLevel;
        std::int64_t askPower;
        std::optional<int> text;
        std::optional<std::int64_t> minutes;
    };
    // The power pair sits around 4294967296, which is 2 to the 32nd: cut to 32 bits it would
    // become 0 and let anyone in. Quitting has the same 600 s limit as in founding, but its
    // refusal has a text id of its own.
    const Case cases[] = {
        {"exactly the level and power asked", 20, 5000, 0, 20, 5000, {}, {}},
        {"one level short", 19, 9000, 0, 20, 5000, 1786, {}},
        {"power short", 20, 4999, 0, 20, 5000, 1787, {}},
        {"a power condition beyond 32 bits", 30, 4'294'967'295, 0, 0, 4'294'967'296, 1787, {}},
        {"a power beyond 32 bits meets it", 30, 4'294'967'296, 0, 0, 4'294'967'296, {}, {}},
        {"left exactly 600 s ago", 20, 5000, (kNow - 600) * 1000, 0, 0, 9978, 0},
        {"left 601 s ago", 20, 5000, (kNow - 601) * 1000, 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The current time goes in as seconds and the last quit as milliseconds, hence the factor
        // of 1000 in the cases.
        const auto r = legion::joinRefusal({c.level, c.power, kNow, c.lastQuitMs},
                                           legionAsking(c.askLevel, c.askPower));
        ASSERT_EQ(r.has_value(), c.text.has_value());
        if (!r) continue;
        EXPECT_EQ(r->text, *c.text);
        EXPECT_EQ(r->minutes, c.minutes);
    }
}

}  // namespace
