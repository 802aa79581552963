#include "ui/notepad/text_encoding.h"

#include <QStringDecoder>

#include <cstdint>

#include "listing/windows1252.h"

namespace ov {

namespace {

int ByteOfChar(char16_t c) {
  const int b = Windows1252Byte(c);
  if (b < 0 && c >= 0x80 && c < 0xA0 && Windows1252Char(static_cast<uint8_t>(c)) == 0) return c;
  return b;
}

bool FirstLineEndIsCrLf(const QByteArray& bytes) {
  const auto lf = bytes.indexOf('\n');
  return lf > 0 && bytes.at(lf - 1) == '\r';
}

// Whether every line end in `text` is `crlf`'s, with no CR alone and no
// U+2029, which the editor would also take for line ends.
bool LineEndsAreUniform(const QString& text, bool crlf) {
  const QChar* const begin = text.constData();
  const QChar* const end = begin + text.size();
  for (const QChar* c = begin; c != end; ++c) {
    if (*c == QChar::ParagraphSeparator) return false;
    if (*c == u'\r') {
      if (!crlf || c + 1 == end || c[1] != u'\n') return false;
      ++c;
    } else if (*c == u'\n' && crlf) {
      return false;
    }
  }
  return true;
}

}  // namespace

DecodedText DecodeText(const QByteArray& bytes) {
  DecodedText decoded;
  decoded.crlf = FirstLineEndIsCrLf(bytes);
  // Checked first, so that a file with raw bytes is not decoded twice.
  if (bytes.isValidUtf8()) {
    // A byte order mark is kept as a character, to be written back.
    decoded.text = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom).decode(bytes);
    decoded.uniformLineEnds = LineEndsAreUniform(decoded.text, decoded.crlf);
    return decoded;
  }

  decoded.encoding = TextEncoding::kWindows1252;
  decoded.text = QString(bytes.size(), Qt::Uninitialized);
  QChar* out = decoded.text.data();
  for (const char b : bytes) {
    const auto v = static_cast<unsigned char>(b);
    *out++ = QChar(static_cast<char16_t>(Windows1252TextChar(v)));
  }
  decoded.uniformLineEnds = LineEndsAreUniform(decoded.text, decoded.crlf);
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
    const int b = ByteOfChar(c.unicode());
    if (b < 0) {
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
