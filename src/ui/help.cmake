# The help viewer: our own window standing in for the Windows help viewer,
# with the help topics compiled in as Qt resources. Its contents, index and
# full-text search come from QtHelp, over compressed help that qhelpgenerator
# builds from the same topics.
find_package(Qt6 REQUIRED COMPONENTS Help)
find_program(OCTAVIEW_QHELPGENERATOR qhelpgenerator
  HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS} /usr/lib/qt6/libexec
  DOC "qhelpgenerator of Qt 6 (Debian: qt6-documentation-tools)")
if(NOT OCTAVIEW_QHELPGENERATOR)
  message(FATAL_ERROR "qhelpgenerator not found: install qt6-documentation-tools (tools/setup.sh)")
endif()
# The pages are those the help project lists; reading them from it (instead
# of a CONFIGURE_DEPENDS glob, which re-checks the folder on every build)
# keeps one list, and editing that list configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/help/octaview.qhp)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/help/octaview.qhp OCTAVIEW_HELP_FILE_LINES REGEX "<file>[^<]+</file>")
set(OCTAVIEW_HELP_PAGES "")
foreach(line IN LISTS OCTAVIEW_HELP_FILE_LINES)
  string(REGEX REPLACE ".*<file>([^<]+)</file>.*" "\\1" page "${line}")
  list(APPEND OCTAVIEW_HELP_PAGES ${CMAKE_CURRENT_LIST_DIR}/help/${page})
endforeach()
set(OCTAVIEW_QCH ${CMAKE_CURRENT_BINARY_DIR}/octaview.qch)
add_custom_command(OUTPUT ${OCTAVIEW_QCH}
  COMMAND ${OCTAVIEW_QHELPGENERATOR} ${CMAKE_CURRENT_LIST_DIR}/help/octaview.qhp -o ${OCTAVIEW_QCH}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/help/octaview.qhp ${OCTAVIEW_HELP_PAGES}
  COMMENT "Generating the compressed help"
  VERBATIM)

# Compiled in as a resource of its own, by a resource file naming the
# generated help (plain sources: the target form's object library would
# reach Qt targets that the directories linking this library do not see).
# file(CONFIGURE) rewrites it only when its text changes, so that configuring
# again does not send rcc and every link after it round once more.
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/helpcollection.qrc
  CONTENT "<RCC><qresource prefix=\"/helpdata\"><file alias=\"octaview.qch\">${OCTAVIEW_QCH}</file></qresource></RCC>\n")
qt_add_resources(OCTAVIEW_HELP_COLLECTION ${CMAKE_CURRENT_BINARY_DIR}/helpcollection.qrc)

# The one way to centre a window comes from the desktop services.
octaview_ui_library(ov_help
  FILES help_window.h help_window.cpp help_window.ui help/help.qrc ${OCTAVIEW_HELP_COLLECTION}
  LINKS Qt6::Help ov_ui_services)
