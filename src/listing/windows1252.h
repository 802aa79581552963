// The Windows-1252 code page, one table for the listing and the Notepad.
#pragma once

#include <cstdint>

namespace ov {

// The character byte v stands for in Windows-1252 (U+0000 for byte 0); 0 too
// for the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D).
char32_t Windows1252Char(uint8_t v);

// The character byte v is read as in a Windows-1252 text: Windows1252Char,
// and for the five undefined bytes the C1 character of the same number, so
// that they too come back unchanged when written.
char32_t Windows1252TextChar(uint8_t v);

// The byte that stands for c in Windows-1252; -1 when there is none.
int Windows1252Byte(char32_t c);

}  // namespace ov
