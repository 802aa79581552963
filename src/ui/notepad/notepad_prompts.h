// The Notepad's small modal prompts: Find, and Go To (a line or a byte).
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

namespace ov {

// Find: the text to look for, whether case matters, and whether it is
// listing text or bytes (hex or characters, see ParseBytePattern; bytes that
// cannot be read are said so and asked again). False on Cancel.
bool AskFind(QWidget* owner, QString& text, bool& matchCase, bool& bytes);

// A whole number from `lowest` (0 or 1) to `highest` (any 64-bit one),
// proposed as `value`; false on Cancel. Typed as offsets and counts are (ReadCount):
// decimal, hex after $, 0x or x, with a unit k, M or G (1024, 1024^2,
// 1024^3). A number out of range or not a number is said so, with what is
// wanted, and asked again.
bool AskNumber(QWidget* owner, const QString& title, const QString& label, int64_t highest, int64_t& value,
               int64_t lowest = 1);

}  // namespace ov
