// The open-file dialog: the state one use of it sets and leaves behind, the
// filter string it takes, and the component that keeps that state from one
// use to the next. Its Qt implementation is QtDialogs::ExecuteOpenDialog.
#pragma once

#include <QString>

class QFileDialog;

#include <string>
#include <utility>
#include <vector>

#include "ui/common/dialogs.h"

namespace ov {

enum TOpenOption : unsigned {
  ofPathMustExist = 1u << 0,
  ofFileMustExist = 1u << 1,
};
using TOpenOptions = unsigned;

// Everything a use of the dialog can set, and what it leaves behind.
struct OpenDialogState {
  std::string Title;       // empty: the toolkit's default title ("Open")
  std::string InitialDir;  // empty: the toolkit's choice
  std::string FileName;    // the proposal; the chosen file's full path after OK
  std::string Filter;      // "Description|pattern|Description|pattern..."; empty: all files
  int FilterIndex = 1;     // 1-based; after OK the pair that was selected
  TOpenOptions Options = 0;
  std::string DefaultExt;  // appended to a name typed without an extension
};

// The filter string split into (description, patterns) pairs; an odd last
// description without a pattern is dropped.
std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter);

// One pair as a Qt name filter. Windows patterns are ';'-separated and "*.*"
// means every file; the description is shown unchanged (the dialog hides the
// pattern part we append).
QString QtNameFilter(const std::string& description, const std::string& patterns);

// Qt's file dialog opens with fixed widths for its Size, Type and Date
// Modified columns, which the texts it shows there ("66.29 KiB", the
// locale's date and time) can exceed in any font: they come up cut. Once a
// folder is read, each column after the name takes its widest text and the
// dialog widens, within the screen, so that all of them show. Call it once
// the dialog is set not to use the native one.
void FitFileDialogColumns(QFileDialog& dialog);

// The desktop's open-file dialog component: its properties persist from one
// Execute to the next; each use sets some of them and finds the rest as the
// last use left them.
class TOpenDialog {
 public:
  explicit TOpenDialog(Dialogs& dialogs) : dialogs_(&dialogs) {}

  const std::string& Title() const { return state_.Title; }
  void SetTitle(const std::string& v) { state_.Title = v; }
  const std::string& InitialDir() const { return state_.InitialDir; }
  // Drops one trailing '/' unless the folder is the root, as the desktop
  // drops a trailing backslash unless it follows a drive's colon.
  void SetInitialDir(const std::string& v);
  const std::string& FileName() const { return state_.FileName; }
  void SetFileName(const std::string& v) { state_.FileName = v; }
  const std::string& Filter() const { return state_.Filter; }
  void SetFilter(const std::string& v) { state_.Filter = v; }
  int FilterIndex() const { return state_.FilterIndex; }
  TOpenOptions Options() const { return state_.Options; }
  void SetOptions(TOpenOptions v) { state_.Options = v; }
  const std::string& DefaultExt() const { return state_.DefaultExt; }
  void SetDefaultExt(const std::string& v) { state_.DefaultExt = v; }

  const OpenDialogState& State() const { return state_; }

  // Shows the dialog modally; true when the user confirmed a file. After a
  // cancel FileName keeps the value it had.
  bool Execute() { return dialogs_->ExecuteOpenDialog(state_); }

 private:
  Dialogs* dialogs_;
  OpenDialogState state_;
};

}  // namespace ov
