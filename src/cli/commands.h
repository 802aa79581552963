// The commands of octaview-list besides the listing, once their arguments
// have been read: --compare, --reverse and --find. Each returns the exit
// status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/terminal_progress.h"
#include "listing/listing.h"

namespace ov {

struct CompareCommand {
  std::string otherPath;
  std::string inputPath;
  std::string listingPath;  // "-": standard output
  int64_t skip = 0;
  std::optional<int64_t> limit;  // none: the rest of both files
  ListingEncoding encoding = ListingEncoding::Utf8;
};

// 0 the compared bytes are the same, 1 they differ, 2 trouble, as cmp.
int RunCompare(const CompareCommand& command, TerminalProgress& progress);

struct ReverseCommand {
  std::string listingPath;  // "-": standard input
  std::string outputPath;   // "-": standard output
  bool force = false;       // the HEX rows as they are
};

// 0 the bytes were written, 1 they were not (a damaged listing, a cell that
// disagrees, a file that failed).
int RunReverse(const ReverseCommand& command, TerminalProgress& progress);

struct FindCommand {
  std::string pattern;  // as typed: hex or characters, as the Notepad's Find Bytes takes them
  std::string inputPath;
  std::string listingPath;  // "-": standard output
  int64_t skip = 0;
  std::optional<int64_t> limit;  // none: the rest of the file
  ListingEncoding encoding = ListingEncoding::Utf8;
};

// 0 a match was found, 1 none, 2 trouble (a pattern that reads as no bytes,
// a file that could not be read or written), as grep.
int RunFind(const FindCommand& command, TerminalProgress& progress);

}  // namespace ov
