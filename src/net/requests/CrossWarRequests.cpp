// The requests of cross-server war.
#include "src/net/requests/CrossWarRequests.h"

#include "src/net/requests/RequestKit.h"

namespace korvane::ProtoBuilder {

using namespace detail;
using namespace korvane::proto;

// Without a flag the request still goes out, with an empty list; a flag of 0 gives {0}, which is a
// different message.
void sendC2SGetCrossRoomList(std::optional<int> flag) {
    std::vector<int> values;
    if (flag) values.push_back(*flag);
    sendInts(svr::C2S_CROSS_GET_ROOM_LIST, values);
}
void sendC2SOpenCrossWarRoom(int roomid) { sendInt(svr::C2S_CROSS_OPEN_ROOM, roomid); }
void sendC2SCloseCrossWarRoom() { sendEmpty(svr::C2S_CROSS_CLOSE_ROOM); }
void sendC2SGetCrossRoomNodeFullInfo(int roomId, int nodeIndex) {
    sendInts(svr::C2S_CROSS_GET_ROOM_NODE_INFO, {roomId, nodeIndex});
}
void sendC2SCrossRoomGetMilitaryInfo(int roomid) { sendInt(svr::C2S_CROSS_ROOM_GET_MILITARY_INFO, roomid); }
// The edge node and the room lead the list, in that order, and the shared troop helper is given
// the troop, the general and the optional benefit slot along with them.
void sendC2SSendTroopToCrossEdgeNode(int edgeNodeIndex, int roomid, const Troop& troop, const TroopGeneral& general,
                                     std::optional<int> benefitSlot) {
    sendTroop(svr::C2S_CROSS_SEND_TROOP_2_EDGENODE, {edgeNodeIndex, roomid}, troop, general, true, benefitSlot);
}
void sendC2SMoveTroopToCrossInternalNode(std::int64_t fromEdgeNodeIndex, std::int64_t toNodeIndex, std::int64_t roomid,
                                         std::int64_t troopUniqId) {
    sendLongs(svr::C2S_CROSS_MOVE_TROOP_2_NODE, {fromEdgeNodeIndex, toNodeIndex, roomid, troopUniqId});
}
std::int64_t sendC2SGetCrossTroopsList(std::int64_t roomId, int tag, const std::vector<std::int64_t>& uniqidlist) {
    // Tags are single choices and cannot be added together: 3 throws, although 1 and 2 are both
    // accepted.
    if (tag != 1 && tag != 2 && tag != 4 && tag != 8)
        throw std::invalid_argument("ProtoBuilder:sendC2SGetCrossTroopsList param tag=" + std::to_string(tag));
    std::vector<std::int64_t> values{roomId, tag};
    if (tag == 1 || tag == 2) {
        const auto& record = Player::instance().charInfo;
        // Only tags 1 and 2 need the player record, because their third value is taken from it.
        // Tags 4 and 8 work without one.
        if (!record) throw std::logic_error("ProtoBuilder:sendC2SGetCrossTroopsList needs the player record");
        values.push_back(tag == 1 ? record->cid() : record->guildid());
    } else if (tag == 4) {
        // The room id is repeated as the third value: room 12 gives {12, 4, 12}.
        values.push_back(roomId);
    } else {
        // Room 12 with the listed ids 7 and 9 gives {12, 8, 7, 9}. An empty list still sends {12,
        // 8}. For the other tags uniqidlist is ignored.
        values.insert(values.end(), uniqidlist.begin(), uniqidlist.end());
    }
    sendLongs(svr::C2S_CROSS_GET_TROOPS_LIST, values);
    // Taken after sending and not part of the list of values above.
    return getCheckFlag();
}
void sendC2SGetCrossRoomMapBriefInfo(int roomId) { sendInt(svr::C2S_CROSS_GET_ROOM_MAP_BRIEF_INFO, roomId); }
void sendC2SRequestCrossWarStatus() { sendEmpty(svr::C2S_CROSS_REQUEST_WAR_STATUS); }

}  // namespace korvane::ProtoBuilder
