#pragma once
// Fixed values the war screens share: march line colours, troop list tags, the map's two modes and the
// kinds of war news.
#include <string_view>

namespace korvane::CrossWarConstants {

// Line colour types of the march lines.
inline constexpr int ColorTypeGreen = 1;   // one of the player's own troops
inline constexpr int ColorTypeRed = 2;     // any other troop
inline constexpr int ColorTypeYellow = 3;  // a troop of the player's legion
inline constexpr int ColorTypeMove = 4;    // arrow to a move target while a move is chosen

// The `tag` of a troop list request and the `typetag` of its reply.
namespace TroopsTypetag {
inline constexpr int player = 1;
inline constexpr int guild = 2;
inline constexpr int roomall = 4;
inline constexpr int customlist = 8;
}  // namespace TroopsTypetag

namespace CrossWarLayerStatus {
inline constexpr std::string_view Normal = "normal";
inline constexpr std::string_view MoveTroop = "move troop";
}  // namespace CrossWarLayerStatus

namespace MilitaryInfoType {
inline constexpr int MilitaryBaseChanged = 1;
inline constexpr int TroopMoved = 2;
}  // namespace MilitaryInfoType

// The map's forts run from 0 to kLastFortId; the last one is the centre the edge points are aimed from.
inline constexpr int kFortCount = 57;
inline constexpr int kLastFortId = kFortCount - 1;

}  // namespace korvane::CrossWarConstants
