# The desktop services (message boxes, the question, the error box, the
# open-file dialog, the status bar, the progress display, menus' access keys,
# the one exception boundary), one file each: their own library, so the About
# box and the help viewer can use them too.
octaview_ui_library(ov_ui_services
  FILES
    desktop_services.h
    app_values.h app_values.cpp
    dialogs.h
    message_boxes.cpp
    open_dialog.h open_dialog.cpp
    reaction.h reaction.cpp
    menus.h menus.cpp
    status_bar.h status_bar.cpp
    progress_display.h progress_display.cpp
    screen_centre.h screen_centre.cpp
    control_habits.h control_habits.cpp
    group_box_style.h group_box_style.cpp
    designed_layout.h designed_layout.cpp
    readable_colours.h readable_colours.cpp
    stat_icon_provider.h stat_icon_provider.cpp
  LINKS ov_engine ov_platform)

# The main window.
octaview_ui_library(ov_ui
  FILES
    Octaview.ui Octaview.h Octaview.cpp
    file_choice.cpp
    editor_choice.cpp
    help_routing.h help_routing.cpp
    octaview.qrc
  LINKS ov_ui_services ov_help ov_about ov_engine ov_settings ov_platform)
