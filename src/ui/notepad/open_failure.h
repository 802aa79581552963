// A file the Notepad cannot open is named in the message, in the words of
// the refusal of a FIFO ("PATH is a FIFO (named pipe), not a file."):
// "PATH is a folder, not a file.", "PATH: File not found.".
#pragma once

#include <functional>
#include <string>

namespace ov {

// Runs `read`, which opens and reads `path`; a file error it raises is
// raised again as an ov::Exception whose message names the file.
void NamingTheFile(const std::string& path, const std::function<void()>& read);

}  // namespace ov
