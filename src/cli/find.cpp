// octaview-list --find.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "engine/find_job.h"
#include "listing/byte_search.h"
#include "platform/text.h"

namespace ov {

int RunFind(const FindCommand& command, TerminalProgress& progress) {
  constexpr int kTrouble = 2;
  std::string why;
  const std::optional<std::vector<uint8_t>> pattern = ParseBytePattern(command.pattern, why);
  if (!pattern) {
    std::fprintf(stderr, "octaview-list: invalid pattern '%s': %s\nTry 'octaview-list --help' for more information.\n",
                 Shown(command.pattern).c_str(), why.c_str());
    return kTrouble;
  }
  FindJob job;
  job.inputPath = command.inputPath;
  job.toStandardOutput = command.listingPath == "-";
  job.listingPath = job.toStandardOutput ? std::string() : command.listingPath;
  job.skip = command.skip;
  job.limit = command.limit;
  job.shownName = command.inputPath;
  job.pattern = *pattern;
  job.encoding = command.encoding;
  try {
    const Search search = RunFindJob(job, progress);
    progress.Clear();
    return search.matches > 0 ? 0 : 1;
  } catch (...) {
    progress.Clear();
    return ReportFailure(command.inputPath, kTrouble);
  }
}

}  // namespace ov
