# The settings screen, the language chooser, the in-game browsers and the login announcement. They sit on
# the UI framework; the screen list registers them.
korvane_library(korvane_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingLayer.cpp ${CMAKE_CURRENT_LIST_DIR}/CallMeLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HtmlView.cpp ${CMAKE_CURRENT_LIST_DIR}/AnnouncementLayer.cpp
  DEPS korvane_views korvane_guide_overlay korvane_player korvane_sdk korvane_server)
# Views, screens and these name each other; one more pass over the group lets the linker resolve them all.
set_property(TARGET korvane_settings PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
