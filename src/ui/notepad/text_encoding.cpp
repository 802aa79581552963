/*
 * Turns text typed or pasted into the bytes of a listing's encoding, refusing the whole text at
 * the first character Windows-1252 cannot hold.
 */
#include "ui/notepad/text_encoding.h"

#include <cstdint>

#include "listing/windows1252.h"

namespace ov {

namespace {

int ByteOfChar(char16_t c) {
  const int b = Windows1252Byte(c);
  // A code point from 0x80 to 0x9F whose byte has no Windows-1252 character goes in as the byte of
  // the same value.
  if (b < 0 && c >= 0x80 && c < 0xA0 && Windows1252Char(static_cast<uint8_t>(c)) == 0) return c;
  return b;
}

}  // namespace

bool EncodeText(const QString& text, ListingEncoding encoding, QByteArray& out, QChar& unencodable) {
  if (encoding == ListingEncoding::Utf8) {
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

}  // namespace ov
