// octaview-list --reverse.
#include <csignal>

#include "cli/commands.h"
#include "cli/messages.h"
#include "engine/reverse_job.h"
#include "listing/reverse.h"

namespace ov {

int RunReverse(const ReverseCommand& command, TerminalProgress& progress) {
  ReverseJob job;
  job.fromStandardInput = command.listingPath == "-";
  job.listingPath = job.fromStandardInput ? std::string() : command.listingPath;
  job.shownListingName = job.fromStandardInput ? kStdinName : command.listingPath;
  job.output.toStandardOutput = command.outputPath == "-";
  job.output.path = job.output.toStandardOutput ? std::string() : command.outputPath;
  // The bytes go where the listing's header puts them: after --skip K at offset K of OUTPUT,
  // keeping the rest.
  job.output.placement = BytesPlacement::kAsListed;
  job.hexAsItIs = command.force;
  try {
    RunReverseJob(job, progress);
    progress.Clear();
    return 0;
  } catch (const DisagreeingCell& e) {
    progress.Clear();
    // The hint names --force, which skips the RAW and ASC check.
    return Fail(job.shownListingName, e.Message() + "; nothing was written (--force takes the HEX rows as they are)");
  } catch (const DamagedListing& e) {
    progress.Clear();
    return Fail(job.shownListingName, e.Message() + "; nothing was written");
  } catch (const WriteStopped& e) {
    progress.Clear();
    Fail("", e.Message());
    // A signal stopped the write: after the bytes written are reported, it is re-raised with its
    // default action so the program dies of it; 1 is returned otherwise.
    if (e.Signal() != 0) {
      // Ended by the signal, as it asked, once the bytes written are told.
      std::signal(e.Signal(), SIG_DFL);
      std::raise(e.Signal());
    }
    return 1;
  } catch (const EInOutError& e) {
    progress.Clear();
    // An output error with no errno is given the output's own sharing reason, since the output may
    // be the listing itself.
    if (e.SysErrno() == 0 && e.Path() == command.outputPath) {
      return Fail(command.outputPath, IoMessage(e, "the output is the listing, or another program is writing it"));
    }
    // Other I/O errors take ReportFailure's path, which blames the listing for running out of
    // memory.
    return ReportFailure(job.shownListingName, 1);
  } catch (...) {
    progress.Clear();
    return ReportFailure(job.shownListingName, 1);
  }
}

}  // namespace ov
