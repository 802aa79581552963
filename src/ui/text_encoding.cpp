/*
 * Converts between a file's bytes and a QString. Decoding takes UTF-8 when the bytes are valid
 * UTF-8, and otherwise maps each byte through Windows-1252, recording which one it used. Encoding
 * goes back with the chosen encoding and reports the first character Windows-1252 cannot hold.
 * DecodeText also notes whether the first line ends in CR LF.
 */
#include "ui/text_encoding.h"

#include <QStringDecoder>

#include <array>

namespace ov {

namespace {

// Windows-1252 bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 to 0xFF map to themselves; any other character is looked up in
// the table, where index i stands for byte 0x80 + i.
int Windows1252Byte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// False when there is no '\n' (indexOf gives -1) or when it is the very first byte.
bool FirstLineEndIsCrLf(const QByteArray& bytes) {
  const auto lf = bytes.indexOf('\n');
  return lf > 0 && bytes.at(lf - 1) == '\r';
}

}  // namespace

DecodedText DecodeText(const QByteArray& bytes) {
  DecodedText decoded;
  decoded.crlf = FirstLineEndIsCrLf(bytes);
  // Checked first, so that a file with raw bytes is not decoded twice.
  if (bytes.isValidUtf8()) {
    // A byte order mark is kept as a character, to be written back.
    decoded.text = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom).decode(bytes);
    return decoded;
  }

  decoded.encoding = TextEncoding::kWindows1252;
  // Each byte gives exactly one character, so the string is sized to the byte count and filled in
  // place.
  decoded.text = QString(bytes.size(), Qt::Uninitialized);
  QChar* out = decoded.text.data();
  for (const char b : bytes) {
    const auto v = static_cast<unsigned char>(b);
    *out++ = QChar(v >= 0x80 && v < 0xA0 ? kHighControls[v - 0x80] : char16_t{v});
  }
  return decoded;
}

bool EncodeText(const QString& text, TextEncoding encoding, QByteArray& out, QChar& unencodable) {
  if (encoding == TextEncoding::kUtf8) {
    out = text.toUtf8();
    return true;
  }
  out = QByteArray(text.size(), Qt::Uninitialized);
  char* p = out.data();
  for (const QChar c : text) {
    const int b = Windows1252Byte(c.unicode());
    if (b < 0) {
      // Nothing partial is left behind: the output is emptied and the offending character is
      // handed back.
      out.clear();
      unencodable = c;
      return false;
    }
    *p++ = static_cast<char>(b);
  }
  return true;
}

QString EncodingName(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

}  // namespace ov
