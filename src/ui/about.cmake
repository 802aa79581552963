# The About box: its own library so the main window links it and tests can
# build it without the main window.
add_library(ov_about STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TavrixAbout.ui
  ${CMAKE_CURRENT_LIST_DIR}/TavrixAbout.h
  ${CMAKE_CURRENT_LIST_DIR}/TavrixAbout.cpp
)
target_include_directories(ov_about PUBLIC ${CMAKE_SOURCE_DIR}/src)
# ov_ui_services (window.cmake) holds the one exception boundary of every reaction.
target_link_libraries(ov_about PUBLIC Qt6::Widgets ov_ui_services ov_engine ov_platform PRIVATE ov_version)
octaview_warnings(ov_about)
