// The buildings area's front door: the building, research and production screens.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/buildings/BuildFieldLayer.h"
#include "src/features/buildings/ChariotProduceLayer.h"
#include "src/features/buildings/CommandLayer.h"
#include "src/features/buildings/FactoryInfoLayer.h"
#include "src/features/buildings/FactoryLayer.h"
#include "src/features/buildings/ManuFactoryLayer.h"
#include "src/features/buildings/RefitLayer.h"
#include "src/features/buildings/ResProduceLayer.h"
#include "src/features/buildings/TankFactoryLayer.h"
#include "src/features/buildings/TechInfoLayer.h"
#include "src/features/buildings/TechnologyLayer.h"
#include "src/features/buildings/UpSecretaryLayer.h"
#include "src/features/buildings/WarehouseLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

// Registers the building, research and production screens with LayerManager, tying each class to
// the name it is opened by and to its layout. It has to run before one of these screens is opened
// by name. The names are plain strings, so a caller's spelling must match the one here exactly;
// the compiler cannot catch a mismatch.
void registerBuildingsArea() {
    using L = LayerManager;
    L::add<WarehouseLayer>("WarehouseLayer", "WarehouseLayer.csb");
    L::add<CommandLayer>("CommandLayer", "CommandLayer.csb");
    // The layout's file name need not follow the registry name, as here and for the factory and
    // tank screens below.
    L::add<TechnologyLayer>("TechnologyLayer", "TechLayer.csb");
    L::add<BuildFieldLayer>("BuildFieldLayer", "BuildFieldLayer.csb");
    L::add<FactoryLayer>("FactoryLayer", "BuildingsLayer.csb");
    L::add<FactoryInfoLayer>("FactoryInfoLayer", "BuildInfoLayer.csb");
    // The registry name is spelled differently from the class. CommandLayer opens the modal with
    // this same spelling, so both places have to change together.
    L::add<UpSecretaryLayer>("UpSceretaryLayer", "UpSceretaryLayer.csb");
    L::add<TechInfoLayer>("TechInfoLayer", "TechInfoLayer.csb");
    L::add<TankFactoryLayer>("TankFactoryLayer", "TankLayer.csb");
    L::add<RefitLayer>("RefitLayer", "RefitLayer.csb");
    L::add<ManuFactoryLayer>("ManuFactoryLayer", "ManuFactoryLayer.csb");
    L::add<ResProduceLayer>("ResProduceLayer", "ResProduceLayer.csb");
    L::add<ChariotProduceLayer>("ChariotProduceLayer", "ChariotProduceLayer.csb");
}

}  // namespace korvane
