#pragma once
// The senders of cross-server war.
// Bodies in CrossWarRequests.cpp; the common send path is src/net/ProtoBuilder.h.
#include <cstdint>
#include <optional>
#include <vector>

#include "src/net/ProtoBuilder.h"

namespace korvane::ProtoBuilder {

void sendC2SGetCrossRoomList(std::optional<int> flag = std::nullopt);
void sendC2SOpenCrossWarRoom(int roomid);
void sendC2SCloseCrossWarRoom();
void sendC2SGetCrossRoomNodeFullInfo(int roomId, int nodeIndex);
void sendC2SCrossRoomGetMilitaryInfo(int roomid);
void sendC2SSendTroopToCrossEdgeNode(int edgeNodeIndex, int roomid, const Troop& troop, const TroopGeneral& general,
                                     std::optional<int> benefitSlot = std::nullopt);
void sendC2SMoveTroopToCrossInternalNode(std::int64_t fromEdgeNodeIndex, std::int64_t toNodeIndex, std::int64_t roomid,
                                         std::int64_t troopUniqId);
// Tag 1 own troops, 2 the legion's, 4 the room's, 8 the listed ones; any other tag throws before sending.
// Returns a fresh request-counter value.
std::int64_t sendC2SGetCrossTroopsList(std::int64_t roomId, int tag, const std::vector<std::int64_t>& uniqidlist = {});
void sendC2SGetCrossRoomMapBriefInfo(int roomId);
void sendC2SRequestCrossWarStatus();

}  // namespace korvane::ProtoBuilder
