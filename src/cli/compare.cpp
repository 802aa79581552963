// octaview-list --compare, and what it shares with --find.
#include "cli/commands.h"
#include "cli/messages.h"
#include "engine/compare_job.h"

namespace ov {

void FillSegmentsJob(const SegmentsCommand& command, SegmentsJob& job) {
  job.inputPath = command.inputPath;
  job.toStandardOutput = command.listingPath == "-";
  // For "-" the path is emptied and toStandardOutput carries the choice, so no file named "-" is
  // created.
  job.listingPath = job.toStandardOutput ? std::string() : command.listingPath;
  job.skip = command.skip;
  job.limit = command.limit;
  // The header names the input exactly as typed; no hyphen is turned into kStdinName here.
  job.shownName = command.inputPath;
  job.encoding = command.encoding;
}

int RunReportingTrouble(const SegmentsCommand& command, TerminalProgress& progress, const std::function<int()>& run) {
  constexpr int kTrouble = 2;
  try {
    const int status = run();
    progress.Clear();
    return status;
  } catch (...) {
    progress.Clear();
    return ReportFailure(command.inputPath, kTrouble);
  }
}

int RunCompare(const CompareCommand& command, TerminalProgress& progress) {
  CompareJob job;
  FillSegmentsJob(command.listed, job);
  job.otherPath = command.otherPath;
  job.otherShownName = command.otherPath;
  // Three differing bytes give 1 and none give 0, as cmp.
  return RunReportingTrouble(command.listed, progress,
                             [&] { return RunCompareJob(job, progress).differing > 0 ? 1 : 0; });
}

}  // namespace ov
