#include "ui/main_window/Octaview.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QShowEvent>

#include "platform/shell.h"
#include "settings/appdir.h"
#include "settings/inifile.h"
#include "ui_Octaview.h"

#include "ui/about/TavrixAbout.h"
#include "ui/common/control_habits.h"
#include "ui/common/designed_layout.h"
#include "ui/common/group_box_style.h"
#include "ui/common/screen_centre.h"
#include "ui/main_window/editor_choice.h"
#include "ui/main_window/help_routing.h"
#include "ui/help/help_window.h"

// The icon lives in this static library's resources, which the linker would
// drop unless something refers to them.
static void InitOctaviewResources() { Q_INIT_RESOURCE(octaview); }

namespace {

std::unique_ptr<ov::Dialogs> DefaultDialogsFor(const TfrmOctaview::Services& s, QWidget* owner) {
  if (s.dialogs != nullptr) return nullptr;
  return std::make_unique<ov::QtDialogs>(owner);
}

std::unique_ptr<ov::Launcher> DefaultLauncherFor(const TfrmOctaview::Services& s) {
  if (s.launcher != nullptr) return nullptr;
  return std::make_unique<ov::ShellLauncher>();
}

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
  ApplyDesktopHabits();
  NameSeparators();
  ov::ApplyAutoHotkeys(ui->mnu);
  // The form's size is the client area's; the menu bar comes on top of it.
  resize(width(), height() + ui->mnu->sizeHint().height());
  move(property("designedPos").toPoint());
  // The designed place reaches past a small screen's free area (1024x768 at
  // scale factor 2): there the window moves onto it.
  ov::KeepOnScreenWhenShown(this);
  ui->txtOpenFile->setFocus();
  progress_ = std::make_unique<ov::WidgetProgress>(ui->pgb, ui->ssb->Panel(0), this);
  ConnectReactions();
  Guarded(&TfrmOctaview::FormCreate)();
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

void TfrmOctaview::ApplyDesktopHabits() {
  ov::KeepCheckedRadioTheTabStop({ui->rb1k, ui->rb8K, ui->rbUser, ui->rbTotal});
  for (QLineEdit* edit : {ui->txtOpenFile, ui->txtOutFile, ui->txtUser}) ov::AutoSelectOnEntry(edit);
  // The size is the one thing to read there: from its first digit, black on
  // the yellow (both fixed by the form, whatever the desktop's palette, bold).
  // The field is read-only and out of the Tab order (from the form), not
  // disabled, so a screen reader gives its value rather than passing it over.
  ov::ShowFromFirstCharacter(ui->txtTotal);
  ov::UseDesktopGroupBoxLook(ui->GroupBox1, new ov::DesignedLayoutStyle);
  // After the font sizes: the layout is checked against the final fonts.
  ov::KeepDesignedLayout(ui->centralwidget);
}

void TfrmOctaview::NameSeparators() {
  const std::pair<QMenu*, const char*> separators[] = {
      {ui->mnuFile, "N1"}, {ui->mnuHelp, "N2"}, {ui->mnuOptions, "N3"}};
  for (const auto& [menu, name] : separators)
    for (QAction* a : menu->actions())
      if (a->isSeparator()) a->setObjectName(QLatin1String(name));
}

void TfrmOctaview::ConnectReactions() {
  Connect(ui->cmdBrowse, &QPushButton::clicked, &TfrmOctaview::cmdBrowseClick);
  Connect(ui->cmdBrowseOut, &QPushButton::clicked, &TfrmOctaview::cmdBrowseOutClick);
  Connect(ui->cmdProcess, &QPushButton::clicked, &TfrmOctaview::cmdProcessClick);
  Connect(ui->cmdClose, &QPushButton::clicked, &TfrmOctaview::cmdCloseClick);

  // A radio button reacts only on becoming checked.
  const std::pair<QRadioButton*, void (TfrmOctaview::*)()> radios[] = {
      {ui->rb1k, &TfrmOctaview::rbFixedSizeClick},
      {ui->rb8K, &TfrmOctaview::rbFixedSizeClick},
      {ui->rbUser, &TfrmOctaview::rbUserClick},
      {ui->rbTotal, &TfrmOctaview::rbFixedSizeClick}};
  for (const auto& [button, reaction] : radios) {
    connect(button, &QRadioButton::toggled, this, [reaction = Guarded(reaction)](bool checked) {
      if (checked) reaction();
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
  for (const auto& [item, reaction] : items) Connect(item, &QAction::triggered, reaction);

  // Owned by the window, as Qt children are.
  new ov::HelpRouting(this, ui->mnu, {ui->mnuFile, ui->mnuOptions, ui->mnuHelp}, Guarded(&TfrmOctaview::ShowHelp));
  // The desktop habits below watch the buttons' keys and the menus' access keys.
  ui->mnu->installEventFilter(this);
  for (QMenu* menu : {ui->mnuFile, ui->mnuOptions, ui->mnuHelp}) menu->installEventFilter(this);
  for (QRadioButton* button : {ui->rb1k, ui->rb8K, ui->rbUser, ui->rbTotal}) button->installEventFilter(this);
  for (QPushButton* button : {ui->cmdBrowse, ui->cmdBrowseOut, ui->cmdProcess, ui->cmdClose})
    button->installEventFilter(this);
}

// ---- Help ------------------------------------------------------------------------------

void TfrmOctaview::ShowHelp(int number) {
  help_->WinHelp(ov::ApplicationHelpFile(), ov::HelpViewer::HELP_CONTEXT, number);
}

void TfrmOctaview::mnuContextHelpClick() {
  help_->WinHelp(ov::ApplicationHelpFile(), ov::HelpViewer::HELP_FINDER, 0);
}

// ---- Desktop habits ----------------------------------------------------------------------

bool TfrmOctaview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
    // Both Browse buttons use B. Qt would only move the focus between them;
    // the desktop presses the first button in the window's order.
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
      // the focus onto it; the desktop moves the focus first. So a focus
      // move that the reaction made is made again afterwards.
      arrowNavigation_ = true;
      focusByReaction_ = nullptr;
      QCoreApplication::sendEvent(watched, event);
      arrowNavigation_ = false;
      if (focusByReaction_ != nullptr) focusByReaction_->setFocus();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- Creation, showing, closing ---------------------------------------------------------

void TfrmOctaview::FormCreate() {
  ui->lblWarning->setText(QStringLiteral(
      "****  WARNING ****\r\n"
      "Data expands by a MINIMUM of 20x\r\n"
      "Use least size possible\r\n"
      "to identify the structure"));
  ov::NameWithoutLineBreaks(ui->lblWarning);
}

void TfrmOctaview::showEvent(QShowEvent* event) {
  // Runs before the window is mapped, so a dialog the editor check opens is
  // seen first.
  if (!formShown_ && !event->spontaneous()) {
    formShown_ = true;
    Guarded(&TfrmOctaview::FormShow)();
  }
  QMainWindow::showEvent(event);
}

void TfrmOctaview::cmdCloseClick() { close(); }

void TfrmOctaview::mnuExitClick() { ui->cmdClose->click(); }

void TfrmOctaview::FormClose(CloseAction& action) {
  if (dialogs_->MessageDlg("Confirm Close?") != ov::mrYes) action = caNone;
}

void TfrmOctaview::closeEvent(QCloseEvent* event) {
  CloseAction action = caHide;
  if (!Guarded(&TfrmOctaview::FormClose)(action)) action = caNone;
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
  ui->txtUser->setEnabled(true);
  ui->txtUser->setFocus();
  if (arrowNavigation_) focusByReaction_ = ui->txtUser;
}

void TfrmOctaview::rbFixedSizeClick() { ui->txtUser->setEnabled(false); }

void TfrmOctaview::mnuK1Click() { ui->rb1k->setChecked(true); }

void TfrmOctaview::mnuK8Click() { ui->rb8K->setChecked(true); }

void TfrmOctaview::mnuUserSetClick() {
  ui->rbUser->setChecked(true);
  ui->txtUser->setFocus();
}

void TfrmOctaview::mnuTotalFileClick() { ui->rbTotal->setChecked(true); }

// ---- Process -----------------------------------------------------------------------------------

void TfrmOctaview::mnuFileOpenClick() { ui->cmdBrowse->click(); }

void TfrmOctaview::mnuFileOutputClick() { ui->cmdBrowseOut->click(); }

void TfrmOctaview::mnuProcessClick() { ui->cmdProcess->click(); }

std::string TfrmOctaview::SettingsPath() const {
  return settingsPath_.empty() ? ov::SettingsFilePath() : settingsPath_;
}

void TfrmOctaview::cmdProcessClick() {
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
  ov::EditorLauncher editor(*launcher_);
  ov::RunProcessCommand(request, *progress_, *dialogs_, &editor);
}

// ---- About -------------------------------------------------------------------------------------

void TfrmOctaview::mnuAboutClick() {
  // A new box for each showing, owned by this window, destroyed on return.
  TTavrixAboutForm box(this, *launcher_, dialogs_, help_);
  box.exec();
}
