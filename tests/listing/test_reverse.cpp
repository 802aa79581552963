// Reading a listing back into bytes. The expected bytes are written here by
// hand, or are the bytes the listing was made from: never worked out by the
// listing writer's own cells.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "listing/reverse.h"
#include "support/string_output.h"

namespace ov {
namespace {

struct Decoded {
  std::string bytes;
  int64_t firstByte = 0;
  std::vector<int64_t> numbers;  // each segment's first byte number
};

// Decodes `text` fed in pieces of `piece` bytes.
Decoded Decode(const std::string& text, std::size_t piece = 4096, bool hexAsItIs = false) {
  Decoded d;
  ListingReader reader(
      [&](int64_t byteNumber, const uint8_t* bytes, std::size_t n) {
        d.numbers.push_back(byteNumber);
        d.bytes.append(reinterpret_cast<const char*>(bytes), n);
      },
      hexAsItIs);
  for (std::size_t at = 0; at < text.size(); at += piece) reader.Feed(std::string_view(text).substr(at, piece));
  reader.Finish();
  d.firstByte = reader.FirstByte();
  return d;
}

std::string Listing(const std::string& bytes, ListingEncoding encoding, int64_t skipped = 0) {
  test::StringOutput out;
  const int64_t n = static_cast<int64_t>(bytes.size());
  WriteListingHeader(out, "in.bin", n, std::to_string(n + skipped), encoding, skipped);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (int64_t k = 1; k <= SegmentCount(n); ++k) WriteSegment(out, data, n, k, encoding);
  return out.Text();
}

std::string Ruler() {
  std::string tens = "     ", units = "     ";
  for (int c = 1; c <= 50; ++c) {
    tens += c % 10 == 0 ? std::to_string(c / 10) + "  " : "   ";
    units += std::to_string(c % 10) + "  ";
  }
  while (tens.back() == ' ') tens.pop_back();
  return tens + "\r\n" + units + "\r\n" + std::string(155, '-') + "\r\n";
}

TEST(ListingReader, GivesBackEveryListedByteInBothEncodingsWhateverThePieces) {
  std::string all;
  for (int v = 0; v < 256; ++v) all += static_cast<char>(v);
  std::mt19937 rng(28);
  std::string random(5003, '\0');
  for (char& c : random) c = static_cast<char>(rng());
  const struct {
    const char* what;
    std::string bytes;
    int64_t skipped;
  } cases[] = {{"all 256 values", all, 0}, {"random", random, 0}, {"random, skipped", random, 123456789},
               {"one byte", "\xAD", 7}, {"none", "", 0}};
  for (const auto& c : cases) {
    for (const ListingEncoding encoding : {ListingEncoding::Utf8, ListingEncoding::Windows1252}) {
      const std::string listing = Listing(c.bytes, encoding, c.skipped);
      for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
        const Decoded d = Decode(listing, piece);
        EXPECT_EQ(d.bytes, c.bytes) << c.what << " in pieces of " << piece;
        EXPECT_EQ(d.firstByte, c.skipped + 1) << c.what;
        for (std::size_t s = 0; s < d.numbers.size(); ++s) {
          EXPECT_EQ(d.numbers[s], c.skipped + 1 + 50 * static_cast<int64_t>(s)) << c.what;
        }
      }
    }
  }
}

// A listing typed by hand: names, a space, a Windows-1252 character, the
// named ones above 0x7E, in UTF-8 and as Windows-1252 bytes.
TEST(ListingReader, ReadsCellsByTheirDocumentedForms) {
  const std::string head = std::string(30, ' ') + "File Name : x Size : 9 of 20 Bytes from byte 4\r\n" +
                           std::string(30, ' ') + "Listed by Octaview File Reader, freeware from Tavrix\r\n";
  const std::string rows = "ASC| 0  9  32 65 233128127129173\r\nHEX| 0  9  20 41 E9 80 7F 81 AD \r\n\r\n";
  const std::string utf8 = head + Ruler() + "RAW| NULHT    A  \xC3\xA9  \xE2\x82\xAC  DELHOPSHY\r\n" + rows;
  const std::string windows = head + Ruler() + "RAW| NULHT    A  \xE9  \x80  \x7F  \x81  \xAD  \r\n" + rows;
  const std::string expected("\x00\x09\x20\x41\xE9\x80\x7F\x81\xAD", 9);
  EXPECT_EQ(Decode(utf8).bytes, expected);
  EXPECT_EQ(Decode(windows).bytes, expected);
  EXPECT_EQ(Decode(utf8).firstByte, 4);

  // What editors do to a listing: LF line ends, blanks trimmed from the
  // rows' ends, a byte order mark; and what a person types: lower case, a
  // leading zero.
  std::string edited = "\xEF\xBB\xBF" + utf8;
  for (std::size_t at; (at = edited.find("\r\n")) != std::string::npos;) edited.replace(at, 2, "\n");
  for (std::size_t at; (at = edited.find(" \n")) != std::string::npos;) edited.erase(at, 1);
  edited.replace(edited.find("HEX| 0  9  20 41 E9"), 19, "HEX| 00 9  20 41 e9");
  EXPECT_EQ(Decode(edited).bytes, expected);
}

TEST(ListingReader, ACellWhoseRowsDisagreeStopsUnlessTheHexRowIsTakenAsItIs) {
  std::string listing = Listing("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", ListingEncoding::Utf8, 100);
  // Byte 51 of the listing (the file's 151) is 'z', in segment 2; its HEX
  // cell becomes 7B.
  const std::size_t hex = listing.rfind("HEX| ");
  ASSERT_EQ(listing.substr(hex, 10), "HEX| 79 7A");
  std::string onlyHex = listing;
  onlyHex.replace(hex + 8, 2, "7B");
  try {
    Decode(onlyHex);
    ADD_FAILURE() << "no disagreement found";
  } catch (const DisagreeingCell& e) {
    EXPECT_EQ(e.ByteNumber(), 152);
    EXPECT_EQ(e.Line(), 2 + 7 + 4);
    EXPECT_EQ(e.Raw(), "z");
    EXPECT_EQ(e.Asc(), "122");
    EXPECT_EQ(e.Hex(), "7B");
    EXPECT_EQ(std::string(e.what()), "line 13: byte 152: its cells disagree: RAW 'z', ASC '122', HEX '7B'");
  }
  const std::string expected = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxy{";
  EXPECT_EQ(Decode(onlyHex, 4096, true).bytes, expected);

  // All three cells edited: a new byte, no disagreement. A RAW or ASC cell
  // that reads as no byte at all disagrees too.
  std::string all = onlyHex;
  all.replace(all.rfind("RAW| ") + 8, 3, "{  ");
  all.replace(all.rfind("ASC| ") + 8, 3, "123");
  EXPECT_EQ(Decode(all).bytes, expected);
  for (const auto& [row, cell] : {std::pair{"RAW| ", "zz "}, std::pair{"ASC| ", "999"}, std::pair{"ASC| ", "1 2"}}) {
    std::string bad = listing;
    bad.replace(bad.rfind(row) + 8, 3, cell);
    EXPECT_THROW(Decode(bad), DisagreeingCell) << row << cell;
  }
}

TEST(ListingReader, ADamagedShapeIsNamedWithItsLine) {
  std::string bytes;
  for (int i = 0; i < 120; ++i) bytes += static_cast<char>('a' + i % 26);
  const std::string good = Listing(bytes, ListingEncoding::Utf8);
  std::vector<std::string> lines;  // without their CR LF
  for (std::size_t at = 0; at < good.size();) {
    const std::size_t end = good.find("\r\n", at);
    lines.push_back(good.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 2u + 3 * 7);
  const auto join = [](const std::vector<std::string>& ls) {
    std::string s;
    for (const std::string& l : ls) s += l + "\r\n";
    return s;
  };
  const auto without = [&](std::size_t index) {
    std::vector<std::string> ls = lines;
    ls.erase(ls.begin() + static_cast<long>(index));
    return join(ls);
  };
  const auto with = [&](std::size_t index, const std::string& line) {
    std::vector<std::string> ls = lines;
    ls[index] = line;
    return join(ls);
  };
  // Lines count from 1: segment 2's rulers are lines 10-12, its rows 13-15.
  const struct {
    const char* what;
    std::string text;
    int64_t line;
    const char* says;
  } cases[] = {
      {"empty", "", 1, "no header line"},
      {"no header", with(0, "Hello"), 1, "is not a listing's header"},
      {"header without its count", with(0, std::string(30, ' ') + "File Name : x Size : many of 3 Bytes"), 1,
       "is not a listing's header"},
      {"header only", lines[0] + "\r\n", 2, "ends after its first header line"},
      {"ruler missing", without(9), 10, "segment 2's ruler is missing or damaged"},
      {"rule missing", without(11), 12, "segment 2's rule is missing: a RAW row stands in its place"},
      {"ASC row missing", without(13), 14, "segment 2's ASC row is missing"},
      {"HEX row missing", without(14), 15, "segment 2's HEX row is missing"},
      {"blank line missing", without(15), 16, "segment 2 should end in a blank line"},
      {"HEX row cut short", with(14, lines[14].substr(0, 5 + 3 * 48)), 15,
       "segment 2 is cut short: its HEX row holds 48 of its 50 cells"},
      {"ASC row too long", with(13, lines[13] + "97 "), 14, "segment 2's ASC row holds more than its 50 cells"},
      {"HEX cell not in 3 columns", with(14, "HEX| 7" + lines[14].substr(5)), 15,
       "byte 51: the HEX cell '779' is not one byte's value"},
      {"HEX cell not hex", with(14, "HEX| 7G " + lines[14].substr(8)), 15, "byte 51: the HEX cell '7G'"},
      {"last segment missing", join(std::vector<std::string>(lines.begin(), lines.begin() + 16)), 17,
       "ends before segment 3 of 3 (the header says 120 bytes)"},
      {"last segment cut short", join(std::vector<std::string>(lines.begin(), lines.begin() + 20)), 21,
       "segment 3 of 3 (the header says 120 bytes) is cut short: its ASC row is missing"},
      {"text after the last segment", good + "more\r\n", 24, "text after the last segment"},
      {"a line without end", std::string(70000, ' '), 1, "too long for a line of a listing"},
  };
  for (const auto& c : cases) {
    try {
      Decode(c.text, 1000);
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const DamagedListing& e) {
      EXPECT_EQ(e.Line(), c.line) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
  // Blank lines at the end are no text.
  EXPECT_EQ(Decode(good + "\r\n  \r\n").bytes, bytes);
}

// Header line 1 says where the bytes go: it is read exactly, or refused.
TEST(ListingReader, TheHeaderSaysWhereTheBytesGoExactlyOrIsRefused) {
  const std::string body = Listing("abc", ListingEncoding::Utf8).substr(Listing("abc", ListingEncoding::Utf8).find("\r\n"));
  const std::string name = std::string(30, ' ') + "File Name : in.bin Size : ";
  const struct {
    std::string size;  // after "Size : "
    int64_t firstByte;  // 0: refused
    bool whole;
  } cases[] = {
      {"3 of 3 Bytes", 1, true},
      {"3 of 1000 Bytes", 1, false},
      {"3 of at least 3 Bytes", 1, false},
      {"3 of 1000 Bytes from byte 17", 17, false},
      {"3 of 1000 Bytes from byte 17  ", 17, false},
      // Made with a skip of an input too short for one.
      {"3 of 3 Bytes from byte 1", 1, false},
      {"3 of 1000 Bytes from bytE 17", 0, false},
      {"3 of 1000 Bytes from byte 17x", 0, false},
      {"3 of 1000 Bytes from byte 1 1", 0, false},
      {"3 of 1000 Bytes from byte 0", 0, false},
      {"3 of 1000 Bytes from byte", 0, false},
      {"3 of 1000 Bytes from byte -17", 0, false},
      {"3 of 1000 Bytes from byte 99999999999999999999", 0, false},
      {"3 of 1000 Bytes.", 0, false},
      {"3 of 1000 bytes", 0, false},
      {"3 of  Bytes", 0, false},
      {"3 of +3 Bytes", 0, false},
      {"", 0, false},
      {"   ", 0, false},
  };
  for (const auto& c : cases) {
    ListingReader reader([](int64_t, const uint8_t*, std::size_t) {});
    try {
      reader.Feed(name + c.size + body);
      reader.Finish();
      EXPECT_NE(c.firstByte, 0) << c.size << ": read";
      EXPECT_EQ(reader.FirstByte(), c.firstByte) << c.size;
      EXPECT_EQ(reader.Whole(), c.whole) << c.size;
    } catch (const DamagedListing& e) {
      EXPECT_EQ(c.firstByte, 0) << c.size << ": " << e.what();
      EXPECT_EQ(e.Line(), 1) << c.size;
      const char* says = c.size.find("999999") != std::string::npos        ? "too large"
                         : c.size.find_first_not_of(' ') == std::string::npos ? "is not a listing's header"
                                                                             : "where its bytes go cannot be told";
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
}

// What editors do to a listing's blanks: rows trimmed at their end (a RAW
// row of spaces down to "RAW|"), runs of blanks made into tabs (8 columns
// each, a column per character). Both read back to the same bytes.
TEST(ListingReader, ReadsBackRowsWhoseBlanksAnEditorTrimmedOrTabbed) {
  // Segment 1 all spaces, segment 2 ending in spaces, with characters of
  // several UTF-8 lengths between.
  const std::string bytes = std::string(50, ' ') + "a \xE9 \x80\x81  b" + std::string(20, ' ') + "\tz" + std::string(9, ' ');
  const auto trimmed = [](const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      std::string line = text.substr(at, end - at);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\r\n";
      at = end + 2;
    }
    return out;
  };
  // Every run of 2 or more blanks that reaches a tab stop becomes a tab.
  const auto tabbed = [](const std::string& text, bool utf8) {
    std::string out, run;
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\n') {
        out += run + "\n";
        run.clear();
        column = 0;
        continue;
      }
      if (c == ' ') {
        run += ' ';
        if (++column % 8 == 0) {
          out += run.size() > 1 ? "\t" : " ";
          run.clear();
        }
        continue;
      }
      out += run;
      run.clear();
      out += text[i];
      // A UTF-8 character's continuation bytes take no column.
      if (!utf8 || (c & 0xC0) != 0x80) ++column;
    }
    return out + run;
  };
  for (const ListingEncoding encoding : {ListingEncoding::Utf8, ListingEncoding::Windows1252}) {
    const bool utf8 = encoding == ListingEncoding::Utf8;
    const std::string listing = Listing(bytes, encoding, 36);
    const std::string trim = trimmed(listing);
    ASSERT_NE(trim.find("\r\nRAW|\r\n"), std::string::npos);
    const std::string tabs = tabbed(listing, utf8);
    ASSERT_NE(tabs.find("RAW|\t"), std::string::npos);
    for (const std::string& text : {trim, tabs, tabbed(trim, utf8)}) {
      const Decoded d = Decode(text, 7);
      EXPECT_EQ(d.bytes, bytes) << utf8;
      EXPECT_EQ(d.firstByte, 37);
    }
  }
}

}  // namespace
}  // namespace ov
