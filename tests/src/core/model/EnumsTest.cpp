/*
 * Compares constants and lookup tables with literal values, so that renumbering an enumerator or
 * moving a table entry makes a test fail. The tests need no fixture and share no state. Unknown
 * ids and names are checked as well: they give false or an empty optional.
 */
#include <gtest/gtest.h>

#include "src/core/model/Enums.h"
#include "src/core/model/GuideTables.h"
#include "src/core/model/KorvaneConstants.h"

using namespace korvane;

TEST(Enums, ValuesKeepTheirGaps) {
    // 6 and 7 are gaps between the boxes, so a range check alone would not do.
    EXPECT_FALSE(mdl::MailBoxId::isBox(6));
    EXPECT_FALSE(mdl::MailBoxId::isBox(7));
    EXPECT_TRUE(mdl::MailBoxId::isBox(mdl::MailBoxId::CrossWar));
    EXPECT_EQ(mdl::TroopStatus::Removed, 1000);
    EXPECT_EQ(mdl::BuffType::CollectRateUp, 1001);
    EXPECT_EQ(mdl::BuffType::ChineseNewYearBase, 110);
    EXPECT_EQ(mdl::TalkChannelType::SYSTEMCHANNEL, 4);
    // The resource and the building that yields it share one number here.
    EXPECT_EQ(mdl::ResourceType::Diamond, mdl::BuildingType::DiamondFactory);
    EXPECT_EQ(mdl::TimeFormat, "%Y-%m-%d %H:%M:%S");
    EXPECT_DOUBLE_EQ(mdl::PowerBaseParams::Type4Factor, 6.7);
    EXPECT_EQ(KVC::worldTalkLevel, 15);
    EXPECT_EQ(KVC::benefitSlotNull, 999);
}

TEST(Enums, MailTypesBelongToTheirBoxes) {
    EXPECT_EQ(mdl::MailType::boxOf(1), mdl::MailBoxId::Normal);
    EXPECT_EQ(mdl::MailType::boxOf(12), mdl::MailBoxId::Normal);
    EXPECT_EQ(mdl::MailType::boxOf(19), mdl::MailBoxId::System);
    EXPECT_EQ(mdl::MailType::boxOf(5), mdl::MailBoxId::Report);
    EXPECT_EQ(mdl::MailType::boxOf(27), mdl::MailBoxId::Report);
    EXPECT_EQ(mdl::MailType::boxOf(11), mdl::MailBoxId::PvpReport);
    EXPECT_EQ(mdl::MailType::boxOf(18), mdl::MailBoxId::Guild);
    EXPECT_EQ(mdl::MailType::boxOf(26), mdl::MailBoxId::CrossWar);
    // 0 and 28 lie just outside the types tested above and belong to no box.
    EXPECT_FALSE(mdl::MailType::boxOf(0).has_value());
    EXPECT_FALSE(mdl::MailType::boxOf(28).has_value());
}

TEST(GuideTables, NamesAndSubGuideTypes) {
    EXPECT_TRUE(GuideName::contains("Novice"));
    // Names are matched by their exact text, this spelling included.
    EXPECT_TRUE(GuideName::contains("LegoinInstanceLayer"));
    EXPECT_FALSE(GuideName::contains("HomeScene"));
    EXPECT_EQ(GuideName::subGuideType("CommandLayer"), GuideType::GUIDE_SUBGUIDE_COMMANDLAYER);
    EXPECT_EQ(GuideName::subGuideType("LegoinInstanceLayer"), GuideType::GUIDE_SUBGUIDE_LEGIONINSTANCELAYER);
    EXPECT_EQ(GuideName::subGuideType("World"), 18);
    EXPECT_EQ(GuideName::subGuideType("OutSide"), 19);
    // The name gets an empty optional, not a default type.
    EXPECT_FALSE(GuideName::subGuideType("Chapter").has_value());
    EXPECT_EQ(GuideType::GUIDE_SUBGUIDE_MAX, 20);
}
