#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/strtoint.h"

namespace ov {
namespace {

TEST(StrToInt, Accepted) {
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 0},          {"300", 300},     {"+7", 7},           {"-5", -5},          {"  42", 42},
      {"007", 7},        {"$40", 64},      {"x1F", 31},         {"X1f", 31},         {"0x40", 64},
      {"0XfF", 255},     {"  $ff", 255},   {"$7FFFFFFF", INT32_MAX}, {"$FFFFFFFF", -1},
      {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
  };
  for (auto [text, value] : cases) {
    EXPECT_NO_THROW(EXPECT_EQ(StrToInt(text), value) << text) << text;
  }
}

TEST(StrToInt, RefusedWithTheTextInTheMessage) {
  const char* cases[] = {"",   " ",     "abc",  "12 ",        "1 2",         "+",          "-",
                         "+-1", "--1",  "$",    "0x",         "$123456789",  "2147483648", "-2147483649",
                         "99999999999", "$G", "+$10", "1e3", "\t5", "5.0"};
  for (const char* text : cases) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid integer value");
    }
  }
}

TEST(ErrorTexts, InOutCodesAndTheFullStopRule) {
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
  for (auto [msg, shown] : box) EXPECT_EQ(ErrorBoxText(msg), shown) << msg;
  EXPECT_EQ(EInvalidOperation::PropertyOutOfRange("TProgressBar").Message(), "TProgressBar property out of range");
  EXPECT_EQ(EOutOfMemory().Message(), "Out of memory");
}

}  // namespace
}  // namespace ov
