# Octaview's Notepad: the plain-text window the Notepad stand-in opens a
# listing in, with its prompts, the cell mapping and the two encodings.
octaview_ui_library(ov_notepad
  FILES
    notepad.ui notepad.h notepad.cpp
    notepad_prompts.h notepad_prompts.cpp
    listing_cells.h listing_cells.cpp
    text_encoding.h text_encoding.cpp
    octaview.qrc
  LINKS ov_ui_services ov_about ov_listing ov_settings ov_platform)
