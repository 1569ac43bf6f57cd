// The requests of legion and legion wars.
#include "src/net/requests/LegionRequests.h"

#include "src/net/requests/RequestKit.h"

namespace korvane::ProtoBuilder {

using namespace detail;
using namespace korvane::proto;

// The name is text, so this request fills a message of its own instead of using a list of ints.
void sendC2SCreateGuild(const std::string& name, int joinType, int createType) {
    CreateGuildProto m;
    m.set_name(name);
    m.set_jointype(joinType);
    m.set_createtype(createType);
    sendBody(svr::C2S_CREATE_GUILD, m);
}
void sendC2SJoinGuild(int guildid) { sendInt(svr::C2S_JOIN_GUILD, guildid); }
// The argument is ignored: 0 is sent whatever guild id the caller passes, so this cannot be used
// to pick a guild.
void sendC2SQuitGuild(int) { sendInt(svr::C2S_QUIT_GUILD, 0); }
// A fixed 0 leads the list, followed by the range wanted: start 20 and count 10 give {0, 20, 10}.
void sendC2SGetGuildRankingListByPower(int startPos, int count) {
    sendInts(svr::C2S_GET_GUILD_RANKING_LIST, {0, startPos, count});
}
void sendC2SGetGuildBriefInfo(int guildId) { sendInt(svr::C2S_GET_GUILD_BRIEF_INFO, guildId); }
// An empty list is not held back here, unlike in sendC2SNormalBatchActivityItems.
void sendC2SSeekGuildName(const std::vector<int>& guildids) { sendInts(svr::C2S_SEEK_GUILD_NAME, guildids); }
// Also sent by onEnterGameRet each time a player record arrives. The 0 is a filler, as no guild is
// named.
void sendC2SGetSelfGuildFullInfo() { sendInt(svr::C2S_GET_SELF_GUILD_FULL_INFO, 0); }
void sendC2SGetGuildMilitaryInfo() { sendInt(svr::C2S_GUILD_GET_MILITARY_INFO, 0); }
void sendC2SGetGuildCivilianInfo() { sendInt(svr::C2S_GUILD_GET_CIVILIAN_INFO, 0); }
void sendC2SGuildUpgradeBuilding(int bldgType) { sendInt(svr::C2S_GUILD_UPGRADE_BLDG, bldgType); }
void sendC2SMakeGuildContrib(int targetType, int materialType) {
    sendInts(svr::C2S_GUILD_MAKE_CONTRIB, {targetType, materialType});
}
void sendC2SClaimGuildWelfareReward() { sendEmpty(svr::C2S_CLAIM_GUILD_WELFARE); }
void sendC2SGetGuildItems() { sendInt(svr::C2S_GUILD_GET_GUILD_ITEMS, 0); }
// The leading 1 is fixed: three of item 7 for player 40 give {1, 40, 7, 3}.
void sendC2SGuildLeaderTransferItem(int targetPlayerId, int itemid, int itemcount) {
    sendInts(svr::C2S_GUILD_LEADER_TRANSFER_STUFF, {1, targetPlayerId, itemid, itemcount});
}
// denyOrAccept is passed on unchanged, so the caller must already hold the number the server
// expects.
void sendC2SProcessGuildJoinRequest(int targetPlayerId, int denyOrAccept) {
    sendInts(svr::C2S_GUILD_PROCESS_JOIN_REQUEST, {targetPlayerId, denyOrAccept});
}
// All three settings travel together, so a caller that wants to change one has to supply the other
// two as well.
void sendC2SModifyGuildJoinType(int joinType, int joinReqLevel, int joinReqMaxPower) {
    sendInts(svr::C2S_GUILD_MODIFY_JOIN_TYPE, {joinType, joinReqLevel, joinReqMaxPower});
}
void sendC2SUpdateGuildAnnounce(const std::string& s) { sendString(svr::C2S_UPDATE_GUILD_ANNOUNCE, s); }
void sendC2SRemoveGuildMember(int targetPlayerId) { sendInt(svr::C2S_GUILD_REMOVE_MEMBER, targetPlayerId); }
// Raising and lowering share one message id; the leading 0 raises and the 1 in
// sendC2SDecreaseGuildRank lowers.
void sendC2SIncreaseGuildRank(int targetId) { sendInts(svr::C2S_GUILD_RANK_OPERATION, {0, targetId}); }
void sendC2SDecreaseGuildRank(int targetId) { sendInts(svr::C2S_GUILD_RANK_OPERATION, {1, targetId}); }
// Handing over the leadership has its own message id and is not a rank operation. It is also
// distinct from sendC2SGuildLeaderTransferItem, which moves items.
void sendC2SGuildLeaderTransfer(int targetId) { sendInt(svr::C2S_GUILD_LEADER_TRANSATION, targetId); }
void sendC2SQuestBecomeLeader() { sendEmpty(svr::C2S_QUEST_GUILD_BECOME_LEADER); }
// This and the three requests after it send no body, so they cannot narrow down what is asked for.
void sendC2SGetEmpireOccupiedInfo() { sendEmpty(svr::C2S_GET_EMPIRE_OCCUPIED_INFO); }
void sendC2SGetEmpireTroopsOnMap() { sendEmpty(svr::C2S_GET_EMPIRE_TROOPS_ON_MAP); }
void sendC2SGetGuildComingAttackTroops() { sendEmpty(svr::C2S_GET_GUILD_COMING_ATTACK_TROOPS); }
void sendC2SGetAllGuildContribRecords() { sendEmpty(svr::C2S_GET_ALL_GUILD_CONTRIB_RECORDS); }

}  // namespace korvane::ProtoBuilder
