// Octaview's Notepad: a plain-text window for reading listings, started as
// `octaview --notepad FILE` when the chosen editor is NotePad.EXE. A plain
// editor's tools (fixed-pitch font, Find, Go To, Save, Word Wrap), plus, for
// listings, the cell under the cursor highlighted in its segment's three
// rows, its byte number and value in the status bar, and Go To Byte.
#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "ui/notepad/text_encoding.h"

class ByteMargin;
class QCloseEvent;
class ValuesPanel;
class QLabel;
class QPlainTextEdit;

namespace Ui {
class NotepadWindow;
}
namespace ov {
class Dialogs;
class HelpViewer;
class Launcher;
}

// The help number of the Notepad's topic.
inline constexpr int kNotepadHelpNumber = 400;

class NotepadWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `settingsPath`: the settings file that remembers Word Wrap. The help
  // viewer, launcher (About's web address) and dialogs must outlive the
  // window.
  NotepadWindow(std::string settingsPath, ov::HelpViewer& help, ov::Launcher& shell, ov::Dialogs& dialogs);
  ~NotepadWindow() override;

  // Reads `path` into the window; raises ov::Exception when it cannot.
  void Open(const std::string& path);

  // The text the status bar shows for the cell under the cursor: "Byte 51:
  // decimal 65, hex 41" (the byte's number in the listed file), or empty off
  // the cells.
  QString CellStatus() const;
  ov::TextEncoding Encoding() const { return encoding_; }
  QPlainTextEdit* Editor() const;

  // Moves the cursor to the RAW cell of byte `byteNumber` of the listed
  // file (a listing that starts at byte K holds K onwards); false when the
  // listing holds no such byte.
  bool GoToByte(int64_t byteNumber);
  // Which bytes the listing holds, as Go To Byte says it: "This listing
  // holds bytes 38 to 137."
  std::string HeldBytes() const;
  // Moves the cursor to the start of line `line` (from 1); false past the end.
  bool GoToLine(int line);
  // Looks for `text` after the cursor (before it when not `forward`),
  // going round to the other end once.
  bool FindText(const QString& text, bool matchCase, bool forward = true);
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
  // could not, with the file left as it was. A file whose line ends would
  // not all come back as they were is written only when the user agrees.
  bool Save();
  bool SaveAs(const std::string& path);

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
  void mnuWordWrapClick();
  void mnuHelpTopicsClick();
  void mnuAboutClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // True unless saving would change line ends and the user says not to.
  bool LineEndsMayChange();
  void CursorMoved();
  void ShowValues();
  void FindAgain(bool forward);
  // Runs step(from, to) over [begin, end) in slices of the listed bytes, the
  // last slice first when `backward`; stops when step returns true (true),
  // or when the user presses Esc or Stop on the progress shown once it
  // takes longer than 0.2 s (false, with stopped_ set).
  bool OverSlices(int64_t begin, int64_t end, bool backward, const std::function<bool(int64_t, int64_t)>& step);
  void Log(const QString& line);
  void ShowTitle();
  void ApplyWordWrap(bool wrap);
  void WriteFile(const std::string& path);

  std::unique_ptr<Ui::NotepadWindow> ui_;
  QLabel* lblCell_ = nullptr;
  QLabel* lblPosition_ = nullptr;
  QLabel* lblEncoding_ = nullptr;
  QLabel* lblMatch_ = nullptr;
  ValuesPanel* values_ = nullptr;
  ByteMargin* margin_ = nullptr;
  std::string settingsPath_;
  ov::HelpViewer& help_;
  ov::Launcher& shell_;
  ov::Dialogs& dialogs_;
  std::string path_;
  ov::TextEncoding encoding_ = ov::TextEncoding::kUtf8;
  bool crlf_ = false;
  // Writing the text back keeps every line end as it was read (see
  // DecodedText::uniformLineEnds).
  bool uniformLineEnds_ = true;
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
  // Where every change of the cell status is appended, one a line, when
  // OCTAVIEW_NOTEPAD_STATUS_LOG names a file: the key-driven tests read it.
  QByteArray statusLog_;
};
