// Find in a snapshot of the text, straight over its bytes: large blocks read
// past the cache and searched with memmem, a match found across any block's
// edge, forward or backward, with a stop flag and progress, so that it can
// run on a worker thread.
//
// Without matchCase, letters match in either case: in Windows-1252 every
// letter it has (A-Z, À-Þ, Š, Œ, Ž, Ÿ and their small forms); in UTF-8 by
// Unicode's simple case folding, for each character whose folded form is as
// long in UTF-8 as itself (all but a few, such as the Kelvin sign or long s,
// which then match only themselves). Folding is letter for letter: É
// matches é, but ß does not match SS.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "document/positions.h"
#include "listing/encoding.h"

namespace ov {

class TextSnapshot;

struct FindOptions {
  bool matchCase = false;
  bool backward = false;
  // On to the other end and round to where the search began, as Notepad
  // does.
  bool wrap = true;
};

struct FindResult {
  bool found = false;
  bool stopped = false;  // the stop flag was seen: nothing more is known
  Offset at;             // the match's first byte
  int64_t length = 0;    // its bytes
};

// Called now and then with the bytes looked through and the total.
using FindProgress = std::function<void(int64_t searched, int64_t total)>;

// Looks for `pattern` (bytes in the text's encoding). Forward: the first
// match that starts at `from` or after, then (wrapping) the first before it.
// Backward: the last match that starts before `from`, then (wrapping) the
// last from `from` on. `stop` (may be null) is looked at between blocks.
FindResult FindText(const TextSnapshot& text, std::string_view pattern, const FindOptions& options, Offset from,
                    const std::atomic<bool>* stop = nullptr, const FindProgress& progress = {});

// One stretch: the first (forward) or last (backward) match that lies
// wholly within [begin, end). What FindText is made of, for a caller that
// searches in slices of its own.
FindResult FindInRange(const TextSnapshot& text, std::string_view pattern, const FindOptions& options, Offset begin,
                       Offset end, const std::atomic<bool>* stop = nullptr, const FindProgress& progress = {});

// The case folding Find uses, on bytes in `encoding`: each character's
// folded form where it is as long as the character, else the character.
std::string FoldCase(std::string_view bytes, ListingEncoding encoding);

}  // namespace ov
