#pragma once
// What the legion war building shows of the war reports and of the members' war contributions, without nodes.
#include <cstdint>
#include <string>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::legion_war {

// The mail types of the legion box; delete-all removes exactly these.
const std::vector<int>& reportTypes();
bool isReportType(int type);

// A report row's title: a castle report names its castle (text 9936 for an unknown one); the notices are
// wrapped at 300 px.
std::string reportTitle(const proto::MailBriefProto& brief);
// The row's second line: text 9375, a tab and the local time of the brief ("%m-%d %H:%M").
std::string reportTime(const proto::MailBriefProto& brief);
// The text as a label draws it: the system font has no tab glyph, so a tab shows as four spaces.
std::string tabsAsSpaces(std::string text);
// The envelope of an unread (status 0) or opened report.
const char* envelopeOf(int status);

// One row of the war contribution ranking.
struct RankRow {
    std::int64_t playerId = 0;
    std::string name;
    int level = 0;
    std::int64_t contribution = 0;      // legion contribution
    std::int64_t singleWarContrib = 0;  // this war's contribution
};
// The members with the contribution of their first attender entry (the holder's list first, then each
// attending legion's), highest first; equal war contributions by legion contribution.
std::vector<RankRow> warRanking(const proto::GuildFullInfoProto& legion, const proto::EmpireMainBldgNodeProto* castle);

}  // namespace korvane::legion_war
