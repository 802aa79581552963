// A listing read back into bytes (ListingReader) from text anyone may have
// edited: it either refuses the text (DamagedListing, DisagreeingCell) or
// gives exactly the header's count of bytes, numbered on from its first byte
// in segments of at most 50. Bytes it gives back, listed again by the writer
// in either encoding, read back to the same bytes.
//
// Input layout (so seeds can be made by hand):
//   byte 0      the pieces the text is fed in: 1 + byte bytes each
//   byte 1      bit 0: take the HEX rows as they are
//   the rest    the listing's text
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "listing/listing.h"
#include "listing/reverse.h"
#include "support/string_output.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "reverse: %s\n", what);
  std::abort();
}

struct Read {
  bool refused = false;
  std::string bytes;
  int64_t firstByte = 0;
  int64_t count = 0;
};

Read ReadBack(std::string_view text, std::size_t piece, bool hexAsItIs) {
  Read r;
  int64_t next = -1, firstSeen = -1;
  ov::ListingReader reader(
      [&](int64_t byteNumber, const uint8_t* bytes, std::size_t n) {
        if (n == 0 || n > 50) Fail("a segment of no bytes or more than 50");
        if (next >= 0 && byteNumber != next) Fail("byte numbers that do not follow on");
        if (firstSeen < 0) firstSeen = byteNumber;
        next = byteNumber + static_cast<int64_t>(n);
        r.bytes.append(reinterpret_cast<const char*>(bytes), n);
      },
      hexAsItIs);
  try {
    for (std::size_t at = 0; at < text.size(); at += piece) reader.Feed(text.substr(at, piece));
    reader.Finish();
  } catch (const ov::DamagedListing& e) {
    if (std::string(e.what()).rfind("line " + std::to_string(e.Line()) + ": ", 0) != 0) Fail("no line in the message");
    r.refused = true;
    return r;
  } catch (const ov::DisagreeingCell&) {
    r.refused = true;
    return r;
  }
  r.firstByte = reader.FirstByte();
  r.count = reader.Count();
  if (static_cast<int64_t>(r.bytes.size()) != r.count) Fail("not the header's count of bytes");
  if (r.count > 0 && (firstSeen != r.firstByte || next != r.firstByte + r.count)) Fail("byte numbers out of place");
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t piece = 1 + data[0];
  const bool hexAsItIs = (data[1] & 1) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const Read first = ReadBack(text, piece, hexAsItIs);
  if (first.refused) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(first.bytes.data());
  const auto n = static_cast<int64_t>(first.bytes.size());
  for (const ov::ListingEncoding encoding : {ov::ListingEncoding::Utf8, ov::ListingEncoding::Windows1252}) {
    ov::test::StringOutput out;
    ov::WriteListingHeader(out, "x", n, std::to_string(n), encoding, first.firstByte - 1);
    for (int64_t k = 1; k <= ov::SegmentCount(n); ++k) ov::WriteSegment(out, bytes, n, k, encoding);
    const Read again = ReadBack(out.Text(), 4096, false);
    if (again.refused) Fail("a listing the writer made was refused");
    if (again.bytes != first.bytes || again.firstByte != first.firstByte) Fail("listed again, other bytes came back");
  }
  return 0;
}
