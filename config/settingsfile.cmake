# The recorder's settings file on the card and the INI reader and writer under
# it (plain C++, also in the builds without Qt).
add_library(kvsettingsfile STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSettingsFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp)
target_link_libraries(kvsettingsfile PUBLIC kvrecordings kvcommon)
