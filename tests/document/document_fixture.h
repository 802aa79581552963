// What the document's tests share: a file written for the test and opened,
// the text read back whole and line by line, and short names for positions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/text_document.h"
#include "support/print_positions.h"
#include "support/temp_dir.h"

namespace ov::test {

inline Offset O(int64_t v) { return Offset(v); }
inline LineNumber L(int64_t v) { return LineNumber(v); }
inline Column C(int64_t v) { return Column(v); }

inline std::string Contents(const TextSnapshot& t) {
  std::string out;
  t.WriteContents([&](const char* p, std::size_t n) { out.append(p, n); });
  return out;
}

inline std::string AllBytes(const TextSource& t) { return t.Bytes(O(0), t.Size()); }

inline std::vector<std::string> Lines(const TextSource& t) {
  std::vector<std::string> lines;
  for (int64_t i = 0; i < t.LineCount(); ++i) {
    lines.push_back(t.Bytes(t.LineStart(L(i)), t.LineTextEnd(L(i)) - t.LineStart(L(i))));
  }
  return lines;
}

// The lines of `text` as the document should find them.
inline std::vector<std::string> ExpectedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos) break;
    std::size_t end = lf;
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace ov::test
