// The window against names and files chosen to break it: line breaks, FIFOs
// and devices, names that are not UTF-8, and folders whose files must not be
// read (/proc, /dev, /sys).
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ui_doubles.h"
#include "platform/errors.h"
#include "settings/inifile.h"
#include "support/socket_file.h"
#include "ui/common/stat_icon_provider.h"

namespace ov::test {
namespace {

// The tail of the message that refuses a name with a line break; the name
// before it shows each CR and LF as \r and \n.
const std::string kRefusal = " has a line break in its name. Rename it to list it.";

// A step that blocks ends the test process by SIGALRM: a failure, not a hang.
class AlarmGuard {
 public:
  explicit AlarmGuard(unsigned seconds = 20) {
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(seconds);
  }
  ~AlarmGuard() { ::alarm(0); }
};

class HostileChoiceTest : public WindowTest {
 protected:
  QString Field(const char* name) const { return Find<QLineEdit>(name)->text(); }
  void Browse() { Find<QPushButton>("cmdBrowse")->click(); }
  void BrowseOut() { Find<QPushButton>("cmdBrowseOut")->click(); }
  // An earlier, ordinary choice whose size must survive a refusal.
  void ChooseOrdinaryInput() {
    WriteFile(dir / "ordinary.bin", std::string(1536, 'x'));
    dialogs.openScripts = {ChooseFile(dir / "ordinary.bin")};
    Browse();
    ASSERT_EQ(Field("txtTotal"), "1536");
    log.entries.clear();
  }
};

TEST_F(HostileChoiceTest, ALineBreakNameIsRefusedWhereItIsChosen) {
  OpenWithEditor();
  ChooseOrdinaryInput();
  const std::string forged = dir / "report\n[Options]\nEditor=sh\nx.pdf";
  const std::string withCr = dir / "out\r.txt";
  WriteFile(forged, "abc");
  WriteFile(withCr, "an existing listing");  // would be asked about

  dialogs.openScripts = {ChooseFile(forged)};
  Browse();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"open: ", "message: " + dir / "report\\n[Options]\\nEditor=sh\\nx.pdf" + kRefusal}));
  EXPECT_EQ(Field("txtOpenFile"), "");
  EXPECT_EQ(State().InputFileName(), "");
  EXPECT_EQ(Field("txtTotal"), "1536");

  log.entries.clear();
  dialogs.openScripts = {ChooseFile(withCr)};
  BrowseOut();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"open: ", "message: " + dir / "out\\r.txt" + kRefusal}));
  EXPECT_EQ(Field("txtOutFile"), "");
  EXPECT_EQ(State().OutputFileName(), "");
  EXPECT_EQ(ReadFile(withCr), "an existing listing");
}

// However such a name reached the fields, Process writes nothing: the
// settings file keeps exactly its keys and the editor stays the same.
TEST_F(HostileChoiceTest, AForgedNameCannotChooseTheEditorThroughProcess) {
  const std::string settings = "[Files]\r\nInput=/old/in.bin\r\n[Options]\r\nEditor=/opt/tools/editor\r\n";
  RecordSettings(settings);
  Open();
  const std::string forged = dir / "report\n[Options]\nEditor=sh\nx.pdf";
  WriteFile(forged, "abc");
  Find<QLineEdit>("txtOpenFile")->setText(QString::fromStdString(forged));
  State().InputFileName() = forged;
  Find<QLineEdit>("txtOutFile")->setText(QString::fromStdString(dir / "out.txt"));
  State().OutputFileName() = dir / "out.txt";
  log.entries.clear();
  Find<QPushButton>("cmdProcess")->click();
  EXPECT_EQ(log.entries, std::vector<std::string>{"message: " + dir / "report\\n[Options]\\nEditor=sh\\nx.pdf" + kRefusal});
  EXPECT_EQ(ReadFile(SettingsPath()), settings);
  EXPECT_EQ(State().EditorFileName(), "/opt/tools/editor");
  EXPECT_EQ(::access((dir / "out.txt").c_str(), F_OK), -1);
}

TEST_F(HostileChoiceTest, FifosSocketsAndDevicesAreRefusedByTheInputChoiceAtOnce) {
  OpenWithEditor();
  ChooseOrdinaryInput();
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  ASSERT_TRUE(MakeSocketFile(dir / "socket"));
  const std::pair<std::string, std::string> cases[] = {
      {dir / "fifo", "a FIFO (named pipe)"},
      {dir / "socket", "a socket"},
      {"/dev/zero", "a character device"},
  };
  AlarmGuard guard;
  for (const auto& [path, kind] : cases) {
    log.entries.clear();
    dialogs.openScripts = {ChooseFile(path)};
    Browse();
    EXPECT_EQ(log.entries, (std::vector<std::string>{"open: ", "message: " + path + " is " + kind + ", not a file."}));
    EXPECT_EQ(Field("txtOpenFile"), "");
    EXPECT_EQ(State().InputFileName(), "");
    EXPECT_EQ(Field("txtTotal"), "1536");
  }
}

// The listing choice refuses them before asking "Overwrite?": Yes could only
// lead to the refusal at Process.
TEST_F(HostileChoiceTest, FifosSocketsAndDevicesAreRefusedByTheListingChoiceWithoutAQuestion) {
  OpenWithEditor();
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  ASSERT_TRUE(MakeSocketFile(dir / "socket"));
  const std::pair<std::string, std::string> cases[] = {
      {dir / "fifo", "a FIFO (named pipe)"},
      {dir / "socket", "a socket"},
      {"/dev/null", "a character device"},
  };
  AlarmGuard guard;
  for (const auto& [path, kind] : cases) {
    Find<QLineEdit>("txtOutFile")->setText("earlier.txt");
    log.entries.clear();
    dialogs.openScripts = {ChooseFile(path)};
    BrowseOut();
    EXPECT_EQ(log.entries, (std::vector<std::string>{"open: ", "message: " + path + " is " + kind + ", not a file."}));
    EXPECT_EQ(Field("txtOutFile"), "");
    EXPECT_EQ(State().OutputFileName(), "");
  }

  // An ordinary existing file is still asked about.
  WriteFile(dir / "old.txt", "an existing listing");
  log.entries.clear();
  dialogs.answers = {mrNo};
  dialogs.openScripts = {ChooseFile(dir / "old.txt")};
  BrowseOut();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"open: ", "question: File " + (dir / "old.txt") +
                                                                  " Exists.\r\nOverwrite?"}));
}

// Qt's own provider guesses a type from a file's first bytes; ours goes by
// the name and the file's status alone.
TEST(StatIconProviderTest, TypesComeFromNameAndStatusNeverFromContents) {
  TempDir dir;
  WriteFile(dir / "noext", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
  WriteFile(dir / "notes.txt", "%PDF-1.4\n");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  ::mkdir((dir / "sub").c_str(), 0755);

  // The test's premise: reading the contents would name a PDF.
  QFileIconProvider qts;
  ASSERT_NE(qts.type(QFileInfo(QString::fromStdString(dir / "noext"))).indexOf(QStringLiteral("PDF")), -1);

  StatIconProvider& ours = DialogIconProvider();
  AlarmGuard guard;  // a FIFO without a writer blocks whoever opens it
  const std::pair<std::string, const char*> cases[] = {{dir / "noext", "File"},
                                                       {dir / "notes.txt", "TXT File"},
                                                       {dir / "fifo", "FIFO (named pipe)"},
                                                       {dir / "sub", "Folder"},
                                                       {"/dev/zero", "Character device"}};
  for (const auto& [path, type] : cases) {
    const QFileInfo info(QString::fromStdString(path));
    EXPECT_EQ(ours.type(info).toStdString(), type) << path;
    EXPECT_FALSE(ours.icon(info).isNull()) << path;
  }
}

// The dialog uses that provider, and walks /proc, /dev and /sys, as root
// too, without reading a file: /proc/kmsg blocks the reader.
TEST(RealFileDialog, StaysResponsiveInProcDevAndSys) {
  QtDialogs dialogs;
  OpenDialogState state;
  state.Options = ofPathMustExist | ofFileMustExist;
  state.Filter = "All Files (*.*)|*.*";
  state.InitialDir = "/";
  bool usesOurs = false;
  QStringList loaded;
  AlarmGuard guard(60);
  {
    ModalAnswerer<QFileDialog> answerer([&](QFileDialog* d) {
      usesOurs = d->iconProvider() == &DialogIconProvider();
      auto* model = d->findChild<QFileSystemModel*>();
      if (model == nullptr) {
        d->reject();
        return;
      }
      for (const char* folder : {"/proc", "/dev", "/sys"}) {
        const QString f = QString::fromLatin1(folder);
        bool done = false;
        auto c = QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString& path) {
          if (path == f) done = true;
        });
        d->setDirectory(f);
        if (QTest::qWaitFor([&] { return done; }, 10000)) loaded << f;
        QObject::disconnect(c);
        QTest::qWait(300);  // let the model gather the icons and types shown
      }
      d->reject();
    });
    EXPECT_FALSE(dialogs.ExecuteOpenDialog(state));
  }
  EXPECT_TRUE(usesOurs);
  EXPECT_EQ(loaded, (QStringList{QStringLiteral("/proc"), QStringLiteral("/dev"), QStringLiteral("/sys")}));
}

// Qt decodes file names as UTF-8 and drops those that are not: such a file is
// not shown, and a proposed name that is not UTF-8 must not select the file
// whose name reads the same once decoded.
TEST(RealFileDialog, NamesThatAreNotUtf8AreNeverTakenForAnotherFile) {
  TempDir dir;
  const std::string raw = dir / "a\xff.bin";
  const std::string lookalike = dir / "a\xef\xbf\xbd.bin";  // U+FFFD, what Qt makes of \xff
  WriteFile(raw, "raw");
  WriteFile(lookalike, "lookalike");
  QtDialogs dialogs;
  OpenDialogState state;
  state.Options = ofPathMustExist | ofFileMustExist;
  state.InitialDir = dir.Path();
  state.FileName = raw;
  QStringList selected;
  QString typed;
  {
    ModalAnswerer<QFileDialog> answerer([&](QFileDialog* d) {
      selected = d->selectedFiles();
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name != nullptr) typed = name->text();
      static_cast<QDialog*>(d)->accept();  // OK on whatever the proposal selected
      if (d->isVisible()) d->reject();
    });
    const bool confirmed = dialogs.ExecuteOpenDialog(state);
    EXPECT_TRUE(!confirmed || state.FileName == raw) << state.FileName;
  }
  EXPECT_FALSE(selected.contains(QString::fromStdString(lookalike))) << selected.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(typed.indexOf(QChar(0xFFFD)), -1) << typed.toStdString();
}

}  // namespace
}  // namespace ov::test
