// The one UTF-8 decoder: what it takes, what it refuses, and a text read in pieces.
#include <gtest/gtest.h>

#include <string>

#include "listing/utf8.h"

namespace {

// One row per byte sequence, each meant as at most one character; incomplete marks a cut sequence
// that more bytes could still finish, unlike the last row, whose lead can never be finished.
struct Case {
  const char* name;
  std::string bytes;
  char32_t code;  // for a valid sequence
  int length;     // 0: refused
  bool incomplete;
};

TEST(Utf8Test, DecodesValidSequencesAndRefusesEveryOtherForm) {
  const Case cases[] = {
      {"ASCII", "A", U'A', 1, false},
      {"NUL", std::string(1, '\0'), 0, 1, false},
      {"two bytes, lowest", "\xC2\x80", 0x80, 2, false},
      {"e acute", "\xC3\xA9", 0xE9, 2, false},
      {"euro sign", "\xE2\x82\xAC", 0x20AC, 3, false},
      {"last before the surrogates", "\xED\x9F\xBF", 0xD7FF, 3, false},
      {"first after the surrogates", "\xEE\x80\x80", 0xE000, 3, false},
      {"emoji", "\xF0\x9F\x98\x80", 0x1F600, 4, false},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, false},
      {"lone continuation", "\x80", 0, 0, false},
      {"overlong NUL", "\xC0\x80", 0, 0, false},
      {"overlong two bytes", "\xC1\xBF", 0, 0, false},
      {"overlong three bytes", "\xE0\x9F\xBF", 0, 0, false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 0, false},
      {"high surrogate", "\xED\xA0\x80", 0, 0, false},
      {"low surrogate", "\xED\xBF\xBF", 0, 0, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0, false},
      {"F5 lead", "\xF5\x80\x80\x80", 0, 0, false},
      {"FF", "\xFF", 0, 0, false},
      {"second byte not a continuation", "\xC3(", 0, 0, false},
      {"third byte not a continuation", "\xE2\x82(", 0, 0, false},
      {"cut after two of three", "\xE2\x82", 0, 0, true},
      {"cut after three of four", "\xF0\x9F\x98", 0, 0, true},
      {"cut after a lead that could never finish", "\xE0\x80", 0, 0, false},
  };
  // Each case is decoded from its first byte with its exact size, so a cut sequence runs into the
  // end of the input.
  for (const Case& c : cases) {
    const ov::Utf8Char got = ov::DecodeUtf8(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(got.length, c.length) << c.name;
    EXPECT_EQ(got.incomplete, c.incomplete) << c.name;
    // A refused sequence carries no code worth comparing, so code is checked only when length is
    // above zero.
    if (c.length > 0) {
      EXPECT_EQ(got.code, c.code) << c.name;
    }
    // The whole-text check must agree with the decoder: true only when the single sequence is
    // accepted and complete.
    EXPECT_EQ(ov::IsValidUtf8(c.bytes.data(), c.bytes.size()), c.length > 0 && !c.incomplete) << c.name;
  }
}

TEST(Utf8Test, EncodesWhatItDecodes) {
  // The values sit on the edges of each encoded length: 0x7FF and 0x800 part two bytes from three,
  // 0x10000 begins four.
  for (const char32_t c : {char32_t{0x41}, char32_t{0xE9}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xFFFD},
                           char32_t{0x10000}, char32_t{0x10FFFF}}) {
    std::string bytes;
    ov::AppendUtf8(bytes, c);
    const ov::Utf8Char back = ov::DecodeUtf8(bytes.data(), bytes.size());
    EXPECT_EQ(back.code, c);
    // The decoder must consume every byte the encoder wrote, leaving nothing trailing.
    EXPECT_EQ(back.length, static_cast<int>(bytes.size()));
  }
  std::string euro;
  ov::AppendUtf8(euro, 0x20AC);
  EXPECT_EQ(euro, "\xE2\x82\xAC");
}

TEST(Utf8Test, ValidatorGivesTheSameAnswerHoweverTheTextIsSplit) {
  const std::string text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.";
  // The cut runs from 0 to size inclusive; both runs feed one validator, whose state must carry
  // across them.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    ov::Utf8Validator check;
    int starts = 0;
    // Take's result is summed as a count of character starts.
    for (std::size_t i = 0; i < cut; ++i) starts += check.Take(static_cast<unsigned char>(text[i]));
    for (std::size_t i = cut; i < text.size(); ++i) starts += check.Take(static_cast<unsigned char>(text[i]));
    EXPECT_TRUE(check.Complete()) << "cut at " << cut;
    // Nine characters: c, a, f, e acute, space, euro, space, emoji, full stop.
    EXPECT_EQ(starts, 9) << "one start per character";
  }
  ov::Utf8Validator stray;
  for (const char b : std::string("caf\xE9 ok")) stray.Take(static_cast<unsigned char>(b));
  // 0xE9 is a lead byte wanting continuations; the space after it is none, so Valid turns false.
  EXPECT_FALSE(stray.Valid()) << "a Windows-1252 e acute between ASCII letters";

  ov::Utf8Validator cut;
  for (const char b : std::string("\xE2\x82")) cut.Take(static_cast<unsigned char>(b));
  EXPECT_TRUE(cut.Valid());
  // Nothing wrong has been seen yet, so Valid stays true while Inside reports a character begun
  // but unfinished.
  EXPECT_TRUE(cut.Inside());
  EXPECT_FALSE(cut.Complete()) << "a text may not end inside a character";
}

}  // namespace
