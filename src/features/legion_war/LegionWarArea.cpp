// The legion war area's front door: the war building and the legion instance.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/legion_war/LegionInstanceLayer.h"
#include "src/features/legion_war/LegionWarLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerLegionWarArea() {
    using L = LayerManager;
    L::add<LegionInstanceLayer>("LegoinInstanceLayer", "LegoinInstanceLayer.csb");
    L::add<LegionWarLayer>("GuildWarLayer", "GuildWarLayer.csb");
}

}  // namespace korvane
