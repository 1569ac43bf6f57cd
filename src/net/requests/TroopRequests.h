/*
 * Declares the calls that send troops, read the map, keep favourites, and enter campaign and
 * ladder battles. Most of them turn their arguments into one number, one list of numbers or an
 * empty body. Those that take a Troop and a TroopGeneral put their own numbers first and the troop
 * block after them. The functions return nothing, so a caller learns no outcome from the call
 * itself.
 */
#pragma once
// The senders of troops, world map, campaign and arena.
// Bodies in TroopRequests.cpp; the common send path is src/net/ProtoBuilder.h.
#include <cstdint>
#include <optional>

#include "src/net/ProtoBuilder.h"

namespace korvane::ProtoBuilder {

void sendC2SGetMapAreaInfo(int x, int y);
void sendC2SGetMapAreaInfoWithoutWrapper(int x, int y);
void sendC2SGetNodeDetailedInfo(int x, int y);
void sendC2SGetMapNearByNodes(int centerx, int centery);
void sendC2SGetMapNodeSpyReport(int x, int y);
// Leaving out benefitSlot still builds the troop block in its form with a benefit slot, only with
// no slot chosen.
void sendC2SSendTroopToNode(int x, int y, const Troop& troop, const TroopGeneral& general,
                            std::optional<int> benefitSlot = std::nullopt);
void sendC2SSpeedUpTroop(std::int64_t troopid);
void sendC2SReturnTroopNow(std::int64_t troopid);
void sendC2SGetTroopLine(std::int64_t uniqid);
// Has no benefitSlot parameter because its troop block is built without one, as in
// sendC2SEnterInstance.
void sendC2SSetStaticTroopTemplate(int staticTroopType, const Troop& troop, const TroopGeneral& general);
void sendC2SRepairTank(int tankid, bool usegold);
void sendC2SMovePlayerBase(int newx, int newy);
void sendC2SFreeMoveBase();
void sendC2SGetComingAttackTroops();
void sendC2SGetFavoriteList();
void sendC2SAddOrUpdateFavorite(int x, int y, int tag);
void sendC2SRemoveFromFavorite(int x, int y);
void sendC2SEnterInstance(int instanceid, bool skipViewBattle, const Troop& troop, const TroopGeneral& general);
void sendC2SClaimChapterStarReward(int chapterid, int starType);
void sendC2SChapterBuyEnterTime(int chapterId);
void sendC2SGetLadderPvPOpponent();
void sendC2SStartLadderPVPBattle(int targetPlayerId, int targetPlayerPvPRank);
void sendC2SBuyPVPToken(int numToBuy);
void sendC2SGetPvPLadderSelfInfo();
void sendC2SClaimDailyPvPLadderPoint();
void sendC2SGetBaseDefenseTroop();

}  // namespace korvane::ProtoBuilder
