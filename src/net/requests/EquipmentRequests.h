/*
 * Lets the rest of the client ask the server for changes to worn equipment, spare parts, general
 * cards and the commander. Each call returns nothing, so the outcome cannot be learned from the
 * call itself. Most arguments are plain ints, so the compiler will not notice two that are
 * swapped.
 */
#pragma once
// The senders of equipment, tank parts, generals and commander.
// Bodies in EquipmentRequests.cpp; the common send path is src/net/ProtoBuilder.h.
#include <string>
#include <vector>

#include "src/net/ProtoBuilder.h"

namespace korvane::ProtoBuilder {

void sendC2SDressEquip(int equipInstId, int positionId);
void sendC2SUndressEquip(int equipInstId);
void sendC2SAutoDressEquip4Position(int positionId);
// The strengthened piece comes first; the list names the pieces given up for it.
void sendC2SStrengthenEquip(int equipInstId, const std::vector<int>& foodEquipInstIds);
void sendC2SSellEquip(const std::vector<int>& equipInstIds);
void sendC2SDrawEquip(int boxQuality, int count);
void sendC2SBuyEquipMaxCount();
void sendC2SCombineEquipment(int itemid);
void sendC2SDressSparePart(int instId);
void sendC2SUnDressSparePart(int instId);
void sendC2SStrengthenSparePart(int instId, int rememberMetalCount);
void sendC2SIncreaseStarSparePart(int instId, int guaranteePlanCount);
void sendC2STransformSparePart(int instId);
void sendC2SDecomposeSparePart(int instId);
void sendC2SDecomposeSpareShard(int shardItemId, int count2Decompose);
void sendC2SCombineSparePart(int shardItemId, bool useUniversalShard);
void sendC2SDrawGeneralCard(int drawType, int count);
void sendC2SDecomposeGeneralCard(int instId);
// batchType must not be 0, the value that marks a single card in the shared message.
void sendC2SBatchDecomposeGeneralCard(int batchType, int qualityOrStaticId);
void sendC2SStrengthenGeneralCard(int instId);
void sendC2SComposeGeneralCard(const std::vector<int>& generalCardInstIds);
void sendC2SUpgradePlayerSkill(int skillid, int usingGold);
// Takes no target rank; the request carries only a fixed 0.
void sendC2SUpgradeMilitaryRank();
void sendC2SUpgradeLeadershipLevel();
void sendC2SIncreaseRankExp(int incrType);
void sendC2SRecoverProsperity();
void sendC2SChangePhoto(int photo, int subphoto);
void sendC2SChangeName(const std::string& name);

}  // namespace korvane::ProtoBuilder
