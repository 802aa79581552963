// Turning a listing back into bytes (octaview-list --reverse, and the
// Notepad's writing of a listing's bytes): the listing is read whole first,
// its bytes kept in a temporary file, so that a damaged listing or a cell
// that disagrees writes nothing at all. Then:
// - a listing goes in at its offset and the output keeps its length, unless
//   the listing holds a whole file (its header says "N of N Bytes", no
//   "from byte") or the output is new;
// - a new output is written under a temporary name and takes its own once
//   complete; a replaced one goes through ReplaceContents (links, owner,
//   mode, ACLs and extended attributes kept);
// - a patch in place runs with SIGINT, SIGTERM and SIGHUP held: it
//   completes, or stops between blocks (one of them, or a write that fails)
//   and says which bytes are new (WriteStopped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/interfaces.h"
#include "platform/errors.h"

namespace ov {

// Where the bytes go in the output file.
enum class BytesPlacement {
  // Where the listing says they start ("from byte K": offset K-1, else 0),
  // the rest of the file kept, its length too; a listing of a whole file
  // replaces the file's contents with its bytes.
  kAsListed,
  // The file's contents become the bytes alone (Save Bytes As).
  kReplace,
  // Write Bytes Into: the same as octaview-list --reverse.
  kPatch = kAsListed,
};

// A write into the output that stopped part-way, by a signal or a failed
// write. The message names the output and which of its bytes are new.
class WriteStopped : public Exception {
 public:
  WriteStopped(std::string message, int signal) : Exception(std::move(message)), signal_(signal) {}
  // SIGINT, SIGTERM or SIGHUP when one stopped it (taken, so that the
  // caller can report first and then raise it again), else 0.
  int Signal() const { return signal_; }

 private:
  int signal_;
};

// Hands out the listing's text: fills `into` with up to `n` bytes and says
// how many; 0 at its end. Raises when the text cannot be read.
using ListingText = std::function<std::size_t(char* into, std::size_t n)>;

struct BytesOutput {
  // Created when missing; its contents, owner, mode, links and attributes
  // kept. A symbolic link to nothing is refused, as cp(1) does.
  std::string path;
  bool toStandardOutput = false;  // the bytes alone, whatever the placement
  BytesPlacement placement = BytesPlacement::kAsListed;
};

struct WrittenBytes {
  int64_t firstByte = 1;  // the listing's first byte number, as its header says
  int64_t count = 0;      // bytes written
  int64_t offset = 0;     // where in the output they went
  bool replaced = false;  // the output's contents became the bytes alone
};

// Reads the listing through `text` (ListingReader: the HEX rows, checked
// against RAW and ASC unless `hexAsItIs`), then writes its bytes to `out`.
// Raises DamagedListing or DisagreeingCell with nothing written, EInOutError
// or EReplaceFailed when a file fails, WriteStopped when a patch stopped. `sameFileAsListing` (>= 0) is the listing's
// open descriptor: writing the bytes over it is refused with code 32.
// Progress: "Reading Listing" with the listing's bytes read (of
// `textBytes`, or unknown when < 0), then "Writing Bytes".
WrittenBytes WriteListingBytes(const ListingText& text, int64_t textBytes, const BytesOutput& out, bool hexAsItIs,
                               ProgressSink& progress, int sameFileAsListing = -1);

struct ReverseJob {
  // The listing: a file, or standard input read to its end.
  std::string listingPath;
  bool fromStandardInput = false;
  std::string shownListingName;  // for messages
  BytesOutput output;
  bool hexAsItIs = false;
};

// Opens the listing without blocking (a regular file only) and runs
// WriteListingBytes on it.
WrittenBytes RunReverseJob(const ReverseJob& job, ProgressSink& progress);

}  // namespace ov
