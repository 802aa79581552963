// Octaview's Notepad: a plain-text window for reading listings, started as
// `octaview --notepad FILE` when the chosen editor is NotePad.EXE. A plain
// editor's tools (fixed-pitch font, Find, Go To, Save), plus, for listings,
// the cell under the cursor highlighted in its segment's three rows, its
// byte number and value in the status bar, Go To Byte, the listing's bytes
// written back to a file, and a comparison with another file. A file of any
// size: the view shows only the lines on screen of a document read from disk
// as needed (document/text_document.h).
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/reverse_job.h"
#include "platform/durable_replace.h"
#include "ui/notepad/cell_editing.h"
#include "ui/notepad/differences.h"
#include "ui/notepad/document_cells.h"
#include "ui/notepad/find.h"
#include "ui/notepad/place_cache.h"
#include "ui/notepad/reload_policy.h"
#include "ui/notepad/text_encoding.h"
#include "ui/notepad/text_view.h"

class ByteMargin;
class QCloseEvent;
class ValuesPanel;
class QLabel;
class QTimer;

namespace Ui {
class NotepadWindow;
}
namespace ov {
class BackgroundTask;
class Dialogs;
class DiskGuard;
class HelpViewer;
class ReplaceDialog;
class Launcher;
class LiveListing;
class TextDocument;
class TextSource;
}

// The help number of the Notepad's topic.
inline constexpr int kNotepadHelpNumber = 400;

class NotepadWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The help viewer, launcher (About's web address) and dialogs must
  // outlive the window. The settings file keeps the text's zoom and View's
  // Byte Offsets from 0 (none: nothing is kept).
  NotepadWindow(const std::string& settingsPath, ov::HelpViewer& help, ov::Launcher& shell, ov::Dialogs& dialogs);
  ~NotepadWindow() override;

  // Reads `path` into the window; raises ov::Exception when it cannot.
  // Edits and their history go, and so does the result of a long operation
  // still running on the text that was shown.
  void Open(const std::string& path);
  // Shows the listing of `path` made from its bytes as they are shown (a
  // live listing), in `encoding`; nothing is written. Raises ov::Exception
  // when the file cannot be read, and the text shown stays.
  void OpenBytes(const std::string& path, ov::ListingEncoding encoding = ov::ListingEncoding::Utf8);
  // Whether a live listing is shown.
  bool ShowsBytes() const { return live_ != nullptr; }
  // The text shown: the live listing, or the document.
  const ov::TextSource& Shown() const;
  // Writes the listing shown to `path`, as octaview-list writes it.
  void SaveListingAs(const std::string& path);
  // Reads the file anew from disk, the cursor kept on the same byte offset
  // (or the end, when the file is now shorter).
  void Reload();
  // Open, for a file the user named: when a save of it was interrupted
  // part-way and its complete new text was kept (FindInterruptedSave), asks
  // whether to open that text instead. Yes: the window shows it as unsaved
  // changes to `path`, which Save completes; No: `path` as it is, the kept
  // text left where it is until a save completes.
  void OpenOfferingInterruptedSave(const std::string& path);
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

  // The long operations below run on a worker thread over the text as it
  // stood when they began; the window answers meanwhile. Past 0.2 s a
  // progress box shows, and Escape or its Stop button stops them. Each one
  // ends with operationEnded(), at once when there was nothing to do; the
  // result of one stopped, or overtaken by an edit or a reload, is dropped.

  // Runs `then` once the document's lines are all known: at once, or after
  // a wait with progress; never when the user stops waiting.
  void WhenLinesReady(std::function<void()> then);
  // Moves the cursor to the RAW cell of byte `byteNumber` of the listed
  // file (a listing that starts at byte K holds K onwards); false when the
  // lines known so far hold no such byte.
  bool GoToByte(int64_t byteNumber);
  // Which bytes the listing holds, as Go To Byte says it: "This listing
  // holds bytes 38 to 137." Counted over the lines known so far.
  std::string HeldBytes() const;
  // Moves the cursor to the start of line `line` (from 1); false past the
  // lines known.
  bool GoToLine(int64_t line);
  // Looks for `text` after the cursor, wrapping round to the start once; a
  // match is selected with the cursor on its first character. `after`
  // hears whether it was found (not when the search was stopped).
  // `forward` false: the last match before the cursor (or the match
  // selected), going round to the end once.
  void FindText(const QString& text, bool matchCase, std::function<void(bool)> after = {}, bool forward = true);
  // Replace: when the selection is a match of `text` (as Find matches it),
  // it is replaced by `with`, one step to undo; then the next match is
  // found and selected. `after` hears whether one was.
  void ReplaceNext(const QString& text, const QString& with, bool matchCase, std::function<void(bool)> after = {});
  // Replace All: every match, from the start, replaced as one step to undo.
  // Worked out on a worker over the text as it stands; `after` hears how
  // many were replaced (not when stopped).
  void ReplaceAll(const QString& text, const QString& with, bool matchCase, std::function<void(int64_t)> after = {});
  ov::ReplaceDialog* Replacer();
  // Reads the file again in `encoding`, asking first when the text holds
  // changes; later reloads of the same file keep that encoding. False when
  // it was not read again.
  bool ReopenWithEncoding(ov::ListingEncoding encoding);
  // Looks for `pattern` in the listed bytes (read back from the HEX rows),
  // after the cursor's byte or before it, going round once. A match puts the
  // cursor on its first byte and highlights all its cells; the status bar
  // says "match k of n".
  void FindBytes(const std::vector<uint8_t>& pattern, bool forward, std::function<void(bool)> after = {});
  // What Find does once its prompt is answered: looks for `text` after the
  // cursor, as text or as bytes (`bytes`); when nothing is found says so,
  // and offers the other mode when that finds it.
  void Find(const QString& text, bool matchCase, bool bytes);
  // Byte numbers shown as offsets from 0 (View > Byte Offsets from 0) in
  // the margin, the status bar, the values panel, Go To Byte and the byte
  // search's words; remembered in the settings file. The listing and the
  // functions here (GoToByte, HeldBytes' callers) keep numbers from 1.
  void SetOffsetsFromZero(bool fromZero);
  bool OffsetsFromZero() const { return offsetsFromZero_; }
  // A byte number from 1 as the user is shown it, and back.
  int64_t ShownByte(int64_t byteNumber) const { return byteNumber - (offsetsFromZero_ ? 1 : 0); }
  int64_t ByteFromShown(int64_t shown) const { return shown + (offsetsFromZero_ ? 1 : 0); }
  // What the status bar says of the last byte search: "match 2 of 5".
  QString MatchStatus() const;
  ValuesPanel* Values() const { return values_; }
  ByteMargin* Margin() const { return margin_; }
  // Writes the text to the current file; fails (after saying why) when it
  // could not, with the file left as it was. An unedited file is written
  // back byte for byte, line ends included. Closing the window while a
  // save runs waits for it.
  void Save();
  void SaveAs(const std::string& path);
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
  // at fault.
  void SaveBytesAs(const std::string& path);
  void WriteBytesInto(const std::string& path);

  // Marks every cell whose byte differs in `path` (a listing, read back to
  // its bytes, or any other file), in all three rows. At most
  // kDifferencesKept are kept.
  void CompareWith(const std::string& path);
  // The cursor to the next / previous differing byte's RAW cell, going
  // round at either end; false when there is none.
  bool NextDifference();
  bool PreviousDifference();
  // "k of n differences, byte N" after a move, or what the comparison found.
  QString DifferenceStatus() const;
  static constexpr std::size_t kDifferencesKept = 1'000'000;
  // The background of a differing cell's mark.
  static QColor DifferenceBackground() { return QColor(255, 170, 170); }
  // Whether a long operation runs.
  bool Busy() const;
  ov::BackgroundTask& Task() const { return *task_; }

 signals:
  // A long operation ended: true when it did what was asked.
  void operationEnded(bool succeeded);

 public slots:
  void mnuSaveClick();
  void mnuSaveAsClick();
  void mnuOpenBytesClick();
  void mnuSaveListingAsClick();
  void mnuFindClick();
  void mnuFindNextClick();
  void mnuFindPreviousClick();
  void mnuReplaceClick();
  void mnuValuesClick();
  void mnuByteNumbersHexClick();
  void mnuOffsetsFromZeroClick();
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
  // A file dropped on the text: opened, after asking when the text holds
  // changes.
  void OpenDropped(const QString& path);
  // A job's result is still wanted while the window shows the same text.
  std::function<bool()> SameText() const;
  // An error a job raised, shown in the error box.
  void ShowFailure(std::exception_ptr error);
  // Runs a job for a long operation; `done` sees its result.
  // (`failed`: the error box, unless given).
  template <class Job, class Done>
  void Run(const QString& what, Job job, Done done, std::function<void(std::exception_ptr)> failed = {});
  void Ended(bool succeeded);

  void CursorMoved();
  std::optional<ov::ListingCell> CursorCell();
  void ShowValues();
  void FindAgain(bool forward);
  // After a search found nothing: says so, and when `text` is found in the
  // other mode (as bytes after a text search, or the reverse), offers that
  // mode; looked for on the runner, over the text as it stands.
  void OfferOtherFindMode(const std::string& text, bool forward);
  void ShowMatchSegment();
  void ShowByteSearch();
  void ShowDifferenceStatus();
  // The cursor's cell, the differences near the screen and the byte match.
  void ShowMarks();
  void WriteBytes(const std::string& path, ov::BytesPlacement placement, bool hexAsItIs);
  bool GoToDifference(std::size_t index);
  // The file a File menu command works on, from the open dialog; empty on Cancel.
  std::string ChooseFile(const std::string& title, bool mustExist);
  void ShowTitle();
  // What every opening does once the text shown is the new one.
  void Opened(const std::string& path);
  void ShowFileActions();
  void ShowEncoding();
  void ShowUndoRedo();
  // Reads the file again, the cursor on the byte it was on; false, after
  // saying why, when it cannot.
  bool ReloadKeepingCursor();
  bool ReadOffsetsFromZero() const;
  void ApplyOffsetsFromZero(bool fromZero);
  // The kept text of an interrupted save of `path`, shown as changes to it.
  void OpenInterruptedSave(const std::string& path, const std::string& kept);
  // Scrolls so that the line holding `topOffset` is the top line again,
  // now or once the lines reach it.
  void KeepTopLine(int64_t topOffset);
  // A reload the file's watch asks for: at once, or later as the reload
  // policy says. True unless it failed.
  bool ReloadSoon();
  void Follow(const ov::ReloadPolicy::Step& step);
  int64_t SinceLastReload() const;
  // The document reads unedited text from a file changed in place.
  bool ReadsChangedFile() const;
  void ShowCellStatus(const QString& status);
  // Keys typed on a listing's cells set bytes (cell_editing); none when
  // the key is ordinary text editing.
  std::optional<bool> TypeOnCells(ov::TextView::TypedKey key, const QString& text);
  void RefuseKey(const std::string& why);
  // The text and what to put instead, in the file's encoding; false, after
  // saying why, when the encoding cannot hold them.
  bool EncodeReplace(const QString& text, const QString& with, std::string& pattern, std::string& replacement);
  // After saving the text shown to the file it was read from: when that
  // file was replaced by a new one (so the bytes the text reads from the
  // old one are as they were), the document stays, with its history, and
  // so does the view: true. False: the file was rewritten in place and
  // must be read again.
  bool KeepAfterSave(const std::string& path);
  // Reads `path` again after a save, the cursor and the scrolling kept.
  bool ReopenAfterSave(const std::string& path);

  std::unique_ptr<Ui::NotepadWindow> ui_;
  QLabel* lblCell_ = nullptr;
  QLabel* lblPosition_ = nullptr;
  QLabel* lblEncoding_ = nullptr;
  QLabel* lblMatch_ = nullptr;
  QLabel* lblDifference_ = nullptr;
  QLabel* lblOverwrite_ = nullptr;
  std::string settingsPath_;
  ValuesPanel* values_ = nullptr;
  ByteMargin* margin_ = nullptr;
  // Save never overwrites what it did not show: the file as it was read, and
  // watched while the window is open.
  ov::DiskGuard* guard_ = nullptr;
  QTimer* reloadTimer_ = nullptr;
  QElapsedTimer lastReload_;
  ov::ReloadPolicy reloadPolicy_;
  // A Save As the guard's question offered: the user was told the unedited
  // text comes from the file as it is now.
  bool rescuing_ = false;
  ov::HelpViewer& help_;
  ov::Launcher& shell_;
  ov::Dialogs& dialogs_;
  // View's Byte Offsets from 0, remembered in the settings file.
  bool offsetsFromZero_ = false;
  std::string path_;
  // The file as recorded at open: a Save recreates a file deleted meanwhile
  // with its mode, owner, extended attributes and ACLs.
  ov::FileAttributes attributes_;
  std::unique_ptr<ov::TextDocument> document_;
  std::shared_ptr<const ov::LiveListing> live_;
  // Bumped by every opening: what ran on the text before is of no use.
  uint64_t opened_ = 0;
  ov::BackgroundTask* task_ = nullptr;
  bool saving_ = false;
  // The window was asked to close while a save ran: it closes after it.
  bool closeAfterSave_ = false;
  ov::PlaceCache places_;
  ov::CellTypist typist_;
  QString findText_;
  bool findMatchCase_ = false;
  bool findBytes_ = false;
  ov::ByteSearch byteSearch_;
  std::optional<ov::ListingCell> cursorCell_;
  // What waits for the lines, in order, and the job that waits for them:
  // keys typed while the lines are found are all kept.
  std::vector<std::function<void()>> afterLines_;
  uint64_t linesWait_ = 0;
  ov::DifferenceWalk differences_;
  std::string chosenFolder_;
  ov::ReplaceDialog* replacer_ = nullptr;
  // The encoding the user chose for the file shown, kept while it is.
  std::optional<ov::ListingEncoding> chosenEncoding_;
};
