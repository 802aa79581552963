# Octaview's Notepad: the plain-text window the Notepad stand-in opens a
# listing in, with its prompts, the cell mapping and the two encodings.
# The text the Notepad holds, free of Qt: the document, its cells, Find.
add_library(ov_notepad_text STATIC
  notepad/text_document.h notepad/text_document.cpp
  notepad/document_cells.h notepad/document_cells.cpp
  notepad/text_search.h notepad/text_search.cpp)
target_include_directories(ov_notepad_text PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ov_notepad_text PUBLIC ov_listing ov_platform Threads::Threads)
octaview_warnings(ov_notepad_text)

octaview_ui_library(ov_notepad
  FILES
    notepad.ui notepad.h notepad.cpp
    notepad/listing_view.h notepad/listing_view.cpp
    notepad_prompts.h notepad_prompts.cpp
    text_encoding.h text_encoding.cpp
    octaview.qrc
  LINKS ov_notepad_text ov_ui_services ov_about ov_listing ov_settings ov_platform)
