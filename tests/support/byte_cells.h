// One byte's three cells as a listing shows them, read back from the RAW,
// ASC and HEX rows of a one-byte segment.
#pragma once

#include <cstdint>
#include <string>

#include "listing/listing.h"
#include "support/string_output.h"

namespace ov::test {

struct ByteCells {
  std::string raw, asc, hex;
};

inline ByteCells CellsOf(uint8_t v, ListingEncoding encoding = ListingEncoding::Utf8) {
  StringOutput out;
  WriteSegment(out, &v, 1, 1, encoding);
  const std::string text = out.Text();
  // The rows follow the two rulers and the rule: "RAW| " and the cell, then
  // CR LF, and so on.
  std::string rows[6];
  std::size_t start = 0;
  for (std::string& row : rows) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    row = text.substr(start, end - start);
    start = end + 2;
  }
  const auto cell = [](const std::string& row) { return row.size() > 5 ? row.substr(5) : std::string(); };
  return {cell(rows[3]), cell(rows[4]), cell(rows[5])};
}

}  // namespace ov::test
