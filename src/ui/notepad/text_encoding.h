// Text typed or pasted, in the two encodings a listing comes in
// (listing/encoding.h): UTF-8, and Windows-1252 for listings that hold raw
// bytes (--encoding windows-1252). The document reads a file in one of them
// (document/encoding_guess.h), and what is typed goes in in the same.
#pragma once

#include <QByteArray>
#include <QString>

#include "listing/encoding.h"

namespace ov {

// `text` in `encoding`. For Windows-1252, false when a character has no byte
// there; `out` is then left empty and `unencodable` holds that character.
bool EncodeText(const QString& text, ListingEncoding encoding, QByteArray& out, QChar& unencodable);

}  // namespace ov
