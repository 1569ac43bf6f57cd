#pragma once
// What the war screens over the map ask of the war map view: its bound room, the holder record each fort
// button keeps, the move choice and the centring on a fort, and binding the view to an entered room. The map
// view implements it; the screens find it through the game-world container, so they work (and log) while no
// map view exists.
#include <cstdint>
#include <optional>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane {

class CrossWarMapPort {
public:
    virtual ~CrossWarMapPort() = default;
    // Binds the view to the room: sends the open-room request and lifts the plain loading mask.
    virtual void init(const proto::CrossRoomBriefProto* brief) = 0;
    // The bound room's brief as last replaced by a status change; empty while no room is bound.
    virtual const std::optional<proto::CrossRoomBriefProto>& getCrossWarRoomData() const = 0;
    // The last fort brief the fort's button received; null before the first one.
    virtual const proto::CrossRoomMapNodeBriefProto* fortBrief(int fortId) const = 0;
    virtual void enterMoveTroopStatus(int roomid, int fortId, std::int64_t troopId) = 0;
    virtual void moveToCrossWarMilitaryBaseById(int fortId) = 0;
};

// The war map view of the live game-world container, or null (with a log line naming `who`).
CrossWarMapPort* crossWarMap(const char* who);
// The war map view shown in place of the others (LayerManager::changeScene with kCrossWar), or null.
CrossWarMapPort* showCrossWarMap(const char* who);

}  // namespace korvane
