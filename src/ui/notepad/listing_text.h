// A listing open in the Notepad as the reader of listings takes it: its text
// handed over in pieces (never gathered whole), and a disagreeing cell named
// for a window that moves to it. Free of Qt.
#pragma once

#include <string>

#include "engine/reverse_job.h"
#include "listing/reverse.h"

namespace ov {

class TextSnapshot;

// The text from its start, a piece at a time, for WriteListingBytes. Raises
// ov::Exception when the file under the text was changed in place since it
// was read: its bytes are no longer the ones shown.
ListingText DocumentListingText(const TextSnapshot& text);

// "Byte 20: its cells disagree: RAW ',', ASC '44', HEX '90'": the reader's
// message without the line it starts with, for a window that moves to it.
std::string DisagreementText(const DisagreeingCell& cell);

// The reader's "line N: ..." as a sentence of its own.
std::string Capitalized(std::string text);

}  // namespace ov
