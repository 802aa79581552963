#include "engine/process_command.h"

#include "engine/listing_job.h"
#include "platform/errors.h"
#include "platform/strtoint.h"
#include "platform/text.h"
#include "settings/inifile.h"

namespace ov {

ProcessOutcome RunProcessCommand(const ProcessRequest& r, ProgressSink& progress, MessageSink& messages,
                                 Launcher* launcher) {
  progress.SetPosition(progress.GetMin());

  if (IsBlank(r.openFileText)) {
    messages.ShowMessage("No File to Process.");
    return ProcessOutcome::Stopped;
  }
  if (IsBlank(r.outFileText)) {
    messages.ShowMessage("No Destination File for Results.");
    return ProcessOutcome::Stopped;
  }

  // A line break in a name would split the line of the settings file or the
  // listing header it is written to, and could forge lines of its own.
  for (const std::string* name : {&r.openFileText, &r.outFileText, &r.inputFileName, &r.outputFileName}) {
    if (HoldsLineBreak(*name)) {
      messages.ShowMessage(LineBreakInNameText(*name));
      return ProcessOutcome::Stopped;
    }
  }

  ListingJob job;
  if (!r.settingsPath.empty()) {
    TIniFile settings(r.settingsPath);
    settings.WriteString("Files", "Input", r.openFileText);
    settings.WriteString("Files", "Output", r.outFileText);
    job.encoding = ListingEncodingNamed(settings.ReadString("Options", "Encoding", ""))
                       .value_or(ListingEncoding::Utf8);
  }

  job.inputPath = r.inputFileName;
  job.listingPath = r.outputFileName;
  job.totalText = r.totalText;
  job.shownName = r.inputFileName;
  if (r.sizeChoice == SizeChoice::First1K) job.limit = kFirst1KBytes;
  if (r.sizeChoice == SizeChoice::First8K) job.limit = kFirst8KBytes;
  // The typed size is read once both files are open, so a wrong one leaves
  // the listing file emptied, as after any other failure once it is open.
  CheckOnceOpened checkSize;
  if (r.sizeChoice == SizeChoice::UserSpecified) {
    checkSize = [&](std::optional<int64_t>& limit) {
      const int32_t wanted = StrToInt(r.userText);
      limit = wanted;
      return wanted > 0;
    };
  }
  if (!RunListingJob(job, progress, checkSize)) {
    messages.ShowMessage("User Defined Size is not valid");
    return ProcessOutcome::Stopped;
  }

  messages.ShowMessage("Done.\r\nWill now open with specified Editor....");

  if (launcher != nullptr) {
    const LaunchResult launch = launcher->ShellExecute("\"" + r.editorFileName + "\"", r.outputFileName);
    // Without this the user would be left waiting for an editor that never comes.
    if (!launch.started) {
      messages.ShowMessage("Could not start the editor \"" + Shown(r.editorFileName) + "\": " + Shown(launch.reason) +
                           ".\r\nThe listing is kept in " + Shown(r.outputFileName) + ".");
    }
  }
  return ProcessOutcome::Completed;
}

}  // namespace ov
