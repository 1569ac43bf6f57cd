// The requests of equipment, tank parts, generals and commander.
#include "src/net/requests/EquipmentRequests.h"

#include "src/net/requests/RequestKit.h"

namespace korvane::ProtoBuilder {

using namespace detail;
using namespace korvane::proto;

void sendC2SDressEquip(int equipInstId, int positionId) { sendInts(svr::C2S_DRESS_EQUIP, {equipInstId, positionId}); }
void sendC2SUndressEquip(int equipInstId) { sendInt(svr::C2S_UNDRESS_EQUIP, equipInstId); }
void sendC2SAutoDressEquip4Position(int positionId) { sendInt(svr::C2S_AUTO_DRESS_EQUIP_4_TROOP, positionId); }
// The first id is the piece to be strengthened and the list holds the pieces used up for it.
void sendC2SStrengthenEquip(int equipInstId, const std::vector<int>& foodEquipInstIds) {
    sendEquipFoods(svr::C2S_EQUIP_STRENGTHEN, equipInstId, foodEquipInstIds);
}
// Selling borrows the body used for strengthening: 0 stands where the strengthened piece would be,
// and the pieces to sell fill the food list.
void sendC2SSellEquip(const std::vector<int>& equipInstIds) { sendEquipFoods(svr::C2S_SELL_EQUIP, 0, equipInstIds); }
void sendC2SDrawEquip(int boxQuality, int count) { sendInts(svr::C2S_DRAW_EQUIP, {boxQuality, count}); }
void sendC2SBuyEquipMaxCount() { sendEmpty(svr::C2S_BUY_EQUIP_MAX_COUNT); }
// Sent as a list of one value, unlike the neighbouring senders that pass a lone id through
// sendInt.
void sendC2SCombineEquipment(int itemid) { sendInts(svr::C2S_COMBINE_EQUIPMENT, {itemid}); }
void sendC2SDressSparePart(int instId) { sendInt(svr::C2S_SPAREPART_DRESS, instId); }
void sendC2SUnDressSparePart(int instId) { sendInt(svr::C2S_SPAREPART_UNDRESS, instId); }
void sendC2SStrengthenSparePart(int instId, int rememberMetalCount) {
    sendInts(svr::C2S_SPAREPART_STRENGTHEN, {instId, rememberMetalCount});
}
void sendC2SIncreaseStarSparePart(int instId, int guaranteePlanCount) {
    sendInts(svr::C2S_SPAREPART_INCREASE_STAR, {instId, guaranteePlanCount});
}
void sendC2STransformSparePart(int instId) { sendInt(svr::C2S_SPAREPART_TRANSFORM, instId); }
void sendC2SDecomposeSparePart(int instId) { sendInt(svr::C2S_SPAREPART_DECOMPOSE_PART, instId); }
void sendC2SDecomposeSpareShard(int shardItemId, int count2Decompose) {
    sendInts(svr::C2S_SPAREPART_DECOMPOSE_SHARD, {shardItemId, count2Decompose});
}
// The body holds only ints, so the choice is written as 1 or 0: shard 30 with universal shards
// gives {30, 1}.
void sendC2SCombineSparePart(int shardItemId, bool useUniversalShard) {
    sendInts(svr::C2S_SPAREPART_COMBINE, {shardItemId, useUniversalShard ? 1 : 0});
}
void sendC2SDrawGeneralCard(int drawType, int count) { sendInts(svr::C2S_DRAW_GENERAL_CARD, {drawType, count}); }
// Shares its message id with the batch form below. The leading 0 marks a single card, named by its
// instance id.
void sendC2SDecomposeGeneralCard(int instId) { sendInts(svr::C2S_DECOMPOSE_GENERAL_CARD, {0, instId}); }
// The meaning of the second value depends on batchType. A batchType of 0 must not be passed: {0,
// 5} is exactly what sendC2SDecomposeGeneralCard(5) sends.
void sendC2SBatchDecomposeGeneralCard(int batchType, int qualityOrStaticId) {
    sendInts(svr::C2S_DECOMPOSE_GENERAL_CARD, {batchType, qualityOrStaticId});
}
void sendC2SStrengthenGeneralCard(int instId) { sendInts(svr::C2S_STRENGTHEN_GENERAL_CARD, {instId}); }
// The ids are the whole list, with no count or type before them, and an empty list is sent as it
// is.
void sendC2SComposeGeneralCard(const std::vector<int>& generalCardInstIds) {
    sendInts(svr::C2S_COMBINE_GENERAL_CARD, generalCardInstIds);
}
// usingGold is an int and goes out unchanged, not reduced to 1 or 0 as the flag in
// sendC2SCombineSparePart is.
void sendC2SUpgradePlayerSkill(int skillid, int usingGold) {
    sendInts(svr::C2S_PLAYERSKILL_UPGRADE, {skillid, usingGold});
}
// There is nothing to choose, yet the message carries an int, so a fixed 0 fills it.
// sendC2SRecoverProsperity, by contrast, sends no body.
void sendC2SUpgradeMilitaryRank() { sendInt(svr::C2S_UPGRADE_MILITARY_RANK, 0); }
void sendC2SUpgradeLeadershipLevel() { sendInt(svr::C2S_UPGRADE_LEADERSHIP_LEVEL, 0); }
void sendC2SIncreaseRankExp(int incrType) { sendInt(svr::C2S_INCREASE_RANK_EXP, incrType); }
void sendC2SRecoverProsperity() { sendEmpty(svr::C2S_RECOVER_PROSPERITY); }
void sendC2SChangePhoto(int photo, int subphoto) { sendInts(svr::C2S_CHANGE_PHOTO, {photo, subphoto}); }
void sendC2SChangeName(const std::string& name) { sendString(svr::C2S_CHANGE_NAME, name); }

}  // namespace korvane::ProtoBuilder
