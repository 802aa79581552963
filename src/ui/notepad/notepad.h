// Octaview's Notepad: a plain-text window for reading listings, started as
// `octaview --notepad FILE` when the chosen editor is NotePad.EXE. A plain
// editor's tools (fixed-pitch font, Find, Go To, Save), plus, for listings,
// the cell under the cursor highlighted in its segment's three rows, its
// byte number and value in the status bar, Go To Byte, the listing's bytes
// written back to a file, and a comparison with another file. A file of any
// size: the view shows only the lines on screen of a document read from disk
// as needed (ui/notepad/text_document.h).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/reverse_job.h"
#include "ui/notepad/text_view.h"
#include "ui/notepad/text_encoding.h"

class ByteMargin;
class QCloseEvent;
class ValuesPanel;
class QLabel;
class QTimer;

namespace Ui {
class NotepadWindow;
}
namespace ov {
class Dialogs;
class DiskGuard;
class HelpViewer;
class Launcher;
class TextDocument;
}

// The help number of the Notepad's topic.
inline constexpr int kNotepadHelpNumber = 400;

class NotepadWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `settingsPath`: the settings file of the Notepad's choices. The help
  // viewer, launcher (About's web address) and dialogs must outlive the
  // window.
  NotepadWindow(std::string settingsPath, ov::HelpViewer& help, ov::Launcher& shell, ov::Dialogs& dialogs);
  ~NotepadWindow() override;

  // Reads `path` into the window; raises ov::Exception when it cannot.
  // Edits and their history go.
  void Open(const std::string& path);
  // Reads the file anew from disk, the cursor kept on the same byte offset
  // (or the end, when the file is now shorter).
  void Reload();
  // Whether the text holds edits not saved.
  bool IsModified() const;
  // The cursor as a byte offset in the file, from 0.
  int64_t CursorOffset() const;
  void SetCursorOffset(int64_t offset);
  ov::TextDocument& Document() const { return *document_; }

  // The text the status bar shows for the cell under the cursor: "Byte 51:
  // decimal 65, hex 41" (the byte's number in the listed file), or empty off
  // the cells.
  QString CellStatus() const;
  ov::ListingEncoding Encoding() const;
  ov::TextView* Editor() const;

  // Moves the cursor to the RAW cell of byte `byteNumber` of the listed
  // file (a listing that starts at byte K holds K onwards); false when the
  // listing holds no such byte.
  bool GoToByte(int64_t byteNumber);
  // Which bytes the listing holds, as Go To Byte says it: "This listing
  // holds bytes 38 to 137."
  std::string HeldBytes() const;
  // Moves the cursor to the start of line `line` (from 1); false past the end.
  bool GoToLine(int64_t line);
  // Looks for `text` after the cursor, wrapping round to the start once; a
  // match is selected with the cursor on its first character. Over a large
  // file a progress box shows after 0.2 s, and Escape stops the search.
  bool FindText(const QString& text, bool matchCase);
  // Looks for `pattern` in the listed bytes (read back from the HEX rows),
  // after the cursor's byte or before it, going round once. A match puts the
  // cursor on its first byte and highlights all its cells; the status bar
  // says "match k of n". False when there is none, or when Esc stopped a
  // long search.
  bool FindBytes(const std::vector<uint8_t>& pattern, bool forward);
  // What the status bar says of the last byte search: "match 2 of 5".
  QString MatchStatus() const;
  ValuesPanel* Values() const { return values_; }
  ByteMargin* Margin() const { return margin_; }
  // Writes the text to the current file; false (after saying why) when it
  // could not, with the file left as it was. An unedited file is written
  // back byte for byte, line ends included.
  bool Save();
  bool SaveAs(const std::string& path);
  // Brings the window to the front and, unless it holds changes of its own,
  // reads the file again (with changes, says whether the file changed): what
  // a second start on the same file asks for. True when the window shows it.
  bool RaiseAndReload();

  // The bytes the listing shows, as the text stands, read back as
  // octaview-list --reverse reads a listing: to `path`, its contents
  // replaced (asked first when it exists); or into `path` at the listing's
  // first byte, the rest of the file kept. A cell whose rows disagree is
  // named and the cursor put on it, and the user may have the HEX values
  // taken as they are; a listing out of shape moves the cursor to the line
  // at fault. False when nothing was written.
  bool SaveBytesAs(const std::string& path);
  bool WriteBytesInto(const std::string& path);

  // Marks every cell whose byte differs in `path` (a listing, read back to
  // its bytes, or any other file), in all three rows; false when the
  // comparison failed or was stopped. At most kDifferencesKept are kept.
  bool CompareWith(const std::string& path);
  // The cursor to the next / previous differing byte's RAW cell, going
  // round at either end; false when there is none.
  bool NextDifference();
  bool PreviousDifference();
  // "k of n differences, byte N" after a move, or what the comparison found.
  QString DifferenceStatus() const;
  static constexpr std::size_t kDifferencesKept = 1'000'000;
  // The background of a differing cell's mark.
  static QColor DifferenceBackground() { return QColor(255, 170, 170); }

 public slots:
  void mnuSaveClick();
  void mnuSaveAsClick();
  void mnuFindClick();
  void mnuFindNextClick();
  void mnuFindPreviousClick();
  void mnuValuesClick();
  void mnuByteNumbersHexClick();
  void mnuGoToClick();
  void mnuGoToByteClick();
  void mnuSaveBytesAsClick();
  void mnuWriteBytesIntoClick();
  void mnuCompareWithClick();
  void mnuHelpTopicsClick();
  void mnuAboutClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CursorMoved();
  void ShowValues();
  void FindAgain(bool forward);
  void ShowMatchSegment();
  // Runs step(from, to) over [begin, end) in slices of the listed bytes, the
  // last slice first when `backward`; stops when step returns true (true),
  // or when the user presses Esc or Stop on the progress shown once it
  // takes longer than 0.2 s (false, with stopped_ set).
  bool OverSlices(int64_t begin, int64_t end, bool backward, const std::function<bool(int64_t, int64_t)>& step);
  void Log(const QString& line);
  // The cursor's cell marks with the differences on and near the screen.
  void ShowMarks();
  bool WriteBytes(const std::string& path, ov::BytesPlacement placement);
  bool GoToDifference(std::size_t index);
  // The file a File menu command works on, from the open dialog; empty on Cancel.
  std::string ChooseFile(const std::string& title, bool mustExist);
  void ShowTitle();
  void ShowEncoding();
  void WriteFile(const std::string& path);
  // Runs `step` until it says it is done; past 0.2 s a progress box shows
  // `permille()` and offers to stop. False when stopped.
  bool RunInSteps(const QString& what, const std::function<bool()>& step, const std::function<int()>& permille);
  // Waits, with progress, until the document's lines are all known; false
  // when the user stopped waiting.
  bool LinesReady();
  // Reads the file again, the cursor on the byte it was on; false, after
  // saying why, when it cannot.
  bool ReloadKeepingCursor();
  // A reload the file's watch asks for: at once, or once the last reading's
  // lines are found and kReloadGapMs has passed. True unless it failed.
  bool ReloadSoon();
  void ScheduleReload();
  // The document reads unedited text from a file changed in place.
  bool ReadsChangedFile() const;
  void ShowCellStatus(const QString& status);

  std::unique_ptr<Ui::NotepadWindow> ui_;
  QLabel* lblCell_ = nullptr;
  QLabel* lblPosition_ = nullptr;
  QLabel* lblEncoding_ = nullptr;
  QLabel* lblMatch_ = nullptr;
  ValuesPanel* values_ = nullptr;
  ByteMargin* margin_ = nullptr;
  // Save never overwrites what it did not show: the file as it was read, and
  // watched while the window is open.
  ov::DiskGuard* guard_ = nullptr;
  QTimer* reloadTimer_ = nullptr;
  QElapsedTimer lastReload_;
  bool reloadWaiting_ = false;
  // A Save As the guard's question offered: the user was told the unedited
  // text comes from the file as it is now.
  bool rescuing_ = false;
  QLabel* lblDifference_ = nullptr;
  std::string settingsPath_;
  ov::HelpViewer& help_;
  ov::Launcher& shell_;
  ov::Dialogs& dialogs_;
  std::string path_;
  std::unique_ptr<ov::TextDocument> document_;
  QString findText_;
  bool findMatchCase_ = false;
  bool findBytes_ = false;
  std::vector<uint8_t> findPattern_;
  // The byte match shown (index in the listed bytes, from 0) and how many
  // there are; -1 when none is shown or they are not counted yet. Any edit
  // forgets both.
  int64_t matchAt_ = -1;
  int64_t matchCount_ = -1;
  bool stopped_ = false;
  std::vector<ov::TextView::Mark> cellMarks_;
  // The differing byte numbers of the last comparison, in order.
  std::vector<int64_t> differences_;
  int64_t differing_ = 0;
  std::size_t currentDifference_ = 0;
  bool onDifference_ = false;
  std::string chosenFolder_;
  // Where every change of the cell status is appended, one a line, when
  // OCTAVIEW_NOTEPAD_STATUS_LOG names a file: the key-driven tests read it.
  QByteArray statusLog_;
};
