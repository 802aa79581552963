# The desktop services (message boxes, the question, the error box, the
# open-file dialog, the status bar, the progress display, menus' access keys,
# the one exception boundary), one file each: their own library, so the About
# box and the help viewer can use them too.
add_library(ov_ui_services STATIC
  ${CMAKE_CURRENT_LIST_DIR}/desktop_services.h
  ${CMAKE_CURRENT_LIST_DIR}/app_values.h
  ${CMAKE_CURRENT_LIST_DIR}/app_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.h
  ${CMAKE_CURRENT_LIST_DIR}/message_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/open_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reaction.h
  ${CMAKE_CURRENT_LIST_DIR}/reaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus.h
  ${CMAKE_CURRENT_LIST_DIR}/menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_bar.h
  ${CMAKE_CURRENT_LIST_DIR}/status_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_display.h
  ${CMAKE_CURRENT_LIST_DIR}/progress_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_centre.h
  ${CMAKE_CURRENT_LIST_DIR}/screen_centre.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_habits.h
  ${CMAKE_CURRENT_LIST_DIR}/control_habits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/group_box_style.h
  ${CMAKE_CURRENT_LIST_DIR}/group_box_style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designed_layout.h
  ${CMAKE_CURRENT_LIST_DIR}/designed_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/readable_colours.h
  ${CMAKE_CURRENT_LIST_DIR}/readable_colours.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stat_icon_provider.h
  ${CMAKE_CURRENT_LIST_DIR}/stat_icon_provider.cpp
)
target_include_directories(ov_ui_services PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ov_ui_services PUBLIC Qt6::Widgets ov_engine ov_platform)
octaview_warnings(ov_ui_services)

# The main window.
add_library(ov_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Octaview.ui
  ${CMAKE_CURRENT_LIST_DIR}/Octaview.h
  ${CMAKE_CURRENT_LIST_DIR}/Octaview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_routing.h
  ${CMAKE_CURRENT_LIST_DIR}/help_routing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/octaview.qrc
)
target_include_directories(ov_ui PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ov_ui PUBLIC Qt6::Widgets ov_ui_services ov_help ov_about ov_engine ov_settings ov_platform)
octaview_warnings(ov_ui)
