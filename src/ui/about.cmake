# The About box: its own library so the main window links it and tests can
# build it without the main window. ov_ui_services (window.cmake) holds the
# one exception boundary of every reaction.
octaview_ui_library(ov_about
  FILES TavrixAbout.ui TavrixAbout.h TavrixAbout.cpp
  LINKS ov_ui_services ov_engine ov_platform PRIVATE ov_version)
