// The two commands of octaview-list besides the listing, once their
// arguments have been read: --compare and --reverse. Each returns the exit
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

}  // namespace ov
