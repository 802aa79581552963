// Save Bytes As and Write Bytes Into: the bytes a listing open in the
// Notepad shows, read back as octaview-list --reverse reads a listing, as a
// job a worker runs. Free of Qt.
#pragma once

#include <string>

#include "engine/reverse_job.h"
#include "ui/notepad/task_control.h"

namespace ov {

class TextSnapshot;

// Writes the listing's bytes to `path` (its contents replaced, or patched
// in at the listing's first byte). Stop is heard while the listing is read,
// before anything is written; once writing begins the job runs to its end.
// Raises DisagreeingCell or DamagedListing with nothing written,
// ov::Exception when `path` is the listing itself or a file fails, and
// TaskStopped.
WrittenBytes WriteBytes(const TextSnapshot& text, const std::string& path, BytesPlacement placement,
                        bool hexAsItIs, TaskControl& control);

// "8 bytes written to copy.bin at offset 16"; `name` as the window shows it.
std::string WrittenText(const WrittenBytes& written, const std::string& name);

}  // namespace ov
