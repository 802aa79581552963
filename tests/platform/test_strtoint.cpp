/*
 * Checks the number readers and the error texts. StrToInt reads a signed 32-bit integer, in
 * decimal or in hex marked by $, x or 0x, with optional leading spaces and sign. When it refuses a
 * text, it throws EConvertError naming that text. ReadCount reads a 64-bit count with an optional
 * k, m or G unit, and its reading says whether the text was a count, too large, negative or not a
 * number. The exception classes give fixed messages, and ErrorBoxText adds the closing full stop.
 */
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/strtoint.h"

namespace ov {
namespace {

TEST(StrToInt, Accepted) {
  // Hex fills all 32 bits, so "$FFFFFFFF" reads as -1 here, while the same text through ReadCount
  // below gives 4294967295.
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 0},          {"300", 300},     {"+7", 7},           {"-5", -5},          {"  42", 42},
      {"007", 7},        {"$40", 64},      {"x1F", 31},         {"X1f", 31},         {"0x40", 64},
      {"0XfF", 255},     {"  $ff", 255},   {"$7FFFFFFF", INT32_MAX}, {"$FFFFFFFF", -1},
      {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
  };
  for (auto [text, value] : cases) {
    // The inner EXPECT_EQ sits inside EXPECT_NO_THROW, so a refused text fails only its own case
    // and the loop goes on.
    EXPECT_NO_THROW(EXPECT_EQ(StrToInt(text), value) << text) << text;
  }
}

TEST(StrToInt, RefusedWithTheTextInTheMessage) {
  // Nine hex digits are expected to be refused even when the value fits: "$000000001" is 1, unlike
  // ReadCount's "0x00000000000000000001".
  const char* cases[] = {"",   " ",     "abc",  "12 ",        "1 2",         "+",          "-",
                         "+-1", "--1",  "$",    "0x",         "$123456789",  "2147483648", "-2147483649",
                         "99999999999", "$G", "+$10", "1e3", "\t5", "5.0",
                         // The size field's number stays 32-bit, without units.
                         "$000000001", "5000000001", "0x12A05F200", "4k", "18446744073709551617"};
  for (const char* text : cases) {
    try {
      StrToInt(text);
      // Reached only when StrToInt returned; ADD_FAILURE records the case without leaving the
      // loop.
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      // The refused text is quoted as given, with no trimming, so "12 " keeps its space in the
      // message.
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid integer value");
    }
  }
}

// Offsets and counts: the words of StrToInt, 64 bits wide, with units; what
// does not fit is refused, never wrapped.
TEST(ReadCount, SixtyFourBitCountsWithUnits) {
  using R = CountText::Reading;
  const struct {
    const char* text;
    R reading;
    // Units are powers of 1024: "8589934591G" is (2^33 - 1) * 2^30 = 2^63 - 2^30, the largest G
    // count, while "8589934592G" reaches 2^63 and is TooLarge.
    int64_t count;
  } cases[] = {
      {"0", R::Count, 0},
      {"300", R::Count, 300},
      {"  +12", R::Count, 12},
      {"007", R::Count, 7},
      {"$40", R::Count, 64},
      {"x1F", R::Count, 31},
      {"0XfF", R::Count, 255},
      {"$FFFFFFFF", R::Count, 4294967295},
      {"3000000000", R::Count, 3000000000},
      {"5000000001", R::Count, 5000000001},
      {"0x12A05F200", R::Count, 5000000000},
      {"9223372036854775807", R::Count, INT64_MAX},
      {"$7FFFFFFFFFFFFFFF", R::Count, INT64_MAX},
      {"0x00000000000000000001", R::Count, 1},  // the value counts, not the digits
      {"4k", R::Count, 4096},
      {"4K", R::Count, 4096},
      {"0x10k", R::Count, 16384},
      {"16m", R::Count, 16777216},
      {"3G", R::Count, 3221225472},
      {"8589934591G", R::Count, INT64_MAX - (int64_t{1} << 30) + 1},
      {"-0", R::Count, 0},
      {"-0k", R::Count, 0},
      {"9223372036854775808", R::TooLarge, 0},
      {"18446744073709551616", R::TooLarge, 0},  // 2^64: past what 64 bits hold
      {"99999999999999999999999", R::TooLarge, 0},
      {"$8000000000000000", R::TooLarge, 0},
      {"$FFFFFFFFFFFFFFFF", R::TooLarge, 0},
      {"$10000000000000000", R::TooLarge, 0},
      {"8589934592G", R::TooLarge, 0},  // 2^63 through the unit
      {"0x200000000000000k", R::TooLarge, 0},
      {"-5", R::Negative, 0},
      {"-9223372036854775808", R::Negative, 0},
      {"-99999999999999999999999", R::Negative, 0},
      {"", R::NotANumber, 0},
      {"k", R::NotANumber, 0},
      {"1kk", R::NotANumber, 0},
      {"12ki", R::NotANumber, 0},
      {"12 ", R::NotANumber, 0},
      {"0x", R::NotANumber, 0},
      {"0xk", R::NotANumber, 0},
      {"+-1", R::NotANumber, 0},
      {"-$5", R::NotANumber, 0},
      {"1e3", R::NotANumber, 0},
      {"all", R::NotANumber, 0},
  };
  for (const auto& c : cases) {
    const CountText read = ReadCount(c.text);
    EXPECT_EQ(read.reading, c.reading) << c.text;
    // Rows with other readings carry 0 only as a filler, so a count is compared just for Count
    // rows.
    if (c.reading == R::Count) {
      EXPECT_EQ(read.count, c.count) << c.text;
    }
  }
}

TEST(ErrorTexts, InOutCodesAndTheFullStopRule) {
  // A code without a text of its own, such as 32, falls back to "I/O error" followed by the
  // number.
  const std::pair<int, const char*> codes[] = {{2, "File not found"},      {3, "Invalid filename"},
                                               {4, "Too many open files"}, {5, "File access denied"},
                                               {100, "Read beyond end of file"}, {101, "Disk full"},
                                               {106, "Invalid numeric input"},  {32, "I/O error 32"}};
  for (auto [code, text] : codes) {
    EInOutError e(code);
    EXPECT_EQ(e.Message(), text);
    EXPECT_EQ(e.ErrorCode(), code);
  }
  const std::pair<const char*, const char*> box[] = {
      {"File not found", "File not found."}, {"Done.", "Done."}, {"", ""}, {"ends in -", "ends in -"},
      {"ends in /", "ends in /."},           {"I/O error 32", "I/O error 32."}, {"a \xE9", "a \xE9."}};
  // A full stop is added unless the text is empty or already ends in '.' or '-'; a trailing '/' or
  // a non-ASCII byte still gets one.
  for (auto [msg, shown] : box) EXPECT_EQ(ErrorBoxText(msg), shown) << msg;
  EXPECT_EQ(EInvalidOperation::PropertyOutOfRange("TProgressBar").Message(), "TProgressBar property out of range");
  EXPECT_EQ(EOutOfMemory().Message(), "Out of memory");
}

}  // namespace
}  // namespace ov
