# The popup windows: notifications, information, the front and rear video
# popups, and the settings panel that owns the notifications. The values they
# share with the main window (ViewerState) live here too, since the popups are
# the lowest layer that uses them.
add_library(kvpopups STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AlertPopupDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSettingsPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PasswordSetting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveSettingPopup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InfoPopup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingPopup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingPopupFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoPopup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerState.cpp)
set_target_properties(kvpopups PROPERTIES AUTOMOC ON)
target_link_libraries(kvpopups PUBLIC kvconfigtext kvsettingsfile kvrecordings kvplatform kvengine Qt6::Widgets)
