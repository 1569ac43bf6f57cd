#pragma once
// Legion, legion wars and castles: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using LegoinInstanceLayer = StandIn<"LegoinInstanceLayer">;
using SuperCastleLayer = StandIn<"SuperCastleLayer">;
using GuildWarLayer = StandIn<"GuildWarLayer">;

}  // namespace korvane
