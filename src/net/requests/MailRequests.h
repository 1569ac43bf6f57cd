#pragma once
// The senders of mail: the boxes, a mail's details and reward, removal, sending and shared reports.
// Bodies in MailRequests.cpp; the common send path is src/net/ProtoBuilder.h.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/net/ProtoBuilder.h"

namespace korvane::ProtoBuilder {

inline constexpr std::size_t kMailReceiversMax = 6;
void sendC2SGetMailList(std::optional<int> boxid = std::nullopt);
void sendC2SGetMailDetailInfo(std::int64_t mailid);
void sendC2SGetMailReward(std::int64_t mailid);
void sendC2SRemoveMail(std::int64_t mailid);
void sendC2SBatchDeleteMails(const std::vector<int>& mailTypes2Remove);
// Sends to the first six receivers; returns true (and logs) when it had to leave some out.
bool sendC2SSendMail(const std::vector<int>& receiverids, const std::string& title, const std::string& descript);
void sendC2SShareMailReport(std::int64_t mailid);
void sendC2SGetSharedMailDetailInfo(std::int64_t mailid);
void sendC2SGetGlobalPVPHistoryList();
void sendC2SGetGlobalPVPMailDetailInfo(std::int64_t mailid);

}  // namespace korvane::ProtoBuilder
