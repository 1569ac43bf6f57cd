// The requests of troops, world map, campaign and arena.
#include "src/net/requests/TroopRequests.h"

#include "src/net/requests/RequestKit.h"

namespace korvane::ProtoBuilder {

using namespace detail;
using namespace korvane::proto;

// Position requests send a bare list of two numbers, so x must stay before y.
void sendC2SGetMapAreaInfo(int x, int y) { sendInts(svr::C2S_MAP_GET_AREA_INFO, {x, y}); }
// Carries the same message id and the same two values as sendC2SGetMapAreaInfo, but serialises the
// body itself and goes through sendWithoutWrapper instead of sendBody.
void sendC2SGetMapAreaInfoWithoutWrapper(int x, int y) {
    IntValuesProto m;
    m.add_values(x);
    m.add_values(y);
    sendWithoutWrapper(svr::C2S_MAP_GET_AREA_INFO, m.SerializeAsString());  // no mask: the map scrolls freely
}
void sendC2SGetNodeDetailedInfo(int x, int y) { sendInts(svr::C2S_MAP_GET_NODE_FULL_INFO, {x, y}); }
void sendC2SGetMapNearByNodes(int centerx, int centery) { sendInts(svr::C2S_MAP_GET_NEARBY_NODES, {centerx, centery}); }
void sendC2SGetMapNodeSpyReport(int x, int y) { sendInts(svr::C2S_MAP_SPY_NODE, {x, y}); }
void sendC2SSendTroopToNode(int x, int y, const Troop& troop, const TroopGeneral& general,
                            std::optional<int> benefitSlot) {
    // The target position leads the list and sendTroop appends the troop block after it. The true
    // asks for a benefit slot in that block even when the caller gave none; the optional then
    // passes on that it is absent.
    sendTroop(svr::C2S_MAP_SEND_TROOP_2_NODE, {x, y}, troop, general, true, benefitSlot);
}
void sendC2SSpeedUpTroop(std::int64_t troopid) { sendLong(svr::C2S_MAP_SPEEDUP_TROOP_MOVE, troopid); }
void sendC2SReturnTroopNow(std::int64_t troopid) { sendLong(svr::C2S_MAP_RETURN_TROOP_NOW, troopid); }
void sendC2SGetTroopLine(std::int64_t uniqid) { sendLong(svr::C2S_GET_TROOP_LINE, uniqid); }
void sendC2SSetStaticTroopTemplate(int staticTroopType, const Troop& troop, const TroopGeneral& general) {
    // A template starts with its type instead of a position and asks for no benefit slot, so its
    // block is built differently from that of a troop sent to a node.
    sendTroop(svr::C2S_SET_STATIC_TROOP, {staticTroopType}, troop, general, false, std::nullopt);
}
// The flag travels as a number in the same list: tank 12 repaired with gold gives {12, 1}, without
// gold {12, 0}.
void sendC2SRepairTank(int tankid, bool usegold) { sendInts(svr::C2S_REPAIR_TANK, {tankid, usegold ? 1 : 0}); }
void sendC2SMovePlayerBase(int newx, int newy) { sendInts(svr::C2S_MOVE_BASE_TO, {newx, newy}); }
void sendC2SFreeMoveBase() { sendEmpty(svr::C2S_USE_MOVE_BASE_TOKEN); }
void sendC2SGetComingAttackTroops() { sendEmpty(svr::C2S_GET_COMING_ATTACK_TROOPS); }
// Sends a body holding the number 0, unlike the requests that use sendEmpty; the ladder requests
// without arguments below do the same.
void sendC2SGetFavoriteList() { sendInt(svr::C2S_GET_FAVORITES, 0); }
void sendC2SAddOrUpdateFavorite(int x, int y, int tag) { sendInts(svr::C2S_ADD_2_FAVORITE, {x, y, tag}); }
// A favourite is removed by its position alone, so the tag is not needed.
void sendC2SRemoveFromFavorite(int x, int y) { sendInts(svr::C2S_REMOVE_FROM_FAVORITE, {x, y}); }
void sendC2SEnterInstance(int instanceid, bool skipViewBattle, const Troop& troop, const TroopGeneral& general) {
    // The skip flag stands between the instance id and the troop block: instance 5 with skipping
    // starts the list with {5, 1}.
    sendTroop(svr::C2S_ENTER_INSTANCE, {instanceid, skipViewBattle ? 1 : 0}, troop, general, false, std::nullopt);
}
void sendC2SClaimChapterStarReward(int chapterid, int starType) {
    sendInts(svr::C2S_CHAPTER_CLAIM_STAR_REWARD, {chapterid, starType});
}
// The single id is sent as a list of one, a different message type from the one sendInt builds.
void sendC2SChapterBuyEnterTime(int chapterId) { sendInts(svr::C2S_CHAPTER_BUY_ENTER_TIME, {chapterId}); }
void sendC2SGetLadderPvPOpponent() { sendInt(svr::C2S_GET_LADDER_PVP_OPPONENT, 0); }
void sendC2SStartLadderPVPBattle(int targetPlayerId, int targetPlayerPvPRank) {
    sendInts(svr::C2S_START_LADDER_PVP_BATTLE, {targetPlayerId, targetPlayerPvPRank});
}
void sendC2SBuyPVPToken(int numToBuy) { sendInt(svr::C2S_BUY_TOKEN, numToBuy); }
void sendC2SGetPvPLadderSelfInfo() { sendInt(svr::C2S_GET_PVP_LADDER_SELFINFO, 0); }
void sendC2SClaimDailyPvPLadderPoint() { sendInt(svr::C2S_CLAIM_DAILY_PVP_LADDER_POINT, 0); }
void sendC2SGetBaseDefenseTroop() { sendEmpty(svr::C2S_GET_BASE_DEFENSE_TROOP); }

}  // namespace korvane::ProtoBuilder
