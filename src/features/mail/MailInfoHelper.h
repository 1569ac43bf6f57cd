#pragma once
// What several mail screens share: the display record of a map battle report, the recent mail contacts of
// the account (kept per game server in a value-map file of the writable folder), and the small lookups of
// mine names, mail times and rewards.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"

namespace korvane::InfoHelper {

// The mine name of a map node type 0 to 5; absent for any other type.
std::optional<std::string> mineName(std::int64_t nodeType);
// Milliseconds since the epoch in the device's local time, "%Y-%m-%d %H:%M:%S".
std::string mailTime(std::int64_t ms);
// Experience, silver, gold or energy above 0, or at least one item entry.
bool rewardHasContent(const proto::RewardProto& reward);

// One map battle report as the report view shows it; fields the report's type gives nothing for are absent.
struct MailInfo {
    std::optional<std::string> target, targetEx1;
    std::optional<bool> targetEx2;
    std::optional<std::string> location;
    std::string time;
    int result = 0;
    std::optional<std::string> resultDesc;
    Rgb resultColor = CLR::WHITE;
    std::optional<std::string> honorEx1;
    std::optional<Rgb> honorColor;
    int honorChange = 0;
    std::string defenderTroops, attackerName, defenderName;
    std::int64_t attackerLv = 0, defenderLv = 0;
    std::int64_t attackerBoom = 0, attackerBoomTotal = 0, attackerProsperityChange = 0;
    std::int64_t defenderBoom = 0, defenderBoomTotal = 0, defenderProsperityChange = 0;
    std::optional<proto::RewardProto> reward;  // a copy: the mail's own, else the report's
};

// With a detail given that one is read; without, the store's (which asks the server when it has only the
// brief). Nothing without a detail.
std::optional<MailInfo> getMailInfo(std::int64_t mailId, const proto::MailProto* detail = nullptr);
inline std::optional<MailInfo> getMailInfoForMaildata(const proto::MailProto& mail) {
    return getMailInfo(mail.mailid(), &mail);
}

struct Contact {
    std::string name, icon;
    bool operator==(const Contact&) const = default;
};
// The current server's recent contacts, in the file's order; empty without a file or an entry.
std::vector<Contact> getHistoryContacts();
// Adds or replaces each contact under the current server and writes the whole file again.
void addNewHistoryContacts(const std::vector<Contact>& contacts);

}  // namespace korvane::InfoHelper
