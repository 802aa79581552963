// What a screen reader is given of the Notepad's text view: the whole text
// as an editable text, counted in characters (code points: what AT-SPI
// counts in; a byte no valid UTF-8 is one, shown as U+FFFD), with the
// selection, the character boxes and the caret, and an event for each
// change and each move of the cursor.
//
// Every answer takes bounded time at any size: character offsets map to
// byte offsets through the document's checkpoints (TextSource::CharsBefore,
// OffsetOfChar), never by counting from the start; text handed over is at
// most kMostText characters a query; words and sentences are looked for
// within the line, up to kAround characters either side.
#pragma once

#include <cstdint>

namespace ov {

class TextView;

inline constexpr int kMostText = 1 << 20;
inline constexpr int kAround = 4096;

// Makes every TextView answer with the interface above (once).
void InstallTextViewAccessible();
// Tell screen readers where the cursor is now.
void AnnounceCursor(TextView* view);
// Tell screen readers the text the document's last change took out and put
// in, unless `announced` is that change already (then updated).
void AnnounceChange(TextView* view, uint64_t& announced);

}  // namespace ov
