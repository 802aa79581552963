#pragma once

#include <algorithm>
#include <string>

namespace ov {

// True when `s` is empty once its leading and trailing characters up to
// code 32 (blanks and control characters) are trimmed.
inline bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// True when `s` holds a CR or LF, which would split the line it is written to.
inline bool HoldsLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace ov
