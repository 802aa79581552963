// octaview-list: the Process command from the command line.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/terminal_progress.h"
#include "engine/listing_job.h"
#include "listing/listing.h"
#include "engine/progress_state.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "platform/options.h"
#include "platform/strtoint.h"
#include "platform/text.h"
#include "octaview_version.h"

namespace {

const char kUsageLine[] = "usage: octaview-list [--skip OFFSET] [--size SIZE] [--encoding ENCODING] INPUT LISTING\n";
const char kHelp[] =
    "usage: octaview-list [--skip OFFSET] [--size SIZE] [--encoding ENCODING] INPUT LISTING\n"
    "       octaview-list --compare OTHER [OPTION]... INPUT LISTING\n"
    "       octaview-list --reverse [--force] LISTING OUTPUT\n"
    "Writes a byte-by-byte listing of SIZE bytes of INPUT, from its start or\n"
    "after OFFSET bytes, to LISTING.\n"
    "INPUT - reads standard input, only as far as the listing needs: OFFSET + SIZE\n"
    "bytes, or to its end for --size all. The header then gives its total as\n"
    "\"of at least N Bytes\" (the N bytes read) unless it ended sooner. Past the\n"
    "listing's first MiB the bytes wait in a temporary file in $TMPDIR (or /tmp).\n"
    "LISTING - writes to standard output; /dev/null throws the listing away.\n"
    "\n"
    "  -s, --size SIZE      how much to list (default 1k):\n"
    "                         all           the whole input, in any case (ALL)\n"
    "                         COUNT[UNIT]   at most COUNT bytes; COUNT in decimal\n"
    "                                       (300) or hexadecimal ($40, 0x40, x40),\n"
    "                                       UNIT k or K (1024), m or M (1024^2),\n"
    "                                       g or G (1024^3): 1k, 8k, 4k, 16m, 3G;\n"
    "                                       leading blanks and a + are taken, as\n"
    "                                       in the window's size field (' 12',\n"
    "                                       +12)\n"
    "  -j, --skip OFFSET    start after OFFSET bytes (default 0), in the words of\n"
    "                       COUNT[UNIT] above; the header then says \"from byte\n"
    "                       OFFSET+1\"; past the end nothing is listed and it\n"
    "                       says the end + 1. Standard input reads the skipped\n"
    "                       bytes and drops them.\n"
    "  --encoding ENCODING  how bytes 127-255 and the input's name are written:\n"
    "                         utf-8         (the default) as their Windows-1252\n"
    "                                       characters in UTF-8 (E9 as \u00e9), seven\n"
    "                                       invisible ones by name (DEL, SHY, ...),\n"
    "                                       so that any editor shows one column\n"
    "                                       per byte\n"
    "                         windows-1252  every byte as itself, one byte per\n"
    "                                       character, for tools and editors that\n"
    "                                       read Windows-1252; editors may\n"
    "                                       misalign the rows\n"
    "  --compare OTHER      list only the segments in which INPUT differs from\n"
    "                       OTHER, each under a line naming its bytes and with a\n"
    "                       fourth row, OTH, holding OTHER's hex value under\n"
    "                       every differing cell; past the end of a file its\n"
    "                       cells show --. --skip and --size apply to both\n"
    "                       files; SIZE defaults to all. The header gives both\n"
    "                       sizes, the count of differing bytes and the first.\n"
    "  --reverse            turn LISTING back into bytes, written to OUTPUT: the\n"
    "                       HEX row holds each byte, and a RAW or ASC cell that\n"
    "                       disagrees with it is an error, nothing written. A\n"
    "                       listing made with --skip K writes its bytes at\n"
    "                       offset K of OUTPUT, the rest kept; any other\n"
    "                       replaces OUTPUT's contents. LISTING - reads standard\n"
    "                       input, OUTPUT - writes the bytes alone to standard\n"
    "                       output.\n"
    "  --force              with --reverse: take the HEX rows as they are\n"
    "  -h, --help           show this text\n"
    "  -V, --version        show the version\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 usage error.\n"
    "With --compare, as cmp: 0 the compared bytes are the same, 1 they differ,\n"
    "2 trouble (a usage error, a file that could not be read or written).\n"
    "With --reverse: 1 also for a damaged listing or a cell that disagrees.\n"
    "When INPUT cannot be read as far as listed, a LISTING file is left empty;\n"
    "standard output holds what was sent before.\n"
    "The settings file is neither read nor written. See octaview-list(1).\n";

int Usage(const std::string& what) {
  std::fprintf(stderr, "octaview-list: %s\n%sTry 'octaview-list --help' for more information.\n",
               what.c_str(), kUsageLine);
  return 2;
}

// --help and --version: the text on standard output, which may be closed.
int Print(const std::string& text) {
  std::signal(SIGPIPE, SIG_IGN);
  try {
    std::unique_ptr<ov::BufferedWriter> out = ov::StandardOutputFile();
    out->Write(text);
    out->Close();
    return 0;
  } catch (const ov::EInOutError& e) {
    return e.SysErrno() == EPIPE ? 0 : ov::Fail(ov::kStdoutName, ov::IoMessage(e));
  }
}

// A skip option as a count of bytes, in the words of a size; any count from
// 0. Returns the usage message in `error` when the text is wrong.
int64_t ParseSkip(const std::string& text, std::string& error) {
  const ov::CountText skip = ov::ReadCount(text);
  if (skip.reading == ov::CountText::Reading::Count) return skip.count;
  const std::string shown = ov::Shown(text);
  error = skip.reading == ov::CountText::Reading::TooLarge
              ? "offset '" + shown + "' is too large: at most 9223372036854775807 (0x7FFFFFFFFFFFFFFF)"
              : "invalid offset '" + shown + "' (use a count such as 36, 0x24 or 4k)";
  return 0;
}

// A size option as a limit in bytes; std::nullopt (with `all` set) for the
// whole input, `all` in any case as --encoding takes its names. Takes every
// count the window's typed size takes, with a unit, and larger ones. Returns
// the usage message in `error` when the text is wrong.
std::optional<int64_t> ParseSize(const std::string& text, bool& all, std::string& error) {
  all = text.size() == 3 && ::strncasecmp(text.c_str(), "all", 3) == 0;
  if (all) return std::nullopt;
  const ov::CountText size = ov::ReadCount(text);
  const std::string shown = ov::Shown(text);
  switch (size.reading) {
    case ov::CountText::Reading::NotANumber:
    case ov::CountText::Reading::Negative:
      error = "invalid size '" + shown + "' (use all, or a count such as 300, 0x40 or 4k)";
      break;
    case ov::CountText::Reading::TooLarge:
      error = "size '" + shown + "' is too large: at most 9223372036854775807 bytes (all lists any length)";
      break;
    case ov::CountText::Reading::Count:
      if (size.count > 0) return size.count;
      error = "invalid size '" + shown + "': list at least 1 byte";
      break;
  }
  return std::nullopt;
}

// The options, in the order of kOptions.
enum OptionIndex {
  kHelpOption,
  kVersionOption,
  kSkipOption,
  kSizeOption,
  kEncodingOption,
  kCompareOption,
  kReverseOption,
  kForceOption
};

const std::vector<ov::OptionName> kOptions = {{"--help", "-h", false},     {"--version", "-V", false},
                                              {"--skip", "-j", true},      {"--size", "-s", true},
                                              {"--encoding", "", true},    {"--compare", "", true},
                                              {"--reverse", "", false},    {"--force", "", false}};

// What each option's missing value is called, in the order of kOptions.
const char* const kValueNames[] = {"", "", "an OFFSET", "a SIZE", "an ENCODING", "a file OTHER", "", ""};

// What is wrong with the choice of command, if anything: --compare and
// --reverse exclude each other, --force belongs to --reverse, and --reverse
// takes where the bytes go from the listing itself.
std::string CommandMistake(const std::optional<std::string>& compareWith, bool reverse, bool force,
                           bool listingOptions) {
  if (compareWith && reverse) return "--compare and --reverse do not go together";
  if (force && !reverse) return "--force goes with --reverse only";
  if (reverse && listingOptions) {
    return "--reverse takes no --skip, --size or --encoding: the listing's header says where its bytes go";
  }
  return std::string();
}

}  // namespace

int main(int argc, char** argv) {
  bool all = false;
  int64_t limit = 1024;  // the window's first choice, First 1K
  ov::ListingEncoding encoding = ov::ListingEncoding::Utf8;
  int64_t skip = 0;
  // Which of the three commands, and what was given for it.
  std::optional<std::string> compareWith;
  bool reverse = false;
  bool force = false;
  bool sizeGiven = false, skipGiven = false, encodingGiven = false;
  std::string paths[2];
  int pathCount = 0;
  ov::OptionReader reader(std::vector<std::string>(argv + 1, argv + argc), kOptions);
  for (ov::OptionReader::Item item = reader.Next(); item.kind != ov::OptionReader::Kind::End; item = reader.Next()) {
    switch (item.kind) {
      case ov::OptionReader::Kind::End: break;
      case ov::OptionReader::Kind::Operand:
        if (pathCount == 2) return Usage("extra operand '" + ov::Shown(item.word) + "'");
        paths[pathCount++] = item.word;
        break;
      case ov::OptionReader::Kind::Unknown: return Usage("unknown option '" + ov::Shown(item.word) + "'");
      case ov::OptionReader::Kind::MissingValue:
        return Usage("option '" + item.word + "' needs " + kValueNames[item.option]);
      case ov::OptionReader::Kind::Option: {
        std::string error;
        switch (item.option) {
          case kHelpOption: return Print(kHelp);
          case kVersionOption: return Print("octaview-list " OCTAVIEW_VERSION "\n");
          case kSkipOption:
            skip = ParseSkip(item.value, error);
            skipGiven = true;
            break;
          case kSizeOption:
            if (const std::optional<int64_t> parsed = ParseSize(item.value, all, error)) limit = *parsed;
            sizeGiven = true;
            break;
          case kEncodingOption:
            if (const std::optional<ov::ListingEncoding> named = ov::ListingEncodingNamed(item.value))
              encoding = *named;
            else
              error = "invalid encoding '" + ov::Shown(item.value) + "' (use utf-8 or windows-1252)";
            encodingGiven = true;
            break;
          case kCompareOption: compareWith = item.value; break;
          case kReverseOption: reverse = true; break;
          case kForceOption: force = true; break;
        }
        if (!error.empty()) return Usage(error);
        break;
      }
    }
  }
  if (const std::string wrong = CommandMistake(compareWith, reverse, force, skipGiven || sizeGiven || encodingGiven);
      !wrong.empty()) {
    return Usage(wrong);
  }
  const char* const operands = reverse ? "LISTING and OUTPUT" : "INPUT and LISTING";
  if (pathCount == 0) return Usage(std::string("missing ") + operands + " operands");
  if (pathCount == 1) {
    return Usage(std::string("missing ") + (reverse ? "OUTPUT" : "LISTING") + " operand after '" +
                 ov::Shown(paths[0]) + "'");
  }
  for (const std::string& path : paths) {
    if (ov::IsBlank(path)) return Usage("blank operand '" + ov::Shown(path) + "'");
  }
  if (compareWith) {
    if (ov::IsBlank(*compareWith)) return Usage("blank operand '" + ov::Shown(*compareWith) + "'");
    // Each file is read twice: once to count the differences the header
    // gives, once to list them.
    if (*compareWith == "-" || paths[0] == "-") return Usage("--compare reads files: INPUT and OTHER cannot be -");
  }
  const std::string& inputPath = paths[0];
  const std::string& listingPath = paths[1];

  // A closed pipe shows up as EPIPE from write, handled below.
  std::signal(SIGPIPE, SIG_IGN);
  // Past the file-size limit (ulimit -f) a write then fails with EFBIG:
  // "I/O error 223" and exit 1, the listing holding what was written, as on
  // a full disk, instead of the program being killed.
  std::signal(SIGXFSZ, SIG_IGN);

  // Progress only where it cannot mix with what is written.
  ov::TerminalProgress progress(::isatty(STDERR_FILENO) == 1 && ov::OutputIsAFile(listingPath));
  if (reverse) return ov::RunReverse({inputPath, listingPath, force}, progress);
  if (compareWith) {
    // cmp's habit: the whole of both files unless a size is given.
    std::optional<int64_t> compared;
    if (sizeGiven && !all) compared = limit;
    return ov::RunCompare({*compareWith, inputPath, listingPath, skip, compared, encoding}, progress);
  }

  ov::ListingJob job;
  job.fromStandardInput = inputPath == "-";
  job.inputPath = job.fromStandardInput ? std::string() : inputPath;
  job.toStandardOutput = listingPath == "-";
  job.listingPath = job.toStandardOutput ? std::string() : listingPath;
  job.nullDeviceTakesListing = true;
  if (!all) job.limit = limit;
  job.skip = skip;
  job.shownName = job.fromStandardInput ? ov::kStdinName : inputPath;
  job.encoding = encoding;

  try {
    ov::RunListingJob(job, progress);
    progress.Clear();
    return 0;
  } catch (...) {
    progress.Clear();
    return ov::ReportFailure(inputPath == "-" ? ov::kStdinName : inputPath, 1);
  }
}
