#pragma once

#include <algorithm>
#include <string>
#include <cstdio>

namespace ov {

// A blank as Windows trims it: a space or any control character (code 32
// or below).
inline bool IsBlankChar(char c) { return static_cast<unsigned char>(c) <= 32; }

// True when `s` is empty once its leading and trailing blanks are trimmed.
inline bool IsBlank(const std::string& s) { return std::all_of(s.begin(), s.end(), IsBlankChar); }

// True when `s` holds a CR or LF, which would split the line it is written to.
inline bool HoldsLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// A name or argument as a message shows it: every control character
// escaped (\n, \r, \t, else \xNN), so that no name can split or forge a line
// of a message, in the window or on the command line.
inline std::string Shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 32 || c == 127) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace ov
