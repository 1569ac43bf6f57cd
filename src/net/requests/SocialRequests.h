#pragma once
// The senders of friends, the block list, player searches and rankings.
// Bodies in SocialRequests.cpp; the common send path is src/net/ProtoBuilder.h.
#include <string>

#include "engine/core/Value.h"
#include "src/net/ProtoBuilder.h"

namespace korvane::ProtoBuilder {

void sendC2SAdd2BlockList(int playerid, int level, int playerIcon, const std::string& name);
void sendC2SRemoveFromBlackList(int playerid);
void sendC2SGetRelation();
// The five guarded social requests send only for a player id that is a whole number.
void sendC2SSocialAddConcern(const engine::Value& targetPlayerId);
void sendC2SSocialRemoveConcern(const engine::Value& targetPlayerId);
void sendC2SSocialDenyConcern(const engine::Value& targetPlayerId);
void sendC2SSocialBless(const engine::Value& targetPlayerId);
void sendC2SSocialGetBless(const engine::Value& targetPlayerId);
void sendC2SSocialBlessBatch();
void sendC2SSocialGetBlessBatch();
void sendC2SSearchPlayerByName(const std::string& name, bool isExactMatch);
void sendC2SGetOtherPlayerInfo(int playerid);
void sendC2SGetRankingList(int rankListType, int startPos, int count);
void sendC2SGetBlackList();
void sendC2SSocialOtherPlayerInfo(int playerid);
void sendC2SSocialConcernNote(int playerid);

}  // namespace korvane::ProtoBuilder
