// The two encodings a listing comes in: UTF-8, and Windows-1252 for files
// that hold bytes 0x80-0xFF as themselves (a listing written with --encoding
// windows-1252, or any other Windows-1252 text).
// Text is read in one of them and written back in the same, so that an
// unedited file saves byte for byte as it was.
#pragma once

#include <QByteArray>
#include <QString>

#include "listing/listing.h"

namespace ov {

enum class TextEncoding { kUtf8, kWindows1252 };

// The same two, as the listing code names them.
constexpr TextEncoding TextEncodingOf(ListingEncoding e) {
  return e == ListingEncoding::Utf8 ? TextEncoding::kUtf8 : TextEncoding::kWindows1252;
}

struct DecodedText {
  QString text;
  TextEncoding encoding = TextEncoding::kUtf8;
  // The first line end is CR LF: lines are written back with CR LF.
  bool crlf = false;
  // Every line end is that one, and nothing else reads as one (a CR alone,
  // U+2029): written back unchanged, the file keeps every byte.
  bool uniformLineEnds = true;
};

// UTF-8 when `bytes` is valid UTF-8 (a byte order mark is kept as a
// character), else Windows-1252, where every byte is one character. The five
// bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become
// the C1 characters of the same number, so they too come back unchanged.
DecodedText DecodeText(const QByteArray& bytes);

// `text` in `encoding`. For Windows-1252, false when a character has no byte
// there; `out` is then left empty and `unencodable` holds that character.
bool EncodeText(const QString& text, TextEncoding encoding, QByteArray& out, QChar& unencodable);

// "UTF-8" or "Windows-1252", as the status bar names them.
QString EncodingName(TextEncoding encoding);

}  // namespace ov
