// The two encodings a listing is written in, and that the Notepad reads and
// writes text in. UTF-8: bytes 0x80-0xFF as their Windows-1252 characters,
// one display column each, so that every editor reads the listing as text
// and keeps the rows in line. Windows-1252: every byte as itself, one byte
// per character, for tools and editors that read Windows-1252.
#pragma once

#include <optional>
#include <string_view>

namespace ov {

enum class ListingEncoding { Utf8, Windows1252 };

// "UTF-8" or "Windows-1252", as messages and the status bar name them.
std::string_view ListingEncodingName(ListingEncoding encoding);

// The encoding of that name in any letter case ("utf-8", "WINDOWS-1252");
// none for anything else.
std::optional<ListingEncoding> ListingEncodingNamed(std::string_view name);

}  // namespace ov
