# The viewer configuration's stored text and the settings panel's paths text (no Qt).
add_library(kvconfigtext STATIC ${CMAKE_CURRENT_LIST_DIR}/ViewerConfiguration.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/PathsText.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/FieldText.cpp)
