#include "engine/process_command.h"

#include <algorithm>
#include <memory>
#include <new>

#include "engine/list_bytes.h"
#include "platform/errors.h"
#include "platform/fileio.h"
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

  if (!r.settingsPath.empty()) {
    TIniFile settings(r.settingsPath);
    settings.WriteString("Files", "Input", r.openFileText);
    settings.WriteString("Files", "Output", r.outFileText);
  }

  InputFile input(r.inputFileName);
  std::unique_ptr<OutputFile> listing;
  if (r.listingToStdout) {
    listing = OutputFile::StandardOutput();
  } else {
    // Linux has no sharing lock to stop the input being emptied as its own
    // listing, so refuse it as Windows does, with its sharing violation.
    if (NamesSameFile(input.Fd(), r.outputFileName)) throw EInOutError(32, 0, r.outputFileName);
    listing = OutputFile::Create(r.outputFileName);
  }

  const int64_t size = input.Size();
  progress.SetMin(0);

  int64_t n = size;
  switch (r.sizeChoice) {
    case SizeChoice::First1K: n = std::min(size, kFirst1KBytes); break;
    case SizeChoice::First8K: n = std::min(size, kFirst8KBytes); break;
    case SizeChoice::UserSpecified: {
      const int32_t wanted = StrToInt(r.userText);
      if (wanted <= 0) {
        input.Close();
        listing->Close();
        messages.ShowMessage("User Defined Size is not valid");
        return ProcessOutcome::Stopped;
      }
      n = std::min<int64_t>(size, wanted);
      break;
    }
    case SizeChoice::TotalFile: break;
  }

  // An empty input still gets its complete (header-only) listing.
  progress.SetMax(std::max<int64_t>(n - 1, 0));

  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<std::size_t>(n)]);
  if (!bytes) throw EOutOfMemory();

  progress.SetStatus("Reading File");
  progress.Repaint();
  for (int64_t done = 0; done < n;) {
    const std::size_t block = static_cast<std::size_t>(std::min<int64_t>(n - done, kReadBlockBytes));
    input.ReadExact(bytes.get() + done, block);
    done += static_cast<int64_t>(block);
    progress.SetPosition(done);
  }
  progress.SetPosition(progress.GetMax());

  ListBytes(bytes.get(), n, r.totalText, r.inputFileName, *listing, progress);

  input.Close();
  listing->Close();

  progress.SetStatus("Complete");
  messages.ShowMessage("Done.\r\nWill now open with specified Editor....");

  if (launcher != nullptr) {
    launcher->ShellExecute("\"" + r.editorFileName + "\"", r.outputFileName);
  }
  return ProcessOutcome::Completed;
}

}  // namespace ov
