// Reading a file as UTF-8 or, when it is not valid UTF-8, as Windows-1252,
// and writing it back in the same encoding.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "ui/notepad/text_encoding.h"

namespace ov {
namespace {

TEST(TextEncoding, ReadsUtf8ElseWindows1252) {
  const struct {
    QByteArray bytes;
    std::u16string text;
    TextEncoding encoding;
  } cases[] = {
      {"plain ASCII", u"plain ASCII", TextEncoding::kUtf8},
      {"caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00E9 \u20AC", TextEncoding::kUtf8},
      {"\xEF\xBB\xBFx", u"\uFEFFx", TextEncoding::kUtf8},  // the mark stays, to be written back
      {"caf\xE9", u"caf\u00E9", TextEncoding::kWindows1252},
      {"\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF", u"\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00A0\u00FF",
       TextEncoding::kWindows1252},
      {"\x93quoted\x94 \x96 dash", u"\u201Cquoted\u201D \u2013 dash", TextEncoding::kWindows1252},
      {"cut short \xC3", u"cut short \u00C3", TextEncoding::kWindows1252},  // a UTF-8 sequence broken off
      {"\xC0\xAF", u"\u00C0\u00AF", TextEncoding::kWindows1252},            // an overlong form
  };
  for (const auto& c : cases) {
    const DecodedText decoded = DecodeText(c.bytes);
    // Not fromUtf16, which would take a leading U+FEFF for a byte order mark.
    const QString expected(reinterpret_cast<const QChar*>(c.text.data()), static_cast<qsizetype>(c.text.size()));
    EXPECT_EQ(decoded.text, expected) << c.bytes.toHex().toStdString();
    EXPECT_EQ(decoded.encoding, c.encoding) << c.bytes.toHex().toStdString();
  }
}

TEST(TextEncoding, LineEndsFollowTheFirstLine) {
  EXPECT_TRUE(DecodeText("a\r\nb\r\n").crlf);
  EXPECT_FALSE(DecodeText("a\nb\r\n").crlf);
  EXPECT_FALSE(DecodeText("\nb").crlf);
  EXPECT_FALSE(DecodeText("no line end").crlf);
}

// Every byte value comes back as it was: the five bytes the code page leaves
// undefined included.
TEST(TextEncoding, EveryByteSurvivesWindows1252) {
  QByteArray all;
  for (int v = 0; v < 256; ++v) all.append(static_cast<char>(v));
  const DecodedText decoded = DecodeText(all);
  ASSERT_EQ(decoded.encoding, TextEncoding::kWindows1252);
  ASSERT_EQ(decoded.text.size(), 256);
  QByteArray back;
  QChar missing;
  ASSERT_TRUE(EncodeText(decoded.text, TextEncoding::kWindows1252, back, missing));
  EXPECT_EQ(back, all);
}

// Only the five undefined bytes' own C1 characters go back to a byte: any
// other C1 character came from elsewhere and has none.
TEST(TextEncoding, C1CharactersOnlyForTheUndefinedBytes) {
  const struct {
    char16_t c;
    int byte;  // -1: none
  } cases[] = {
      {0x0081, 0x81}, {0x008D, 0x8D}, {0x008F, 0x8F}, {0x0090, 0x90}, {0x009D, 0x9D},
      {0x0080, -1},   {0x0085, -1},   {0x008A, -1},   {0x009F, -1},
  };
  for (const auto& c : cases) {
    QByteArray out;
    QChar missing;
    const bool encoded = EncodeText(QString(QChar(c.c)), TextEncoding::kWindows1252, out, missing);
    EXPECT_EQ(encoded, c.byte >= 0) << int{c.c};
    if (encoded) {
      EXPECT_EQ(out, QByteArray(1, static_cast<char>(c.byte))) << int{c.c};
    } else {
      EXPECT_EQ(missing, QChar(c.c)) << int{c.c};
    }
  }
}

TEST(TextEncoding, WritesInTheEncodingAsked) {
  QByteArray out;
  QChar missing;
  ASSERT_TRUE(EncodeText(QString::fromUtf16(u"\u00E9\u20AC"), TextEncoding::kUtf8, out, missing));
  EXPECT_EQ(out, QByteArray("\xC3\xA9\xE2\x82\xAC"));
  ASSERT_TRUE(EncodeText(QString::fromUtf16(u"\u00E9\u20AC\u0178"), TextEncoding::kWindows1252, out, missing));
  EXPECT_EQ(out, QByteArray("\xE9\x80\x9F"));
  // A character Windows-1252 has no byte for is named, and nothing is written.
  EXPECT_FALSE(EncodeText(QString::fromUtf16(u"ok \u03A9"), TextEncoding::kWindows1252, out, missing));
  EXPECT_EQ(missing, QChar(0x03A9));
  EXPECT_TRUE(out.isEmpty());
}

}  // namespace
}  // namespace ov
