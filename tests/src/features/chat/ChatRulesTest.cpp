// The chat's node-free rules: a bubble's head and titles, the name line's flow, the badges and the send
// decision.
#include <gtest/gtest.h>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/features/chat/ChatRules.h"
#include "src/core/data/GConfig.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace {

namespace R = korvane::ChatRules;
using korvane::TT;

// Calls the ChatRules functions directly with plain values and compares what they return, without
// opening a layer or feeding a message. The head and title cases sit in tables, and SCOPED_TRACE
// adds a row's inputs to the report when it fails. Expected titles are read from TextTable and the
// castleLocation config, so they follow a change of wording there, while image names, scales,
// widths and counts are literals.
class ChatRulesTest : public chattest::ChatTest {};

TEST_F(ChatRulesTest, BubbleHeadsComeFromPhotosElseTheTextIcon) {
    struct Case {
        int channel;
        std::optional<std::int64_t> photos;
        int icon;
        std::string image;
        int decoration;  // 0: none
        float scale;
    };
    // A photo value carries two parts: 305 gives decoration 3 and, from the remaining 5,
    // small_6.png. A remainder of 9 gives small_0.png, and 1005 keeps its image but has no
    // decoration. Without a photo value the icon picks the image, 4 giving small_5.png. Channels 4
    // and 7 show the system icon even with a photo value.
    const Case cases[] = {{0, 305, 4, "small_6.png", 3, 0.7f},       {1, 9, 0, "small_0.png", 0, 1},
                          {2, 102, 0, "small_3.png", 1, 0.5f},       {0, 809, 0, "small_0.png", 8, 0.8f},
                          {0, std::nullopt, 0, "small_1.png", 0, 1}, {2, std::nullopt, 4, "small_5.png", 0, 1},
                          {4, 305, 4, "ChatSysIcon.png", 0, 1},      {7, 305, 4, "ChatSysIcon.png", 0, 1},
                          {0, 1005, 0, "small_6.png", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.photos.value_or(-1));
        const auto h = R::bubbleHead(c.channel, c.photos, c.icon);
        EXPECT_EQ(h.image, c.image);
        // A row with decoration 0 expects none, so its scale is not compared.
        if (c.decoration) {
            EXPECT_EQ(h.decoration, korvane::UtilTools::getSubPhoto(c.decoration));
            EXPECT_FLOAT_EQ(h.decorationScale, c.scale);
        } else {
            EXPECT_FALSE(h.decoration);
        }
    }
    // The first value wins when set; the second is the fallback.
    EXPECT_EQ(R::bubbleVip(std::nullopt, 3), 3);
    EXPECT_EQ(R::bubbleVip(7, 3), 7);
}

TEST_F(ChatRulesTest, TitlesByRankFlagsLegionTitlesAndChannel) {
    // Sets just the flags that are given, since unset differs from zero: in channel 1 an unset
    // flag3 yields no title, while 0 yields Soldier.
    auto msg = [](int channel, std::optional<int> f1, std::optional<int> f2, std::optional<int> f3) {
        korvane::proto::S2CTalkProto t;
        t.set_channeltype(channel);
        if (f1) t.set_flag1(*f1);
        if (f2) t.set_flag2(*f2);
        if (f3) t.set_flag3(*f3);
        return R::bubbleTitles(t);
    };
    struct Case {
        int channel;
        std::optional<int> f1, f2, f3;
        std::vector<std::string> texts;
    };
    const std::string citizen = TT(korvane::txt::social::Citizen).text();
    const auto& rows = korvane::GConfig::getConfig("castleLocation");
    ASSERT_GE(rows.size(), 2u);
    const std::string lord = "[" + rows.byPosition(2)->value("LegionTitle", std::string()) + "]";
    const std::string lordRank = "[" + rows.byPosition(2)->value("LegionTitle100", std::string()) + "]";
    // In channel 0, flag1 yields Recruit at 4, Veteran at 5 and 8, Hero at 9 and no rank title at
    // 10. flag2 picks the castle row: flag3 at 100 switches it to LegionTitle100, while flag3 at 3
    // or the unknown row 999 falls back to Citizen. Channel 4 keeps the rank title alone.
    const Case cases[] = {{0, 4, {}, {}, {TT(korvane::txt::social::Recruit).text(), citizen}},
                          {0, 5, {}, {}, {TT(korvane::txt::social::Veteran).text(), citizen}},
                          {0, 8, {}, {}, {TT(korvane::txt::social::Veteran).text(), citizen}},
                          {0, 9, {}, {}, {TT(korvane::txt::social::Hero).text(), citizen}},
                          {0, 10, {}, {}, {citizen}},
                          {2, {}, 0, {}, {citizen}},
                          {0, {}, 2, {}, {lord}},
                          {2, {}, 2, 100, {lordRank}},
                          {0, {}, 2, 3, {citizen}},
                          {0, {}, 999, {}, {citizen}},
                          {1, {}, {}, {}, {}},
                          {1, {}, {}, 100, {TT(korvane::txt::social::Leader).text()}},
                          {1, {}, {}, 3, {""}},
                          {1, {}, {}, 0, {TT(korvane::txt::social::Soldier).text()}},
                          {4, 9, 2, 100, {TT(korvane::txt::social::Hero).text()}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.f1.value_or(-1) << " " << c.f2.value_or(-1) << " "
                                        << c.f3.value_or(-1));
        std::vector<std::string> texts;
        for (const auto& t : msg(c.channel, c.f1, c.f2, c.f3)) texts.push_back(t.text);
        EXPECT_EQ(texts, c.texts);
    }
    EXPECT_EQ(msg(1, {}, {}, 100).front().colour, korvane::CLR::ORANGE);
}

TEST_F(ChatRulesTest, NameLineFlowsOntoMoreLinesBeyond450) {
    auto one = R::flowLabels({100, 80, 200});
    EXPECT_EQ(R::lineCount(one), 1);
    EXPECT_FLOAT_EQ(one[2].x, 200);  // 100 + 10 + 80 + 10
    // The third label would start at 420 and end at 520, so it moves to the next line, numbered 1
    // because lines count from 0.
    auto two = R::flowLabels({300, 100, 100});
    EXPECT_EQ(R::lineCount(two), 2);
    EXPECT_EQ(two[2].line, 1);
    EXPECT_FLOAT_EQ(two[2].x, 0);
    // An empty title still keeps its gap.
    auto gap = R::flowLabels({50, 0, 40});
    EXPECT_FLOAT_EQ(gap[2].x, 70);
}

TEST_F(ChatRulesTest, BadgesAndTheWindowsCounts) {
    const std::pair<std::int64_t, std::string> texts[] = {{0, ""},    {-3, ""},     {1, "1"},
                                                          {99, "99"}, {100, "99+"}, {150, "99+"}};
    for (const auto& [n, t] : texts) EXPECT_EQ(R::badgeText(n), t) << n;
    const R::Unread u{5, 7, 11, 4};
    // The first three counts add up to 23, and a window leaves out its own share: 23 - 5 = 18, 23
    // - 7 = 16 and 23 - 4 = 19.
    EXPECT_EQ(R::windowBadge(0, u), 18);
    EXPECT_EQ(R::windowBadge(1, u), 16);
    EXPECT_EQ(R::windowBadge(2, u), 19);
    EXPECT_EQ(R::windowBadge(4, u), 0);
}

TEST_F(ChatRulesTest, SendRefusesEmptyLinesAndWorldChatBelowLevel15) {
    using O = R::SendOutcome;
    // Level 30 is high enough for world chat, so the empty text alone causes the refusal.
    EXPECT_EQ(R::sendOutcome(0, "", 30), O::Empty);
    EXPECT_EQ(R::sendOutcome(0, "hi", 14), O::LevelTooLow);
    EXPECT_EQ(R::sendOutcome(0, "hi", 15), O::Send);
    EXPECT_EQ(R::sendOutcome(1, "hi", 1), O::Send);
    // A single space counts as text, and level 1 is enough outside channel 0.
    EXPECT_EQ(R::sendOutcome(2, " ", 1), O::Send);
}

}  // namespace
