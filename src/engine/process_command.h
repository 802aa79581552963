// The window's Process command: checks and records the window's choices,
// runs the listing job (engine/listing_job.h), then starts the editor.
#pragma once

#include <cstdint>
#include <string>

#include "engine/interfaces.h"

namespace ov {

enum class SizeChoice { First1K, First8K, UserSpecified, TotalFile };

// The state the command reads, gathered from the window.
struct ProcessRequest {
  std::string openFileText;    // the input field, tested and recorded
  std::string outFileText;     // the output field, tested and recorded
  std::string inputFileName;   // the file read, named in the header
  std::string outputFileName;  // the listing written, handed to the editor
  SizeChoice sizeChoice = SizeChoice::First1K;
  std::string userText;        // the typed size, for UserSpecified
  std::string totalText;       // copied into the header unchanged
  std::string editorFileName;
  std::string settingsPath;    // empty: the paths are not recorded, the
                               // listing is in UTF-8
};

enum class ProcessOutcome {
  Completed,  // the listing is complete (and the editor was asked to start;
              // a message said so when it could not be started)
  Stopped,    // a wrong choice of the user was reported with a message
};

constexpr int64_t kFirst1KBytes = 1024;
constexpr int64_t kFirst8KBytes = 8192;

// Runs the command. The listing's encoding is [Options] Encoding of the
// settings file: Windows-1252 (in any letter case) for the bytes as they
// are, anything else for UTF-8. Platform failures propagate as ov::Exception subclasses
// with both files closed; `launcher` may be null (no editor is started).
ProcessOutcome RunProcessCommand(const ProcessRequest& request, ProgressSink& progress,
                                 MessageSink& messages, Launcher* launcher);

}  // namespace ov
