// octaview-list --find.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "engine/find_job.h"
#include "listing/byte_search.h"
#include "platform/text.h"

namespace ov {

int RunFind(const FindCommand& command, TerminalProgress& progress) {
  std::string why;
  // On rejection this returns no value and `why` holds the reason shown to the user.
  const std::optional<std::vector<uint8_t>> pattern = ParseBytePattern(command.pattern, why);
  if (!pattern) {
    std::fprintf(stderr, "octaview-list: invalid pattern '%s': %s\nTry 'octaview-list --help' for more information.\n",
                 Shown(command.pattern).c_str(), why.c_str());
    // Status 2 before any file is opened, as grep's trouble.
    return 2;
  }
  FindJob job;
  FillSegmentsJob(command.listed, job);
  job.pattern = *pattern;
  // The sense is grep's: any match gives 0, none gives 1.
  return RunReportingTrouble(command.listed, progress, [&] { return RunFindJob(job, progress).matches > 0 ? 0 : 1; });
}

}  // namespace ov
