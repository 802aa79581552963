#include "ui/Octaview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QShowEvent>

#include "platform/errors.h"
#include "platform/fileio.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "settings/appdir.h"
#include "settings/inifile.h"
#include "ui_Octaview.h"

#include "ui/TavrixAbout.h"
#include "ui/control_habits.h"
#include "ui/group_box_style.h"
#include "ui/help_window.h"

// The icon lives in this static library's resources, which the linker would
// drop unless something refers to them.
static void InitOctaviewResources() { Q_INIT_RESOURCE(octaview); }

namespace {

const char kHelpProperty[] = "helpContext";

int OwnHelpNumber(const QObject* o) { return o != nullptr ? o->property(kHelpProperty).toInt() : 0; }

std::unique_ptr<ov::Dialogs> DefaultDialogsFor(const TfrmOctaview::Services& s, QWidget* owner) {
  if (s.dialogs != nullptr) return nullptr;
  return std::make_unique<ov::QtDialogs>(owner);
}

std::unique_ptr<ov::Launcher> DefaultLauncherFor(const TfrmOctaview::Services& s) {
  if (s.launcher != nullptr) return nullptr;
  return std::make_unique<ov::ShellLauncher>();
}

}  // namespace

namespace {

std::unique_ptr<ov::HelpViewer> DefaultHelpFor(const TfrmOctaview::Services& s) {
  if (s.help != nullptr) return nullptr;
  return std::make_unique<ov::HelpWindow>();
}

}  // namespace

TfrmOctaview::TfrmOctaview(QWidget* parent) : TfrmOctaview(Services{}, parent) {}

TfrmOctaview::TfrmOctaview(const Services& services, QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::frmOctaview>()),
      ownDialogs_(DefaultDialogsFor(services, this)),
      ownLauncher_(DefaultLauncherFor(services)),
      ownHelp_(DefaultHelpFor(services)),
      dialogs_(services.dialogs != nullptr ? services.dialogs : ownDialogs_.get()),
      launcher_(services.launcher != nullptr ? services.launcher : ownLauncher_.get()),
      help_(services.help != nullptr ? services.help : ownHelp_.get()),
      settingsPath_(services.settingsPath),
      dlgOpen_(*dialogs_) {
  InitOctaviewResources();
  ui->setupUi(this);
  ApplyFontSizes();
  ApplyPlatformHabits();
  NameSeparators();
  ov::ApplyAutoHotkeys(ui->mnu);
  // The form's size is the client area's; the menu bar comes on top of it.
  resize(width(), height() + ui->mnu->sizeHint().height());
  move(property("designedPos").toPoint());
  ui->txtOpenFile->setFocus();
  progress_ = std::make_unique<ov::WidgetProgress>(ui->pgb, ui->ssb->Panel(0), this);
  Connect();
  FormCreate();
}

TfrmOctaview::~TfrmOctaview() = default;

void TfrmOctaview::ApplyFontSizes() {
  // Pixel sizes keep the texts in the boxes they were designed for,
  // whatever the screen's dots per inch.
  QList<QWidget*> widgets{this};
  widgets += findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    const QVariant px = w->property("fontPixelSize");
    if (!px.isValid()) continue;
    QFont font = w->font();
    font.setPixelSize(px.toInt());
    w->setFont(font);
  }
}

void TfrmOctaview::ApplyPlatformHabits() {
  ov::KeepCheckedRadioTheTabStop({ui->rb1k, ui->rb8K, ui->rbUser, ui->rbTotal});
  for (QLineEdit* edit : {ui->txtOpenFile, ui->txtOutFile, ui->txtUser}) ov::AutoSelectOnEntry(edit);
  // The size is the one thing to read there: from its first digit, in the
  // window-text colour on the yellow (bold from the form), though disabled.
  ov::ShowFromFirstCharacter(ui->txtTotal);
  ov::ReadableWhileDisabled(ui->txtTotal);
  ov::UsePlatformGroupBoxLook(ui->GroupBox1);
}

void TfrmOctaview::NameSeparators() {
  const std::pair<QMenu*, const char*> separators[] = {
      {ui->mnuFile, "N1"}, {ui->mnuHelp, "N2"}, {ui->mnuOptions, "N3"}};
  for (const auto& [menu, name] : separators)
    for (QAction* a : menu->actions())
      if (a->isSeparator()) a->setObjectName(QLatin1String(name));
}

void TfrmOctaview::Connect() {
  connect(ui->cmdBrowse, &QPushButton::clicked, this, &TfrmOctaview::cmdBrowseClick);
  connect(ui->cmdBrowseOut, &QPushButton::clicked, this, &TfrmOctaview::cmdBrowseOutClick);
  connect(ui->cmdProcess, &QPushButton::clicked, this, &TfrmOctaview::cmdProcessClick);
  connect(ui->cmdClose, &QPushButton::clicked, this, &TfrmOctaview::cmdCloseClick);

  // A radio button reacts only on becoming checked.
  const std::pair<QRadioButton*, void (TfrmOctaview::*)()> radios[] = {
      {ui->rb1k, &TfrmOctaview::rb1kClick},
      {ui->rb8K, &TfrmOctaview::rb8KClick},
      {ui->rbUser, &TfrmOctaview::rbUserClick},
      {ui->rbTotal, &TfrmOctaview::rbTotalClick}};
  for (const auto& [button, reaction] : radios) {
    connect(button, &QRadioButton::toggled, this, [this, reaction = reaction](bool checked) {
      if (checked) (this->*reaction)();
    });
  }

  const std::pair<QAction*, void (TfrmOctaview::*)()> items[] = {
      {ui->mnuFileOpen, &TfrmOctaview::mnuFileOpenClick},
      {ui->mnuFileOutput, &TfrmOctaview::mnuFileOutputClick},
      {ui->mnuProcess, &TfrmOctaview::mnuProcessClick},
      {ui->mnuExit, &TfrmOctaview::mnuExitClick},
      {ui->mnuK1, &TfrmOctaview::mnuK1Click},
      {ui->mnuK8, &TfrmOctaview::mnuK8Click},
      {ui->mnuUserSet, &TfrmOctaview::mnuUserSetClick},
      {ui->mnuTotalFile, &TfrmOctaview::mnuTotalFileClick},
      {ui->mnuSetEditor, &TfrmOctaview::mnuSetEditorClick},
      {ui->mnuContextHelp, &TfrmOctaview::mnuContextHelpClick},
      {ui->mnuAbout, &TfrmOctaview::mnuAboutClick}};
  for (const auto& [item, reaction] : items) connect(item, &QAction::triggered, this, reaction);

  // F1 on a control; in an open menu or the menu bar the event filter answers.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] {
    ov::RunReaction(*dialogs_, [this] { ShowHelp(HelpNumberFor(QApplication::focusWidget())); });
  });
  ui->mnu->installEventFilter(this);
  for (QMenu* menu : {ui->mnuFile, ui->mnuOptions, ui->mnuHelp}) menu->installEventFilter(this);
  for (QRadioButton* button : {ui->rb1k, ui->rb8K, ui->rbUser, ui->rbTotal}) button->installEventFilter(this);
  for (QPushButton* button : {ui->cmdBrowse, ui->cmdBrowseOut, ui->cmdProcess, ui->cmdClose})
    button->installEventFilter(this);
}

// ---- Help ------------------------------------------------------------------------------

int TfrmOctaview::HelpNumberFor(const QWidget* control) const {
  if (control == nullptr || control->window() != this) return OwnHelpNumber(this);
  for (const QWidget* w = control; w != nullptr; w = w->parentWidget()) {
    if (w == ui->mnu) {
      // The menu bar has the focus while it is worked from the keyboard.
      const QAction* title = ui->mnu->activeAction();
      if (title != nullptr && title->menu() != nullptr) return HelpNumberFor(title->menu(), nullptr);
    }
    if (const int n = OwnHelpNumber(w)) return n;
    if (w == this) break;
  }
  return OwnHelpNumber(this);
}

int TfrmOctaview::HelpNumberFor(const QMenu* menu, const QAction* item) const {
  if (const int n = OwnHelpNumber(item)) return n;
  for (const QWidget* w = menu; w != nullptr; w = w->parentWidget())
    if (const int n = OwnHelpNumber(w)) return n;
  return OwnHelpNumber(this);
}

void TfrmOctaview::ShowHelp(int number) {
  help_->WinHelp(ov::ApplicationHelpFile(), ov::HelpViewer::HELP_CONTEXT, number);
}

bool TfrmOctaview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
    // Both Browse buttons use B. Qt would only move the focus between them;
    // the platform presses the first button in the window's order.
    const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
    for (QPushButton* button : findChildren<QPushButton*>()) {
      if (QKeySequence::mnemonic(button->text()) == key && button->isEnabled() && button->isVisible()) {
        button->animateClick();
        return true;
      }
    }
  }
  if (event->type() == QEvent::KeyPress && !arrowNavigation_ && qobject_cast<QRadioButton*>(watched) != nullptr) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
      // Qt checks the next button (running its reaction) and only then moves
      // the focus onto it; the platform moves the focus first. So a focus
      // move that the reaction made is made again afterwards.
      arrowNavigation_ = true;
      focusByReaction_ = nullptr;
      QCoreApplication::sendEvent(watched, event);
      arrowNavigation_ = false;
      if (focusByReaction_ != nullptr) focusByReaction_->setFocus();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      ov::RunReaction(*dialogs_, [&] { ShowHelp(HelpNumberFor(menu, menu->activeAction())); });
      return true;
    }
    if (watched == ui->mnu) {
      ov::RunReaction(*dialogs_, [&] { ShowHelp(HelpNumberFor(ui->mnu)); });
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfrmOctaview::mnuContextHelpClick() {
  ov::RunReaction(*dialogs_, [this] {
    help_->WinHelp(ov::ApplicationHelpFile(), ov::HelpViewer::HELP_FINDER, 0);
  });
}

// ---- Creation, showing, closing ---------------------------------------------------------

void TfrmOctaview::FormCreate() {
  ov::RunReaction(*dialogs_, [this] {
    ui->lblWarning->setText(QStringLiteral(
        "****  WARNING ****\r\n"
        "Data expands by a MINIMUM of 20x\r\n"
        "Use least size possible\r\n"
        "to identify the structure"));
  });
}

void TfrmOctaview::showEvent(QShowEvent* event) {
  // Runs before the window is mapped, so a dialog the editor check opens is
  // seen first.
  if (!formShown_ && !event->spontaneous()) {
    formShown_ = true;
    FormShow();
  }
  QMainWindow::showEvent(event);
}

void TfrmOctaview::cmdCloseClick() {
  ov::RunReaction(*dialogs_, [this] { close(); });
}

void TfrmOctaview::mnuExitClick() {
  ov::RunReaction(*dialogs_, [this] { ui->cmdClose->click(); });
}

void TfrmOctaview::FormClose(CloseAction& action) {
  const bool asked = ov::RunReaction(*dialogs_, [&] {
    if (dialogs_->MessageDlg("Confirm Close?") != ov::mrYes) action = caNone;
  });
  if (!asked) action = caNone;
}

void TfrmOctaview::closeEvent(QCloseEvent* event) {
  CloseAction action = caHide;
  FormClose(action);
  if (action == caNone) {
    event->ignore();
    return;
  }
  event->accept();
  // The main window's close ends the program, even with the help viewer open.
  QCoreApplication::quit();
}

// ---- Size options -------------------------------------------------------------------------

ov::SizeChoice TfrmOctaview::SizeChoice() const {
  if (ui->rb1k->isChecked()) return ov::SizeChoice::First1K;
  if (ui->rb8K->isChecked()) return ov::SizeChoice::First8K;
  if (ui->rbUser->isChecked()) return ov::SizeChoice::UserSpecified;
  return ov::SizeChoice::TotalFile;
}

void TfrmOctaview::rbUserClick() {
  ov::RunReaction(*dialogs_, [this] {
    ui->txtUser->setEnabled(true);
    ui->txtUser->setFocus();
    if (arrowNavigation_) focusByReaction_ = ui->txtUser;
  });
}

void TfrmOctaview::rb1kClick() {
  ov::RunReaction(*dialogs_, [this] { ui->txtUser->setEnabled(false); });
}

void TfrmOctaview::rb8KClick() {
  ov::RunReaction(*dialogs_, [this] { ui->txtUser->setEnabled(false); });
}

void TfrmOctaview::rbTotalClick() {
  ov::RunReaction(*dialogs_, [this] { ui->txtUser->setEnabled(false); });
}

void TfrmOctaview::mnuK1Click() {
  ov::RunReaction(*dialogs_, [this] { ui->rb1k->setChecked(true); });
}

void TfrmOctaview::mnuK8Click() {
  ov::RunReaction(*dialogs_, [this] { ui->rb8K->setChecked(true); });
}

void TfrmOctaview::mnuUserSetClick() {
  ov::RunReaction(*dialogs_, [this] {
    ui->rbUser->setChecked(true);
    ui->txtUser->setFocus();
  });
}

void TfrmOctaview::mnuTotalFileClick() {
  ov::RunReaction(*dialogs_, [this] { ui->rbTotal->setChecked(true); });
}

// ---- Files and Process ---------------------------------------------------------------------

void TfrmOctaview::cmdBrowseClick() {
  ov::RunReaction(*dialogs_, [this] {
    {
      // Each choice starts from the path last processed, not the last pick.
      ov::TIniFile settings(SettingsPath());
      InputFileName = settings.ReadString("Files", "Input", "");
      ui->txtOpenFile->setText(QString::fromStdString(InputFileName));
    }
    dlgOpen_.SetOptions(ov::ofReadOnly | ov::ofPathMustExist | ov::ofFileMustExist);
    dlgOpen_.SetFilter("All Files (*.*)|*.*");
    dlgOpen_.SetFileName(InputFileName);
    dlgOpen_.SetTitle("");
    InputFileName = dlgOpen_.Execute() ? dlgOpen_.FileName() : std::string();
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
  });
}

void TfrmOctaview::cmdBrowseOutClick() {
  ov::RunReaction(*dialogs_, [this] {
    {
      ov::TIniFile settings(SettingsPath());
      OutputFileName = settings.ReadString("Files", "Output", ov::AppDir() + "Output.txt");
      ui->txtOutFile->setText(QString::fromStdString(OutputFileName));
    }
    dlgOpen_.SetOptions(ov::ofHideReadOnly | ov::ofPathMustExist);
    dlgOpen_.SetFilter("TextFiles (*.txt)|*.txt|All Files (*.*)|*.*");
    dlgOpen_.SetInitialDir(ov::AppDir());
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
  });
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

void TfrmOctaview::mnuFileOpenClick() {
  ov::RunReaction(*dialogs_, [this] { ui->cmdBrowse->click(); });
}

void TfrmOctaview::mnuFileOutputClick() {
  ov::RunReaction(*dialogs_, [this] { ui->cmdBrowseOut->click(); });
}

void TfrmOctaview::mnuProcessClick() {
  ov::RunReaction(*dialogs_, [this] { ui->cmdProcess->click(); });
}

ov::ProgressSink& TfrmOctaview::Progress() { return *progress_; }

std::string TfrmOctaview::SettingsPath() const {
  return settingsPath_.empty() ? ov::SettingsFilePath() : settingsPath_;
}

void TfrmOctaview::cmdProcessClick() {
  ov::RunReaction(*dialogs_, [this] {
    ov::ProcessRequest request;
    request.openFileText = ui->txtOpenFile->text().toStdString();
    request.outFileText = ui->txtOutFile->text().toStdString();
    request.inputFileName = InputFileName;
    request.outputFileName = OutputFileName;
    request.sizeChoice = SizeChoice();
    request.userText = ui->txtUser->text().toStdString();
    request.totalText = ui->txtTotal->text().toStdString();
    request.editorFileName = EditorFileName;
    request.settingsPath = SettingsPath();
    // The message box is modal, so the editor starts only after the
    // completion box is closed.
    ov::RunProcessCommand(request, *progress_, *dialogs_, launcher_);
  });
}

// ---- The editor ------------------------------------------------------------------------------

std::string TfrmOctaview::GetWindowsDir() const {
  std::string dir = ov::WindowsDirectory();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

void TfrmOctaview::FormShow() {
  ov::RunReaction(*dialogs_, [this] {
    ov::TIniFile settings(SettingsPath());
    EditorFileName = settings.ReadString("Options", "Editor", "");
    if (ov::IsBlank(EditorFileName)) {
      const std::string windowsDir = GetWindowsDir();
      LocateEditor(settings, &windowsDir, "NotePad.EXE");
    }
  });
}

void TfrmOctaview::mnuSetEditorClick() {
  ov::RunReaction(*dialogs_, [this] {
    ov::TIniFile settings(SettingsPath());
    // The recorded editor replaces the one in memory, also the fallback.
    EditorFileName = settings.ReadString("Options", "Editor", "");
    LocateEditor(settings, nullptr, EditorFileName);
  });
}

void TfrmOctaview::LocateEditor(ov::TIniFile& settings, const std::string* initialDir,
                                const std::string& proposal) {
  dlgOpen_.SetTitle("Locate Editor for displaying results...");
  if (initialDir != nullptr) dlgOpen_.SetInitialDir(*initialDir);
  dlgOpen_.SetFileName(proposal);
  // Only the name the dialog holds afterwards counts: a cancelled dialog
  // still holds the proposal.
  dlgOpen_.Execute();
  const std::string chosen = dlgOpen_.FileName();
  if (!ov::IsBlank(chosen)) {
    EditorFileName = chosen;
    settings.WriteString("Options", "Editor", chosen);
  } else {
    dialogs_->ShowMessage("No Editor chosen, Defaulting to Notepad");
    EditorFileName = GetWindowsDir() + "Notepad.EXE";
  }
}

// ---- About -------------------------------------------------------------------------------------

void TfrmOctaview::mnuAboutClick() {
  ov::RunReaction(*dialogs_, [this] {
    // A new box for each showing, owned by this window, destroyed on return.
    TTavrixAboutForm box(this, *launcher_, dialogs_);
    box.exec();
  });
}
