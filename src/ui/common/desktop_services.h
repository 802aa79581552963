// The desktop services the windows rely on, one file each: application-wide
// values (app_values.h), the modal dialogs (dialogs.h: message boxes in
// message_boxes.cpp, the open dialog in open_dialog.h), the one exception
// boundary (reaction.h), menus' access keys (menus.h), the status bar
// (status_bar.h) and the progress display (progress_display.h). This header
// gathers them for the windows that use most of them.
#pragma once

#include "ui/common/app_values.h"
#include "ui/common/dialogs.h"
#include "ui/common/menus.h"
#include "ui/common/open_dialog.h"
#include "ui/common/progress_display.h"
#include "ui/common/reaction.h"
#include "ui/common/status_bar.h"
