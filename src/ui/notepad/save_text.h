// Save and Save As, as the job a worker runs: the text to a file through the
// replace routine, and what the user must be told after.
#pragma once

#include <string>

#include "platform/durable_replace.h"

namespace ov {

class TextSnapshot;

// Writes `text` to `path` (ReplaceContents; `whenGone` recreates a file
// deleted since it was opened). `evenIfChanged`: a copy elsewhere of a text
// whose file another program changed in place, once the user knows: its
// unedited parts as the file holds them now, and when the file was cut,
// all that is still there. Returns what to say after ("" for nothing): what
// the save could not keep of the file, and which lines the cut took.
// Raises EReplaceFailed or Exception as the save fails.
std::string SaveText(const TextSnapshot& text, const std::string& path, bool evenIfChanged,
                     const FileAttributes& whenGone);

// "Lines 3 to 5 and 9 were no longer in NAME ..." for the ranges of the
// text (offsets) that a cut took; "" for none.
std::string GoneLinesText(const TextSnapshot& text, const std::string& copy);

}  // namespace ov
