// The requests of mail, chat, friends and rankings.
#include "src/net/requests/RequestKit.h"

namespace korvane::ProtoBuilder {

using namespace detail;
using namespace korvane::proto;

void sendC2SGetMailList(std::optional<int> boxid) { sendInt(svr::C2S_MAIL_GET_LIST, boxid.value_or(1)); }
void sendC2SGetMailDetailInfo(std::int64_t mailid) { sendLong(svr::C2S_MAIL_GET_INFO, mailid); }
void sendC2SGetMailReward(std::int64_t mailid) { sendLong(svr::C2S_MAIL_GET_REWARD, mailid); }
void sendC2SRemoveMail(std::int64_t mailid) { sendLong(svr::C2S_MAIL_REMOVE, mailid); }
void sendC2SBatchDeleteMails(const std::vector<int>& mailTypes2Remove) {
    sendInts(svr::C2S_MAIL_BATCH_REMOVE, mailTypes2Remove);
}
bool sendC2SSendMail(const std::vector<int>& receiverids, const std::string& title, const std::string& descript) {
    SendMailProto m;
    m.set_title(title);
    m.set_description(descript);
    const std::size_t kept = std::min(receiverids.size(), kMailReceiversMax);
    m.mutable_receipts()->Add(receiverids.begin(), receiverids.begin() + static_cast<std::ptrdiff_t>(kept));
    const bool cut = kept < receiverids.size();
    if (cut)
        engine::log().warn("mail sent to the first {} of {} receivers; the others were left out", kept,
                           receiverids.size());
    sendBody(svr::C2S_SEND_MAIL, m);
    return cut;
}
void sendC2SShareMailReport(std::int64_t mailid) { sendLong(svr::C2S_SHARE_MAIL_REPORT, mailid); }
void sendC2SGetSharedMailDetailInfo(std::int64_t mailid) { sendLong(svr::C2S_GET_SHARED_MAIL_REPORT, mailid); }
void sendC2SGetGlobalPVPHistoryList() { sendEmpty(svr::C2S_GLOBAL_PVP_GET_LIST); }
void sendC2SGetGlobalPVPMailDetailInfo(std::int64_t mailid) { sendLong(svr::C2S_GLOBAL_PVP_GET_INFO, mailid); }
void sendC2STalk(int channelType, const std::string& chatMsg, int targetPlayerId) {
    C2STalkProto m;
    m.set_channeltype(channelType);
    m.set_msg(chatMsg);
    m.set_playerid(targetPlayerId);
    sendBody(svr::C2S_TALK, m);
}
void sendC2SAdd2BlockList(int playerid, int level, int playerIcon, const std::string& name) {
    BlockedPlayerProto m;
    m.set_playerid(playerid);
    m.set_level(level);
    m.set_playericon(playerIcon);
    m.set_name(name);
    sendBody(svr::C2S_ADD_2_BLACKLIST, m);
}
void sendC2SRemoveFromBlackList(int playerid) { sendInt(svr::C2S_REMOVE_FROM_BLACKLIST, playerid); }
void sendC2SGetRelation() { sendEmpty(svr::C2S_GET_RELATION_INFO); }
void sendC2SSocialAddConcern(const engine::Value& targetPlayerId) {
    if (!wholeNumber(targetPlayerId)) {
        engine::log().debug("there is some error about targetPlayerId");
        return;
    }
    sendInt(svr::C2S_SOCIAL_ADD_CONCERN, *wholeNumber(targetPlayerId));
    Player& player = Player::instance();
    player.serverCoolDownTime.addConcernCoolDown = player.getServerTime() + 1;
}
void sendC2SSocialRemoveConcern(const engine::Value& targetPlayerId) {
    sendGuardedSocial(svr::C2S_SOCIAL_REMOVE_CONCERN, targetPlayerId, "there is some error about targetPlayerId");
}
void sendC2SSocialDenyConcern(const engine::Value& targetPlayerId) {
    sendGuardedSocial(svr::C2S_SOCIAL_DENY_CONCERN, targetPlayerId, "there is some error about targetPlayerId");
}
void sendC2SSocialBless(const engine::Value& targetPlayerId) {
    sendGuardedSocial(svr::C2S_SOCIAL_BLESS, targetPlayerId, "param error");
}
void sendC2SSocialGetBless(const engine::Value& targetPlayerId) {
    sendGuardedSocial(svr::C2S_SOCIAL_GET_BLESS, targetPlayerId, "param error");
}
void sendC2SSocialBlessBatch() { sendEmpty(svr::C2S_SOCIAL_BLESS_BATCH); }
void sendC2SSocialGetBlessBatch() { sendEmpty(svr::C2S_SOCIAL_GET_BLESS_BATCH); }
void sendC2SSearchPlayerByName(const std::string& name, bool isExactMatch) {
    SearchPlayerByNameProto m;
    m.set_name(name);
    m.set_isexactmatch(isExactMatch);
    sendBody(svr::C2S_SEARCH_PLAYER_BY_NAME, m);
}
void sendC2SGetOtherPlayerInfo(int playerid) { sendInt(svr::C2S_LOOKAT_OTHERPLAYERINFO, playerid); }
void sendC2SGetRankingList(int rankListType, int startPos, int count) {
    sendInts(svr::C2S_GET_RANKING_LIST, {rankListType, startPos, count});
}
void sendC2SGetBlackList() { sendEmpty(svr::C2S_GET_BLACKLIST); }
void sendC2SSocialOtherPlayerInfo(int playerid) { sendInt(svr::C2S_SOCIAL_OTHERPLAYERINFO, playerid); }
void sendC2SSocialConcernNote(int playerid) { sendInt(svr::C2S_SOCIAL_CONCERN_NOTE, playerid); }

}  // namespace korvane::ProtoBuilder
