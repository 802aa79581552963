# The help viewer: our own window standing in for the Windows help viewer,
# with the help topics compiled in as Qt resources.
add_library(ov_help STATIC
  ${CMAKE_CURRENT_LIST_DIR}/help_window.h
  ${CMAKE_CURRENT_LIST_DIR}/help_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_window.ui
  ${CMAKE_CURRENT_LIST_DIR}/help/help.qrc
)
target_include_directories(ov_help PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ov_help PUBLIC Qt6::Widgets)
octaview_warnings(ov_help)
