// Text written in the encoding of the file it goes into.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "listing/windows1252.h"
#include "ui/notepad/text_encoding.h"

namespace ov {
namespace {

// Every byte value comes back as it was from the character the document
// shows for it: the five bytes the code page leaves undefined included.
TEST(TextEncoding, EveryByteSurvivesWindows1252) {
  QByteArray all;
  QString shown;
  for (int v = 0; v < 256; ++v) {
    all.append(static_cast<char>(v));
    shown.append(QChar(static_cast<char16_t>(Windows1252TextChar(static_cast<uint8_t>(v)))));
  }
  QByteArray back;
  QChar missing;
  ASSERT_TRUE(EncodeText(shown, ListingEncoding::Windows1252, back, missing));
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
    const bool encoded = EncodeText(QString(QChar(c.c)), ListingEncoding::Windows1252, out, missing);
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
  ASSERT_TRUE(EncodeText(QString::fromUtf16(u"\u00E9\u20AC"), ListingEncoding::Utf8, out, missing));
  EXPECT_EQ(out, QByteArray("\xC3\xA9\xE2\x82\xAC"));
  ASSERT_TRUE(EncodeText(QString::fromUtf16(u"\u00E9\u20AC\u0178"), ListingEncoding::Windows1252, out, missing));
  EXPECT_EQ(out, QByteArray("\xE9\x80\x9F"));
  // A character Windows-1252 has no byte for is named, and nothing is written.
  EXPECT_FALSE(EncodeText(QString::fromUtf16(u"ok \u03A9"), ListingEncoding::Windows1252, out, missing));
  EXPECT_EQ(missing, QChar(0x03A9));
  EXPECT_TRUE(out.isEmpty());
}

}  // namespace
}  // namespace ov
