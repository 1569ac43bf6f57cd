/*
 * Declares the calls by which the rest of the client asks the server about a legion: creating,
 * joining and leaving it, its information and rankings, its buildings and contributions, and the
 * handling of its members. Arguments are plain numbers, strings or a list of ids. The functions
 * return nothing, so a caller learns no outcome from the call itself.
 */
#pragma once
// The senders of legion and legion wars.
// Bodies in LegionRequests.cpp; the common send path is src/net/ProtoBuilder.h.
#include <string>
#include <vector>

#include "src/net/ProtoBuilder.h"

namespace korvane::ProtoBuilder {

void sendC2SCreateGuild(const std::string& name, int joinType, int createType);
void sendC2SJoinGuild(int guildid);
void sendC2SQuitGuild(int guildid);
void sendC2SGetGuildRankingListByPower(int startPos, int count);
void sendC2SGetGuildBriefInfo(int guildId);
// Takes a list, so one call can ask about several legions.
void sendC2SSeekGuildName(const std::vector<int>& guildids);
void sendC2SGetSelfGuildFullInfo();
void sendC2SGetGuildMilitaryInfo();
void sendC2SGetGuildCivilianInfo();
void sendC2SGuildUpgradeBuilding(int bldgType);
void sendC2SMakeGuildContrib(int targetType, int materialType);
void sendC2SClaimGuildWelfareReward();
void sendC2SGetGuildItems();
void sendC2SGuildLeaderTransferItem(int targetPlayerId, int itemid, int itemcount);
void sendC2SProcessGuildJoinRequest(int targetPlayerId, int denyOrAccept);
void sendC2SModifyGuildJoinType(int joinType, int joinReqLevel, int joinReqMaxPower);
void sendC2SUpdateGuildAnnounce(const std::string& s);
void sendC2SRemoveGuildMember(int targetPlayerId);
// Like its counterpart below, it names only the target and no rank, so the caller cannot choose a
// rank here.
void sendC2SIncreaseGuildRank(int targetId);
void sendC2SDecreaseGuildRank(int targetId);
void sendC2SGuildLeaderTransfer(int targetId);
void sendC2SQuestBecomeLeader();
void sendC2SGetEmpireOccupiedInfo();
void sendC2SGetEmpireTroopsOnMap();
void sendC2SGetGuildComingAttackTroops();
void sendC2SGetAllGuildContribRecords();

}  // namespace korvane::ProtoBuilder
