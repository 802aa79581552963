// The desktop services: access keys, the exception boundary, the progress
// display, the open-file dialog's properties, and the real Qt dialogs.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

#include <memory>
#include <new>
#include <stdexcept>

#include "support/ui_doubles.h"
#include "platform/errors.h"

namespace ov::test {
namespace {

// ---- Automatic access keys ----------------------------------------------------------------

struct HotkeyCase {
  // The captions as given, in menu order; each case checks the whole list at once, because a key
  // given to one caption is no longer free for the captions after it.
  QStringList captions;
  QStringList expected;
};

// Traced on {"Alpha","Apple","Ant"}: Alpha takes A; Apple finds A taken and takes p; Ant finds A
// taken and takes n.
TEST(AutoHotkeys, GiveEachCaptionWithoutOneItsFirstFreeLetterOrDigit) {
  const HotkeyCase cases[] = {
      // The Options menu: U is free.
      {{"First &1K", "First &8K", "User Set", "&Total File", "", "&Set Editor"},
       {"First &1K", "First &8K", "&User Set", "&Total File", "", "&Set Editor"}},
      // U taken (in any letter case): the next letter.
      {{"&Undo", "User Set"}, {"&Undo", "U&ser Set"}},
      {{"&user", "Unit"}, {"&user", "U&nit"}},
      // A key given automatically is taken for the items after it.
      {{"Alpha", "Apple", "Ant"}, {"&Alpha", "A&pple", "A&nt"}},
      {{"1st", "2nd", "123"}, {"&1st", "&2nd", "12&3"}},
      // "&&" is a literal ampersand, not an access key.
      {{"&&Co", "Co"}, {"&&&Co", "C&o"}},
      // Only ASCII letters and digits; nothing free leaves the caption alone.
      {{"\u00e9-x"}, {"\u00e9-&x"}},
      {{"&A", "a", "--"}, {"&A", "a", "--"}},
      // Captions with keys and separators are never touched.
      {{"&File", "", "E&xit"}, {"&File", "", "E&xit"}},
  };
  // The table has no titles, so the joined captions are printed to tell a failing case apart.
  for (const HotkeyCase& c : cases) EXPECT_EQ(AutoHotkeys(c.captions), c.expected) << c.captions.join('|').toStdString();
}

// ---- The exception boundary -------------------------------------------------------------------

TEST(RunReaction, ShowsAnEscapingErrorWithTheFullStopRuleAndReportsFailure) {
  // One reaction, and the single entry the scripted dialogs should log when it throws.
  struct Row {
    std::function<void()> reaction;
    const char* shown;  // null: nothing shown
  };
  // Messages get a full stop unless their last character already counts as an ending: "ends in /"
  // gains one, "ends in !" does not, and an empty message stays empty. A library's std error also
  // gains a stop, while bad_alloc and a thrown non-exception get fixed texts.
  const Row rows[] = {
      {[] {}, nullptr},
      {[] { throw EInOutError(2); }, "error: File not found."},
      {[] { throw Exception("ends in a full stop."); }, "error: ends in a full stop."},
      {[] { throw Exception("ends in !"); }, "error: ends in !"},    // '!' sorts before '.'
      {[] { throw Exception("ends in /"); }, "error: ends in /."},   // '/' sorts after it
      {[] { throw Exception(""); }, "error: "},
      {[] { throw EConvertError("12 "); }, "error: '12 ' is not a valid integer value."},
      {[] { throw EInvalidOperation::PropertyOutOfRange("TProgressBar"); }, "error: TProgressBar property out of range."},
      {[] { throw std::runtime_error("a library's error"); }, "error: a library's error."},
      {[] { throw std::bad_alloc(); }, "error: Out of memory."},
      {[] { throw 42; }, "error: Unknown error."},
  };
  for (const Row& row : rows) {
    // A fresh log and fresh dialogs for each row, so one row's entries cannot leak into the next.
    EventLog log;
    ScriptedDialogs dialogs(log);
    // True only when nothing escaped the reaction, which is exactly the rows whose shown is null.
    const bool ok = RunReaction(dialogs, row.reaction);
    EXPECT_EQ(ok, row.shown == nullptr);
    EXPECT_EQ(log.entries, row.shown ? std::vector<std::string>{row.shown} : std::vector<std::string>{});
  }
}

// ---- The progress display ----------------------------------------------------------------------

class ProgressTest : public ::testing::Test {
 protected:
  // A bar set up as a designer would leave it (range 0..1024, value 0); WidgetProgress must read
  // this back as its starting range.
  static QProgressBar* DesignedBar(QWidget* host) {
    auto* bar = new QProgressBar(host);
    bar->setRange(0, 1024);
    bar->setValue(0);
    return bar;
  }
  // Members are built in declaration order: host first, so the widgets have a parent, then
  // progress last, after the bar and label it is given. On destruction progress goes before host,
  // so it never outlives them.
  ProgressTest() : bar(DesignedBar(&host)), status(new QLabel(&host)), progress(bar, status, &host) {
    status->setGeometry(0, 20, 200, 20);
  }
  QWidget host;
  QProgressBar* bar;
  QLabel* status;
  WidgetProgress progress;
};

TEST_F(ProgressTest, StartsFromTheBarsRangeAndRefusesARangeTurnedInsideOut) {
  // A second WidgetProgress on the same bar shows that the starting range comes from the bar
  // itself.
  WidgetProgress fresh(bar, status, &host);
  EXPECT_EQ(fresh.GetMin(), 0);
  EXPECT_EQ(fresh.GetMax(), 1024);
  // SetMax(-1) would put the maximum below the minimum 0, and SetMin(1025) the minimum above the
  // maximum 1024. Each must throw and leave both this object and the bar unchanged.
  for (const std::function<void()>& refused : std::vector<std::function<void()>>{
           [&] { fresh.SetMax(-1); }, [&] { fresh.SetMin(1025); }}) {
    try {
      refused();
      ADD_FAILURE() << "not refused";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), "TProgressBar property out of range");
    }
    EXPECT_EQ(fresh.GetMin(), 0);
    EXPECT_EQ(fresh.GetMax(), 1024);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 1024);
  }
}

TEST_F(ProgressTest, ShowsPositionsOutsideTheRangeAtItsNearerEnd) {
  progress.SetMax(10);
  // With a maximum of 10, position 11 shows as 10 and -3 shows as 0: values are clamped to the
  // range, not refused.
  const std::pair<int64_t, int> rows[] = {{5, 5}, {11, 10}, {-3, 0}, {10, 10}};
  for (const auto& [position, shown] : rows) {
    progress.SetPosition(position);
    EXPECT_EQ(bar->value(), shown) << position;
  }
  progress.SetMax(0);  // an empty range shows an empty bar, never a busy one
  // QProgressBar shows a busy indicator when its minimum equals its maximum, so an empty range
  // must still keep them apart.
  EXPECT_NE(bar->maximum(), bar->minimum());
  EXPECT_EQ(bar->value(), bar->minimum());
}

TEST_F(ProgressTest, ScalesARangeWiderThanTheBarsInt) {
  // A 64 MiB listing's segments: the bar shows the proportion, not each step.
  progress.SetMax(1342178);
  progress.SetPosition(671089);
  EXPECT_LT(bar->maximum(), 1342178);
  EXPECT_NEAR(static_cast<double>(bar->value()) / bar->maximum(), 0.5, 1e-4);

  // 2^40 does not fit the bar's int. GetMax still returns it exactly, and 2^38 of 2^40 must show
  // as a quarter.
  progress.SetMax(int64_t{1} << 40);
  progress.SetPosition(int64_t{1} << 38);
  EXPECT_EQ(progress.GetMax(), int64_t{1} << 40);  // kept exactly
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_NEAR(static_cast<double>(bar->value()) / bar->maximum(), 0.25, 1e-6);
  // Twice the maximum is clamped to the bar's end, as small ranges are.
  progress.SetPosition(int64_t{1} << 41);
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ProgressTest, StatusGoesToThePanelAndRepaintShowsItAtOnce) {
  // The host is shown, exposed and its pending events flushed first, so that only paints caused
  // after SetStatus are counted.
  host.resize(300, 60);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  QApplication::processEvents();

  // Counts paint events that reach the label; returning false lets each event through to the label
  // unchanged.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  status->installEventFilter(&counter);

  progress.SetStatus("Reading File");
  EXPECT_EQ(status->text(), QStringLiteral("Reading File"));
  EXPECT_EQ(counter.paints, 0);  // only queued so far
  progress.Repaint();            // no event loop in between
  // Repaint must paint synchronously, because no event loop runs between the two calls.
  EXPECT_GE(counter.paints, 1);
}

// ---- The open-file dialog's properties ------------------------------------------------------------

TEST(OpenDialog, StartsEmptyAndKeepsEveryPropertyBetweenUses) {
  EventLog log;
  ScriptedDialogs dialogs(log);
  // ScriptedDialogs plays openScripts in order; each script edits the state and returns the
  // dialog's result.
  TOpenDialog dlg(dialogs);
  EXPECT_EQ(dlg.Title(), "");
  EXPECT_EQ(dlg.InitialDir(), "");
  EXPECT_EQ(dlg.FileName(), "");
  EXPECT_EQ(dlg.Filter(), "");
  // The index starts at 1: filters are numbered from one, as the Qt test's index 2 for the second
  // filter also shows.
  EXPECT_EQ(dlg.FilterIndex(), 1);
  EXPECT_EQ(dlg.Options(), 0u);
  EXPECT_EQ(dlg.DefaultExt(), "");

  // A trailing slash is dropped, except from the root.
  const std::pair<const char*, const char*> dirs[] = {{"/usr/bin/", "/usr/bin"}, {"/", "/"}, {"/tmp", "/tmp"}};
  for (const auto& [given, kept] : dirs) {
    dlg.SetInitialDir(given);
    EXPECT_EQ(dlg.InitialDir(), kept);
  }

  dlg.SetFilter("TextFiles (*.txt)|*.txt|All Files (*.*)|*.*");
  dlg.SetDefaultExt(".txt");
  dlg.SetFileName("proposed.txt");
  // The first Execute is cancelled; the second picks a file and the second filter.
  dialogs.openScripts = {CancelDialog(), [](OpenDialogState& s) {
                           s.FileName = "/data/chosen.txt";
                           s.FilterIndex = 2;
                           return true;
                         }};
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(dlg.FileName(), "proposed.txt");  // a cancel keeps it
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.FileName(), "/data/chosen.txt");
  EXPECT_EQ(dlg.FilterIndex(), 2);
  EXPECT_EQ(dlg.Filter(), "TextFiles (*.txt)|*.txt|All Files (*.*)|*.*");
  EXPECT_EQ(dlg.DefaultExt(), ".txt");
  // Still the last directory set in the loop above; Execute does not change it.
  EXPECT_EQ(dlg.InitialDir(), "/tmp");
}

TEST(OpenDialog, FiltersBecomeQtNameFilters) {
  // The filter string alternates description and pattern, so four parts give two pairs.
  const auto pairs = SplitFilter("TextFiles (*.txt)|*.txt|All Files (*.*)|*.*");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], std::make_pair(std::string("TextFiles (*.txt)"), std::string("*.txt")));
  EXPECT_EQ(pairs[1], std::make_pair(std::string("All Files (*.*)"), std::string("*.*")));
  EXPECT_TRUE(SplitFilter("").empty());
  // QtNameFilter appends the pattern in parentheses, with "*.*" becoming "*" and "; " separators
  // becoming spaces.
  EXPECT_EQ(QtNameFilter("All Files (*.*)", "*.*"), QStringLiteral("All Files (*.*) (*)"));
  EXPECT_EQ(QtNameFilter("Pictures", "*.png; *.jpg"), QStringLiteral("Pictures (*.png *.jpg)"));
}

// ---- The real Qt dialogs ---------------------------------------------------------------------------

QStringList ButtonTexts(QMessageBox* box) {
  QStringList texts;
  for (QAbstractButton* b : box->buttons()) texts << b->text();
  // Sorted, so comparisons do not depend on the order in which the platform lays out the buttons.
  texts.sort();
  return texts;
}

TEST(RealDialogs, TheQuestionGivesYesNoOrCancelForItsCloseBox) {
  SetApplicationTitle("Octaview File reader");
  // Return picks the default Yes, Escape gives No, the box's close button gives Cancel, and
  // clicking No gives No.
  const std::pair<std::function<void(QMessageBox*)>, int> rows[] = {
      {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, mrYes},  // Yes is the default
      {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, mrNo},
      {[](QMessageBox* box) { box->close(); }, mrCancel},
      {[](QMessageBox* box) {
         for (QAbstractButton* b : box->buttons())
           if (b->text() == QLatin1String("&No")) b->click();
       },
       mrNo},
  };
  for (const auto& [answer, expected] : rows) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    // Before C++20 a lambda cannot capture a structured binding, so answer is copied in with an
    // init-capture.
    ModalAnswerer<QMessageBox> answerer([&, answer = answer](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = ButtonTexts(box);
      defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
      answer(box);
    });
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.MessageDlg("Confirm Close?"), expected);
    // Guards against MessageDlg returning a result without the box ever being shown.
    EXPECT_TRUE(answerer.Answered());
    // The question uses the fixed caption "Confirm", not the application title set above.
    EXPECT_EQ(title, QStringLiteral("Confirm"));
    EXPECT_EQ(text, QStringLiteral("Confirm Close?"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, (QStringList{"&No", "&Yes"}));
    EXPECT_EQ(defaultButton, QStringLiteral("&Yes"));
  }
}

TEST(RealDialogs, PlainMessageAndErrorBoxCarryTheApplicationTitle) {
  SetApplicationTitle("Octaview File reader");
  struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
  };
  // Builds one answerer per Seen; it holds seen by reference, so each Seen must outlive the answer
  // it records, as both do here.
  auto watch = [](Seen& seen) {
    return [&seen](QMessageBox* box) {
      seen = {box->windowTitle(), box->text(), box->icon(), ButtonTexts(box)};
      box->buttons().first()->click();
    };
  };
  QtDialogs dialogs;
  Seen message;
  {
    ModalAnswerer<QMessageBox> answerer(watch(message));
    dialogs.ShowMessage("Done.\r\nWill now open with specified Editor....");
  }
  EXPECT_EQ(message.title, QStringLiteral("Octaview File reader"));
  // The CRLF in the message reaches the box as a single LF.
  EXPECT_EQ(message.text, QStringLiteral("Done.\nWill now open with specified Editor...."));
  EXPECT_EQ(message.icon, QMessageBox::NoIcon);
  EXPECT_EQ(message.buttons.size(), 1);

  Seen error;
  {
    ModalAnswerer<QMessageBox> answerer(watch(error));
    // RunReaction hands the error to QtDialogs' error box; "File not found." already ends in a
    // full stop, so none is added.
    EXPECT_FALSE(RunReaction(dialogs, [] { throw EInOutError(2); }));
  }
  EXPECT_EQ(error.title, QStringLiteral("Octaview File reader"));
  EXPECT_EQ(error.text, QStringLiteral("File not found."));
  EXPECT_EQ(error.icon, QMessageBox::Critical);
  EXPECT_EQ(error.buttons.size(), 1);
}

TEST(RealDialogs, OpenDialogIsNonNativeAndShowsItsProperties) {
  TempDir dir;
  WriteFile(dir / "b.dat", "b");
  QtDialogs dialogs;
  // Every field is set away from its default, so each one can be seen to reach the dialog.
  OpenDialogState state;
  state.Title = "Pick one";
  state.InitialDir = dir.Path();
  state.FileName = "a.txt";
  state.Filter = "TextFiles (*.txt)|*.txt|All Files (*.*)|*.*";
  state.FilterIndex = 2;
  state.Options = ofPathMustExist | ofFileMustExist;
  state.DefaultExt = ".txt";

  QString title, directory, filterShown, suffix;
  bool nonNative = false;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  {
    ModalAnswerer<QFileDialog> answerer([&](QFileDialog* d) {
      title = d->windowTitle();
      directory = d->directory().absolutePath();
      nonNative = d->testOption(QFileDialog::DontUseNativeDialog);
      mode = d->fileMode();
      suffix = d->defaultSuffix();
      filterShown = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
      d->selectFile(QString::fromStdString(dir / "b.dat"));
      static_cast<QDialog*>(d)->accept();  // the dialog's own OK
    });
    EXPECT_TRUE(dialogs.ExecuteOpenDialog(state));
  }
  EXPECT_EQ(title, QStringLiteral("Pick one"));
  EXPECT_EQ(directory, QString::fromStdString(dir.Path()));
  EXPECT_TRUE(nonNative);
  // ofFileMustExist becomes ExistingFile, and the ".txt" default extension reaches Qt without its
  // dot.
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_EQ(suffix, QStringLiteral("txt"));
  // FilterIndex 2 selects the second filter, counting from one.
  EXPECT_EQ(filterShown, QStringLiteral("All Files (*.*)"));
  EXPECT_EQ(state.FileName, dir / "b.dat");
  EXPECT_EQ(state.FilterIndex, 2);

  // Cancel leaves every property as it was; no title gives Qt's "Open".
  state.Title.clear();
  // A snapshot taken before the cancelled run, to compare against after it.
  const OpenDialogState before = state;
  {
    ModalAnswerer<QFileDialog> answerer([&](QFileDialog* d) {
      title = d->windowTitle();
      d->reject();
    });
    EXPECT_FALSE(dialogs.ExecuteOpenDialog(state));
  }
  EXPECT_EQ(title, QStringLiteral("Open"));
  EXPECT_EQ(state.FileName, before.FileName);
  EXPECT_EQ(state.FilterIndex, before.FilterIndex);
}

// The window with the production dialogs, its settings file holding `ini`,
// shown; the editor and help are recorded.
struct RealWindow {
  EventLog log;
  // log is declared first, so it exists before the launcher and help that are built with it.
  RecordingLauncher launcher{log};
  RecordingHelp help{log};
  std::unique_ptr<TfrmOctaview> window;

  RealWindow(const TempDir& dir, const std::string& ini) {
    // The settings file is written before the window is built, so the window starts from `ini`.
    WriteFile(dir / "Octaview.INI", ini);
    TfrmOctaview::Services services;
    services.launcher = &launcher;
    services.help = &help;
    services.settingsPath = dir / "Octaview.INI";
    window = std::make_unique<TfrmOctaview>(services);
    window->show();
  }
};

// The remembered listing path, as Browse beside Output To proposes it: the
// whole path in the name field, the dialog in the nearest folder that exists.
TEST(RealDialogs, ARememberedOutputIsProposedWholeEvenWhenItsFolderIsGone) {
  TempDir dir;
  WriteFile(dir / "plain.bin", "x");
  // kept is a real folder; plain.bin, written above, is a file that stands where a folder would be
  // in one case.
  ASSERT_EQ(::mkdir((dir / "kept").c_str(), 0755), 0);
  const std::string root = dir.Path();
  struct Case {
    std::string remembered, field, folder;
  };
  // Traced: for root/kept/gone/list.txt, kept exists and gone does not, so the dialog opens in
  // kept while the field holds the whole remembered path.
  const Case cases[] = {
      {root + "/x/gone/list.txt", root + "/x/gone/list.txt", root},
      {root + "/kept/gone/list.txt", root + "/kept/gone/list.txt", root + "/kept"},
      // A file where a folder should be is no folder either.
      {root + "/plain.bin/list.txt", root + "/plain.bin/list.txt", root},
      // A folder that is there: the name alone, in that folder.
      {root + "/kept/list.txt", "list.txt", root + "/kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    // A fresh window for each case, reading that case's Output line from a rewritten settings
    // file.
    RealWindow real(dir, "[Options]\r\nEditor=/opt/tools/ed\r\n[Files]\r\nOutput=" + c.remembered + "\r\n");
    TfrmOctaview& window = *real.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QString field, folder;
    {
      ModalAnswerer<QFileDialog> answerer([&](QFileDialog* d) {
        field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        folder = d->directory().absolutePath();
        d->reject();
      });
      window.findChild<QPushButton*>(QStringLiteral("cmdBrowseOut"))->click();
      ASSERT_TRUE(answerer.Answered());
    }
    EXPECT_EQ(field.toStdString(), c.field);
    EXPECT_EQ(folder.toStdString(), c.folder);
    {
      // Closing asks the close question; Return answers the default Yes, so the window really
      // closes before the next case.
      ModalAnswerer<QMessageBox> answerer([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
      window.close();
    }
  }
}

TEST(RealDialogs, TheWindowAsksTheRealCloseQuestion) {
  TempDir dir;
  RealWindow real(dir, "[Options]\r\nEditor=/opt/tools/ed\r\n");
  TfrmOctaview& window = *real.window;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QString asked;
  {
    ModalAnswerer<QMessageBox> answerer([&](QMessageBox* box) {
      asked = box->text();
      box->close();  // the question's own close box: the window stays
    });
    // Exit asks the same question as closing the window; closing the question's box gives Cancel.
    window.findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
  }
  EXPECT_EQ(asked, QStringLiteral("Confirm Close?"));
  EXPECT_TRUE(window.isVisible());
  {
    // This time Return answers Yes, so the window closes.
    ModalAnswerer<QMessageBox> answerer([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    window.close();
  }
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace ov::test
