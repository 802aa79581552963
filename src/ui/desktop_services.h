// The desktop services the windows rely on, one file each: application-wide
// values (app_values.h), the modal dialogs (dialogs.h: message boxes in
// message_boxes.cpp, the open dialog in open_dialog.h), the one exception
// boundary (reaction.h), menus' access keys (menus.h), the status bar
// (status_bar.h) and the progress display (progress_display.h). This header
// gathers them for the windows that use most of them.
#pragma once

#include "ui/app_values.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/open_dialog.h"
#include "ui/progress_display.h"
#include "ui/reaction.h"
#include "ui/status_bar.h"
