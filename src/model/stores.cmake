# The player model's stores: mail, chat, own legion and activities. Paths are relative to this file, so it
# can be included from any CMakeLists.txt.
korvane_library(korvane_stores
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MailStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TalkManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuildInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ActivityList.cpp
  DEPS korvane_appcore korvane_proto korvane_event korvane_chatformat)
