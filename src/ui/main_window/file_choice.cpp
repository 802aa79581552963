// The main window's file choices: the input (Browse, measured at once) and
// the listing (Browse for output, asked before overwriting), each refusing a
// name that no line can hold and a file that is no regular file.
#include <QLineEdit>

#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/fileio.h"
#include "platform/text.h"
#include "settings/appdir.h"
#include "settings/inifile.h"
#include "ui/main_window/Octaview.h"
#include "ui_Octaview.h"

void TfrmOctaview::cmdBrowseClick() {
  {
    // Each choice starts from the path last processed, not the last pick.
    ov::TIniFile settings(SettingsPath());
    InputFileName = settings.ReadString("Files", "Input", "");
    ui->txtOpenFile->setText(QString::fromStdString(InputFileName));
  }
  dlgOpen_.SetOptions(ov::ofPathMustExist | ov::ofFileMustExist);
  dlgOpen_.SetFilter("All Files (*.*)|*.*");
  dlgOpen_.SetFileName(InputFileName);
  dlgOpen_.SetTitle("");
  InputFileName = dlgOpen_.Execute() ? dlgOpen_.FileName() : std::string();
  TakeInputChoice();
}

void TfrmOctaview::ChooseInputFile(const std::string& path) {
  Guarded(&TfrmOctaview::TakeInputFromCommandLine)(path);
}

void TfrmOctaview::TakeInputFromCommandLine(const std::string& path) {
  // The dialog hands back a full path; a name given relative to the folder
  // the program was started in is made one too, so that the settings file
  // keeps a name that still works from anywhere. Nothing is resolved or
  // opened here.
  std::error_code ignored;
  const std::filesystem::path full = path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, ignored);
  InputFileName = full.empty() ? path : full.string();
  TakeInputChoice();
}

void TfrmOctaview::TakeInputChoice() {
  if (RefusedLineBreak(InputFileName, ui->txtOpenFile)) return;
  ui->txtOpenFile->setText(QString::fromStdString(InputFileName));
  if (ov::IsBlank(ui->txtOpenFile->text().toStdString())) {
    dialogs_->ShowMessage("No File to Process.");
    return;
  }
  // Opened for reading only: a read-only file is measured like any other.
  int64_t size = 0;
  try {
    size = ov::MeasureFile(InputFileName);
  } catch (const ov::ENotAFile& e) {
    // A FIFO or device is no choice: refused as a line break is.
    RefuseChoice(InputFileName, ui->txtOpenFile, e.Message());
    return;
  }
  ui->txtTotal->setText(QString::number(size));
}

void TfrmOctaview::cmdBrowseOutClick() {
  {
    ov::TIniFile settings(SettingsPath());
    // The first proposal: where the user keeps documents (ListingDir()).
    OutputFileName = settings.ReadString("Files", "Output", ov::ListingDir() + "Output.txt");
    ui->txtOutFile->setText(QString::fromStdString(OutputFileName));
  }
  dlgOpen_.SetOptions(ov::ofPathMustExist);
  dlgOpen_.SetFilter("TextFiles (*.txt)|*.txt|All Files (*.*)|*.*");
  dlgOpen_.SetInitialDir(ov::ListingDir());
  dlgOpen_.SetDefaultExt(".txt");
  dlgOpen_.SetFileName(OutputFileName);
  dlgOpen_.SetTitle("");
  OutputFileName = dlgOpen_.Execute() ? dlgOpen_.FileName() : std::string();
  if (RefusedLineBreak(OutputFileName, ui->txtOutFile)) return;
  try {
    ov::RefuseAsListing(OutputFileName);
  } catch (const ov::ENotAFile& e) {
    // Asked "Overwrite?", Yes would only lead to the same refusal at Process.
    RefuseChoice(OutputFileName, ui->txtOutFile, e.Message());
    return;
  }
  ui->txtOutFile->setText(QString::fromStdString(OutputFileName));
  // The dialog accepts existing files without asking, so we ask.
  if (ov::FileExists(OutputFileName) &&
      dialogs_->MessageDlg("File " + OutputFileName + " Exists." + "\r\n" + "Overwrite?") == ov::mrNo) {
    OutputFileName.clear();
    ui->txtOutFile->clear();
  }
}

bool TfrmOctaview::RefusedLineBreak(std::string& chosen, QLineEdit* field) {
  if (!ov::HoldsLineBreak(chosen)) return false;
  // Such a name would split the line the settings file and the listing give
  // it.
  RefuseChoice(chosen, field, ov::LineBreakInNameText(chosen));
  return true;
}

void TfrmOctaview::RefuseChoice(std::string& chosen, QLineEdit* field, const std::string& message) {
  // The choice ends empty, as after a cancel, before the message shows.
  chosen.clear();
  field->clear();
  dialogs_->ShowMessage(message);
}
