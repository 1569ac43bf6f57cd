// The home boards area's front door: the buff board.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/home_boards/BuffListLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerHomeBoardsArea() {
    using L = LayerManager;
    L::add<BuffListLayer>("BufferLayer", "BufferLayer.csb");
}

}  // namespace korvane
