# The map view and its browser (Qt WebEngine).
add_library(kvmap STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MapViewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebBrowser.cpp)
set_target_properties(kvmap PROPERTIES AUTOMOC ON)
target_link_libraries(kvmap PUBLIC kvpopups kvplatformweb kvplatform kvtelemetry kvcommon
                                   Qt6::Widgets)
