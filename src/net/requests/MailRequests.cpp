// The requests of mail: the boxes, a mail's details and reward, removal, sending and shared reports.
#include "src/net/requests/MailRequests.h"

#include "src/net/requests/RequestKit.h"

namespace korvane::ProtoBuilder {

using namespace detail;
using namespace korvane::proto;

// Only an absent box id becomes 1; a given 0 is sent as 0.
void sendC2SGetMailList(std::optional<int> boxid) { sendInt(svr::C2S_MAIL_GET_LIST, boxid.value_or(1)); }
void sendC2SGetMailDetailInfo(std::int64_t mailid) { sendLong(svr::C2S_MAIL_GET_INFO, mailid); }
void sendC2SGetMailReward(std::int64_t mailid) { sendLong(svr::C2S_MAIL_GET_REWARD, mailid); }
void sendC2SRemoveMail(std::int64_t mailid) { sendLong(svr::C2S_MAIL_REMOVE, mailid); }
// The whole list goes out in one message, and an empty list is still sent, with no values in it.
void sendC2SBatchDeleteMails(const std::vector<int>& mailTypes2Remove) {
    sendInts(svr::C2S_MAIL_BATCH_REMOVE, mailTypes2Remove);
}
bool sendC2SSendMail(const std::vector<int>& receiverids, const std::string& title, const std::string& descript) {
    SendMailProto m;
    m.set_title(title);
    m.set_description(descript);
    // Caps the count without touching the caller's list: 8 receivers give kept = 6 and 2 left out,
    // while 3 receivers give kept = 3. An empty list gives 0, and the mail is still handed on.
    const std::size_t kept = std::min(receiverids.size(), kMailReceiversMax);
    m.mutable_receipts()->Add(receiverids.begin(), receiverids.begin() + static_cast<std::ptrdiff_t>(kept));
    const bool cut = kept < receiverids.size();
    if (cut)
        engine::log().warn("mail sent to the first {} of {} receivers; the others were left out", kept,
                           receiverids.size());
    sendBody(svr::C2S_SEND_MAIL, m);
    // Reports the cut and not the delivery: false means that no receiver was left out, and says
    // nothing about whether the mail arrived.
    return cut;
}
void sendC2SShareMailReport(std::int64_t mailid) { sendLong(svr::C2S_SHARE_MAIL_REPORT, mailid); }
void sendC2SGetSharedMailDetailInfo(std::int64_t mailid) { sendLong(svr::C2S_GET_SHARED_MAIL_REPORT, mailid); }
void sendC2SGetGlobalPVPHistoryList() { sendEmpty(svr::C2S_GLOBAL_PVP_GET_LIST); }
void sendC2SGetGlobalPVPMailDetailInfo(std::int64_t mailid) { sendLong(svr::C2S_GLOBAL_PVP_GET_INFO, mailid); }

}  // namespace korvane::ProtoBuilder
