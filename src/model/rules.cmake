# The player model's rules: bonuses, troop composition, capacity, combat power, inventory and social queries,
# with the utility table's VIP, time and world rules. The world map's stand-in lives in its own subsystem's
# folder and is built here until that folder builds a library of its own.
korvane_library(korvane_rules
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PlayerBuff.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerTroopRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlayerCapacity.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerPower.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlayerInventory.cpp
    ${PROJECT_SOURCE_DIR}/src/app/UtilToolsRules.cpp ${PROJECT_SOURCE_DIR}/src/app/UtilToolsViews.cpp
    ${PROJECT_SOURCE_DIR}/src/app/views/worldmap/WorldLayer.cpp
    ${PROJECT_SOURCE_DIR}/src/app/views/worldmap/MapBackGroundData.cpp
  DEPS korvane_player korvane_appcore korvane_proto korvane_views korvane_server korvane_engine_scene)
