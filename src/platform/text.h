#pragma once

#include <algorithm>
#include <string>

namespace ov {

// A blank as Windows trims it: a space or any control character (code 32
// or below).
inline bool IsBlankChar(char c) { return static_cast<unsigned char>(c) <= 32; }

// True when `s` is empty once its leading and trailing blanks are trimmed.
inline bool IsBlank(const std::string& s) { return std::all_of(s.begin(), s.end(), IsBlankChar); }

// True when `s` holds a CR or LF, which would split the line it is written to.
inline bool HoldsLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace ov
