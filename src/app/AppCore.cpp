/*
 * Restores shared state by asking each owner to reset itself, so an object without a line here
 * keeps its state between tests.
 */
#include "src/app/AppCore.h"

#include "src/app/AudioHelper.h"
#include "src/app/BanWords.h"
#include "src/app/TextTable.h"
#include "src/app/UtilFormats.h"
#include "src/app/views/worldmap/MapBackGroundData.h"
#include "src/app/views/worldmap/WorldLayer.h"
#include "src/config/Config.h"
#include "src/config/GameSettings.h"
#include "src/server/GConfig.h"

namespace korvane {

void resetAppCore() {
    TextTables::reset();
    TextActions::reset();
    GConfig::reset();
    BanWords::reset();
    GameSettings::reset();
    ControlConstants.reset();
    UtilTools::resetStopwatch();
    _SoundID().clear();
    // The map background data and current world layer are cleared too.
    MapBackGroundData::instance().reset();
    currentWorldLayer().reset();
}

}  // namespace korvane
