// The requests of friends, the block list, player searches and rankings.
#include "src/net/requests/SocialRequests.h"

#include "src/net/requests/RequestKit.h"

namespace korvane::ProtoBuilder {

using namespace detail;
using namespace korvane::proto;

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
// Does the same check as sendGuardedSocial but writes it out, because a cooldown must follow a
// request that was sent. A refused id returns early and leaves the cooldown as it was.
void sendC2SSocialAddConcern(const engine::Value& targetPlayerId) {
    if (!wholeNumber(targetPlayerId)) {
        engine::log().debug("there is some error about targetPlayerId");
        return;
    }
    // The check above passed on the same value, so the optional holds an id here.
    sendInt(svr::C2S_SOCIAL_ADD_CONCERN, *wholeNumber(targetPlayerId));
    Player& player = Player::instance();
    // The cooldown is stored as an end point on the server's clock, not as a duration: at server
    // time 100 it becomes 101.
    player.serverCoolDownTime.addConcernCoolDown = player.getServerTime() + 1;
}
// The id goes through wholeNumber: 7 and 7.0 are both sent as 7, while 7.5 sends nothing and
// leaves only a debug line.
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
// Carries no ids, so the client does not say here which players are meant.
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
    // The list has no field names, so the order type, start, count is part of the message.
    sendInts(svr::C2S_GET_RANKING_LIST, {rankListType, startPos, count});
}
void sendC2SGetBlackList() { sendEmpty(svr::C2S_GET_BLACKLIST); }
void sendC2SSocialOtherPlayerInfo(int playerid) { sendInt(svr::C2S_SOCIAL_OTHERPLAYERINFO, playerid); }
void sendC2SSocialConcernNote(int playerid) { sendInt(svr::C2S_SOCIAL_CONCERN_NOTE, playerid); }

}  // namespace korvane::ProtoBuilder
