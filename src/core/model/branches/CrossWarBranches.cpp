// The player model's branches of the cross-server war.
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

// Registers one handler per cross-server message. The first eight are handed to passOn with no
// model step given here; the status message alone brings a function that changes the player's
// record.
void crossWarBranches(MessageBranches& b) {
    passOn<CrossRoomListProto>(b, svr::S2C_CROSS_ROOM_LIST);
    passOn<CrossRoomWholeMapBriefProto>(b, svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO);
    passOn<CrossRoomMapNodeProto>(b, svr::S2C_CROSS_ROOM_NODE_INFO);
    passOn<CrossRoomMovingTroopsProto>(b, svr::S2C_CROSS_GET_TROOPS_LIST);
    // Same body type as the troops list above, so the message id is what separates the two.
    passOn<CrossRoomMovingTroopsProto>(b, svr::S2C_CROSS_ROOM_TROOPS_CHANGED);
    passOn<CrossRoomMapNodeBriefsProto>(b, svr::S2C_CROSS_ROOM_MAP_NODE_CHANGED);
    passOn<CrossRoomMilitaryInfosProto>(b, svr::S2C_CROSS_ROOM_MILITARY_INFO);
    passOn<CrossRoomBriefProto>(b, svr::S2C_CROSS_ROOM_STATUS_CHANGED);
    recordUpdate<CrossWarStatusInfo>(b, svr::S2C_CROSS_WAR_STATUS, [](Player& p, const CrossWarStatusInfo& s) {
        // The status is stored on the record as it comes, with no mapping.
        p.charInfo->set_crosswaractive(s.status());
    });
}

}  // namespace korvane::branchkit
