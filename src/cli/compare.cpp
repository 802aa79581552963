// octaview-list --compare.
#include "cli/commands.h"
#include "cli/messages.h"
#include "engine/compare_job.h"

namespace ov {

int RunCompare(const CompareCommand& command, TerminalProgress& progress) {
  CompareJob job;
  job.inputPath = command.inputPath;
  job.otherPath = command.otherPath;
  job.toStandardOutput = command.listingPath == "-";
  job.listingPath = job.toStandardOutput ? std::string() : command.listingPath;
  job.skip = command.skip;
  job.limit = command.limit;
  job.shownName = command.inputPath;
  job.otherShownName = command.otherPath;
  job.encoding = command.encoding;
  constexpr int kTrouble = 2;
  try {
    const Comparison comparison = RunCompareJob(job, progress);
    progress.Clear();
    return comparison.differing > 0 ? 1 : 0;
  } catch (...) {
    progress.Clear();
    return ReportFailure(command.inputPath, kTrouble);
  }
}

}  // namespace ov
