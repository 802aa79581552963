#pragma once

#include <algorithm>
#include <string>

namespace ov {

// True when `s` is empty once its leading and trailing characters up to
// code 32 (blanks and control characters) are trimmed.
inline bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

}  // namespace ov
