// The desktop services the windows rely on, behind small interfaces so tests
// can script them: message boxes, the confirmation question, the error box,
// the open-file dialog, the progress display, and the one guard that keeps
// C++ exceptions from crossing a Qt frame. One Qt implementation of each.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/interfaces.h"
#include "engine/progress_state.h"

class QLabel;
class QProgressBar;
class QSizeGrip;

namespace ov {

// ---- Application-wide values set at start-up --------------------------------

// The caption of plain messages and error boxes ("Octaview File reader").
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// The help file every help request names.
const std::string& ApplicationHelpFile();
void SetApplicationHelpFile(const std::string& path);

// Maps the Windows fonts the windows were designed with onto installed ones
// ("MS Sans Serif" and "Arial" to Liberation Sans). Safe to call repeatedly.
void InstallFontSubstitutes();

// ---- The open-file dialog ----------------------------------------------------

enum TOpenOption : unsigned {
  ofReadOnly = 1u << 0,      // Qt's dialog has no read-only check box: no effect
  ofHideReadOnly = 1u << 1,  // likewise
  ofPathMustExist = 1u << 2,
  ofFileMustExist = 1u << 3,
  ofEnableSizing = 1u << 4,  // Qt's dialog is always resizable
};
using TOpenOptions = unsigned;

// Everything a use of the dialog can set, and what it leaves behind.
struct OpenDialogState {
  std::string Title;       // empty: the toolkit's default title ("Open")
  std::string InitialDir;  // empty: the toolkit's choice
  std::string FileName;    // the proposal; the chosen file's full path after OK
  std::string Filter;      // "Description|pattern|Description|pattern..."; empty: all files
  int FilterIndex = 1;     // 1-based; after OK the pair that was selected
  TOpenOptions Options = ofHideReadOnly | ofEnableSizing;
  std::string DefaultExt;  // appended to a name typed without an extension
};

// The filter string split into (description, patterns) pairs; an odd last
// description without a pattern is dropped.
std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter);

// One pair as a Qt name filter. Windows patterns are ';'-separated and "*.*"
// means every file; the description is shown unchanged (the dialog hides the
// pattern part we append).
QString QtNameFilter(const std::string& description, const std::string& patterns);

// ---- Modal dialogs -----------------------------------------------------------

// Answers of the confirmation question, with the platform's values.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class Dialogs : public MessageSink {
 public:
  // A plain message: the application title as caption, one OK button.
  void ShowMessage(const std::string& text) override = 0;
  // The question: caption "Confirm", question icon, "&Yes" (default) and
  // "&No" (Escape). mrYes, mrNo, or mrCancel when closed by its close box.
  virtual int MessageDlg(const std::string& text) = 0;
  // The error box: shows `text` as given, application title as caption,
  // error icon, one OK button. Callers go through RunReaction, which adds the
  // full stop.
  virtual void ShowError(const std::string& text) = 0;
  // Runs the open-file dialog modally on `state`. True when the user
  // confirmed a file: FileName then holds its full path and FilterIndex the
  // selected type. On cancel `state` is left unchanged.
  virtual bool ExecuteOpenDialog(OpenDialogState& state) = 0;
};

// The Qt implementation: QMessageBox for the three boxes, a non-native
// QFileDialog for the open dialog (parented to `owner` when given).
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void ShowMessage(const std::string& text) override;
  int MessageDlg(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool ExecuteOpenDialog(OpenDialogState& state) override;

 private:
  QWidget* owner_;
};

// The process-wide Qt dialogs, for code that is not handed any.
Dialogs& DefaultDialogs();

// The platform's open-file dialog component: its properties persist from one
// Execute to the next; each use sets some of them and finds the rest as the
// last use left them.
class TOpenDialog {
 public:
  explicit TOpenDialog(Dialogs& dialogs) : dialogs_(&dialogs) {}

  const std::string& Title() const { return state_.Title; }
  void SetTitle(const std::string& v) { state_.Title = v; }
  const std::string& InitialDir() const { return state_.InitialDir; }
  // Drops one trailing '/' unless the folder is the root, as the platform
  // drops a trailing backslash unless it follows a drive's colon.
  void SetInitialDir(const std::string& v);
  const std::string& FileName() const { return state_.FileName; }
  void SetFileName(const std::string& v) { state_.FileName = v; }
  const std::string& Filter() const { return state_.Filter; }
  void SetFilter(const std::string& v) { state_.Filter = v; }
  int FilterIndex() const { return state_.FilterIndex; }
  void SetFilterIndex(int v) { state_.FilterIndex = v; }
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

// ---- The one exception boundary ---------------------------------------------

// Runs one reaction. An exception that escapes it is shown in the error box
// (ov::Exception and std::exception by their message, out-of-memory as
// "Out of memory", with the full stop rule of ErrorBoxText) and the program
// runs on. Returns false when the reaction failed. Never throws.
bool RunReaction(Dialogs& dialogs, const std::function<void()>& reaction) noexcept;
// The same with the process-wide dialogs.
bool RunReaction(const std::function<void()>& reaction) noexcept;

// ---- Menus --------------------------------------------------------------------

// The platform's automatic access keys for one menu level: every caption
// without an access key of its own gets an "&" before its first letter or
// digit that is not already the access key of another caption of the list.
// Captions that have one, separators and empty captions stay as they are.
QStringList AutoHotkeys(const QStringList& captions);

// Applies AutoHotkeys to the menu bar's titles and, recursively, to every
// menu under it. `root` is a QMenuBar or a QMenu.
void ApplyAutoHotkeys(QWidget* root);

// ---- The status bar ------------------------------------------------------------

// Two text panels and a size grip, kept along the bottom edge of its parent
// over the parent's full width at its own height. Panel 0 has a fixed width
// (it may reach past the right edge); panel 1 takes what is left, if anything.
class StatusBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int firstPanelWidth READ firstPanelWidth WRITE setFirstPanelWidth)

 public:
  explicit StatusBar(QWidget* parent = nullptr);

  QLabel* Panel(int index) const;
  int firstPanelWidth() const { return firstPanelWidth_; }
  void setFirstPanelWidth(int width);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FollowParent();
  void PlacePanels();

  QLabel* panels_[2];
  QSizeGrip* grip_;
  int firstPanelWidth_ = 100;
};

// ---- The progress display -------------------------------------------------------

// ProgressSink over a QProgressBar and one status label. The range and
// position are kept exactly (64-bit) by ProgressState; the bar shows them,
// scaled when the range does not fit its int.
class WidgetProgress : public ProgressState {
 public:
  // `repaintTarget` is repainted at once by Repaint (the whole window).
  WidgetProgress(QProgressBar* bar, QLabel* status, QWidget* repaintTarget);

  void SetMin(int64_t value) override;
  void SetMax(int64_t value) override;
  void SetPosition(int64_t value) override;
  void SetStatus(const std::string& text) override;
  void Repaint() override;

 private:
  void Show();
  QProgressBar* bar_;
  QLabel* status_;
  QWidget* repaintTarget_;
};

}  // namespace ov
