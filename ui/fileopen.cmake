# The file open panel.
add_library(kvfileopen STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FileOpenPopup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileOpenPopup.h
  ${CMAKE_CURRENT_LIST_DIR}/FileOpenPopupInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileOpenPopupPaint.cpp)
set_target_properties(kvfileopen PROPERTIES AUTOMOC ON)
target_link_libraries(kvfileopen PUBLIC kvplatform kvrecordings Qt6::Widgets)
