# Octaview's Notepad: the plain-text window the Notepad stand-in opens a
# listing in, with its prompts, the cell mapping and the two encodings.
add_library(ov_notepad STATIC
  ${CMAKE_CURRENT_LIST_DIR}/notepad.ui
  ${CMAKE_CURRENT_LIST_DIR}/notepad.h
  ${CMAKE_CURRENT_LIST_DIR}/notepad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notepad_prompts.h
  ${CMAKE_CURRENT_LIST_DIR}/notepad_prompts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listing_cells.h
  ${CMAKE_CURRENT_LIST_DIR}/listing_cells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_encoding.h
  ${CMAKE_CURRENT_LIST_DIR}/text_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/octaview.qrc
)
target_include_directories(ov_notepad PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ov_notepad PUBLIC Qt6::Widgets ov_ui_services ov_about ov_listing ov_settings ov_platform)
octaview_warnings(ov_notepad)
