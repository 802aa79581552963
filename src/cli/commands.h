// The commands of octaview-list besides the listing, once their arguments
// have been read: --compare, --reverse and --find. Each returns the exit
// status.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cli/terminal_progress.h"
#include "listing/listing.h"

namespace ov {

struct SegmentsJob;

// What --compare and --find list: a part of INPUT, into LISTING.
struct SegmentsCommand {
  std::string inputPath;
  std::string listingPath;  // "-": standard output
  int64_t skip = 0;
  std::optional<int64_t> limit;  // none: the rest of the file (of both files for --compare)
  ListingEncoding encoding = ListingEncoding::Utf8;
};

// The engine's job for the command's part.
void FillSegmentsJob(const SegmentsCommand& command, SegmentsJob& job);
// Runs the job (`run` returns the exit status) and clears the progress line;
// a failure is reported with status 2, as cmp and grep do.
int RunReportingTrouble(const SegmentsCommand& command, TerminalProgress& progress, const std::function<int()>& run);

struct CompareCommand {
  std::string otherPath;
  SegmentsCommand listed;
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
  SegmentsCommand listed;
};

// 0 a match was found, 1 none, 2 trouble (a pattern that reads as no bytes,
// a file that could not be read or written), as grep.
int RunFind(const FindCommand& command, TerminalProgress& progress);

}  // namespace ov
