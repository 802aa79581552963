// The About box as a user meets it: its texts, where the labels land, the
// disclaimer as drawn, the link and the keys that do and do not close it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "ui/common/help_viewer.h"
#include "ui/about/TavrixAbout.h"
#include "ui/common/desktop_services.h"
#include "ui/common/screen_centre.h"

namespace {

class RecordingLauncher : public ov::Launcher {
 public:
  struct Call {
    std::string file;
    std::vector<std::string> arguments;
  };
  std::vector<Call> calls;
  ov::LaunchResult ShellExecute(const std::string& file, const std::vector<std::string>& arguments) override {
    calls.push_back({file, arguments});
    return {};
  }
};

class ThrowingLauncher : public ov::Launcher {
 public:
  ov::LaunchResult ShellExecute(const std::string&, const std::vector<std::string>&) override {
    throw ov::Exception("No browser here");
  }
};

// Records the error boxes; the other dialogs have no business in the box.
class RecordingDialogs : public ov::Dialogs {
 public:
  std::vector<std::string> errors;
  int others = 0;
  void ShowMessage(const std::string&) override { ++others; }
  int MessageDlg(const std::string&) override { return ++others, ov::mrNo; }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  bool ExecuteOpenDialog(ov::OpenDialogState&) override { return ++others, false; }
};

class AboutBox : public ::testing::Test {
 protected:
  RecordingLauncher shell;
  TTavrixAboutForm box{nullptr, shell};
};

const char* const kDisclaimerLines[] = {
    "DISCLAIMER",
    "",
    "",
    "Tavrix accept NO RESPONSIBILITY",
    "for any losses consequential, or otherwise",
    "caused by using this Program",
    "Nor do we guarantee that it is fit for purpose",
    "as we have no control over how this program is used",
};

TEST_F(AboutBox, CaptionAndLabelTexts) {
  EXPECT_EQ(box.windowTitle(), "About Octaview File Reader v" OV_PROJECT_VERSION);
  const struct {
    QLabel* label;
    const char* text;
  } rows[] = {
      {box.lblComponent, "Octaview File Reader"},
      {box.lblVersion, "v" OV_PROJECT_VERSION},
      {box.lblAuthor, "by Tavrix Software"},
      {box.lblCopyRight, "Copyright (c) Tavrix. All rights reserved."},
      {box.lblStatus, "Freeware"},
      {box.lblURL, "https://www.tavrix.com/"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.label->text(), row.text) << row.label->objectName().toStdString();
  EXPECT_EQ(box.btnOK->text(), "OK");
}

TEST_F(AboutBox, CentringMovesTheRealLabelOnly) {
  const int top = box.lblStatus->y();
  // Under the component's name at (8, 425 wide).
  const struct {
    int width, left;
  } cases[] = {{100, 170}, {101, 170}, {427, 7}, {430, 6}};
  for (const auto& c : cases) {
    box.lblStatus->resize(c.width, 16);
    box.CentreLabel(box.lblStatus);
    EXPECT_EQ(box.lblStatus->x(), c.left) << "width " << c.width;
    EXPECT_EQ(box.lblStatus->y(), top);
    EXPECT_EQ(box.lblStatus->width(), c.width);
  }
}

// Each self-sizing label is exactly as big as its text needs, sits centred
// under the component's name and keeps the top the form gives it.
TEST_F(AboutBox, SelfSizingLabelsFitTheirTextAndAreCentred) {
  const struct {
    QLabel* label;
    int top;
  } rows[] = {{box.lblVersion, 45}, {box.lblAuthor, 77}, {box.lblCopyRight, 96}, {box.lblStatus, 113},
              {box.lblURL, 128}};
  ASSERT_EQ(box.lblComponent->geometry(), QRect(8, 9, 425, 24));
  for (const auto& row : rows) {
    const std::string name = row.label->objectName().toStdString();
    QFontMetrics metrics(row.label->font());
    EXPECT_EQ(row.label->size(), row.label->sizeHint()) << name;
    EXPECT_GE(row.label->width(), metrics.horizontalAdvance(row.label->text())) << name;
    // Centred on the name's span (8 to 433): the right margin is the left
    // one, or one more when the difference is odd.
    const int leftMargin = row.label->x() - 8;
    const int rightMargin = 433 - (row.label->x() + row.label->width());
    EXPECT_GE(leftMargin, 0) << name;
    EXPECT_TRUE(rightMargin == leftMargin || rightMargin == leftMargin + 1) << name << " " << leftMargin << "/" << rightMargin;
    EXPECT_EQ(row.label->y(), row.top) << name;
  }
}

TEST_F(AboutBox, FontsAndColours) {
  box.ensurePolished();
  const struct {
    QWidget* widget;
    int pixels;
    bool bold, underline;
  } rows[] = {
      {box.lblVersion, 19, false, false},   {box.lblAuthor, 13, false, false},
      {box.lblURL, 13, false, true},        {box.lblComponent, 19, true, false},
      {box.lblCopyRight, 13, false, false}, {box.lblStatus, 13, false, false},
      {box.lblComments, 13, true, false},   {box.btnOK, 11, false, false},
  };
  for (const auto& row : rows) {
    row.widget->ensurePolished();
    const std::string name = row.widget->objectName().toStdString();
    QFontInfo info(row.widget->font());
    EXPECT_EQ(info.family(), "Liberation Sans") << name;
    EXPECT_EQ(info.pixelSize(), row.pixels) << name;
    EXPECT_EQ(info.bold(), row.bold) << name;
    EXPECT_EQ(info.underline(), row.underline) << name;
  }
  EXPECT_EQ(box.lblURL->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(box.lblURL->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(box.lblComments->palette().color(QPalette::WindowText), QColor(255, 255, 0));
  EXPECT_EQ(box.lblComments->geometry(), QRect(8, 168, 425, 137));
}

TEST(Disclaimer, BuiltLineByLineWithNoBreakAtTheEnd) {
  EXPECT_EQ(TTavrixAboutForm::DisclaimerText().toStdString(),
            "DISCLAIMER\r\n\r\n\r\nTavrix accept NO RESPONSIBILITY\r\n"
            "for any losses consequential, or otherwise\r\ncaused by using this Program\r\n"
            "Nor do we guarantee that it is fit for purpose\r\n"
            "as we have no control over how this program is used");
}

// What the panel draws: eight lines from the top, "DISCLAIMER", two empty
// ones, then five, each centred, yellow on red, all inside the panel.
TEST_F(AboutBox, DisclaimerShowsEightCentredLines) {
  QStringList lines = box.lblComments->text().split('\n');
  ASSERT_EQ(lines.size(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lines[i], kDisclaimerLines[i]) << "line " << i;

  box.show();
  QImage image = box.lblComments->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), QSize(425, 137));
  EXPECT_EQ(QColor(image.pixel(1, 136)), QColor(255, 0, 0));

  QFontMetrics metrics(box.lblComments->font());
  const int spacing = metrics.lineSpacing();
  ASSERT_LE(8 * spacing, 137);
  // Text pixels are yellow blended into red: the green channel shows them.
  auto inkColumns = [&](int fromRow, int toRow, int* left, int* right) {
    *left = image.width();
    *right = -1;
    for (int y = fromRow; y < toRow && y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGreen(image.pixel(x, y)) > 0) {
          *left = std::min(*left, x);
          *right = std::max(*right, x);
        }
  };
  for (int i = 0; i < 8; ++i) {
    int left, right;
    inkColumns(i * spacing, (i + 1) * spacing, &left, &right);
    const QString line = kDisclaimerLines[i];
    if (line.isEmpty()) {
      EXPECT_EQ(right, -1) << "line " << i << " should be empty";
      continue;
    }
    QRect ink = metrics.boundingRect(line);
    const double start = (425 - metrics.horizontalAdvance(line)) / 2.0;
    EXPECT_NEAR(left, start + ink.left(), 1.5) << "line " << i;
    EXPECT_NEAR(right, start + ink.right(), 1.5) << "line " << i;
  }
  int left, right;
  inkColumns(8 * spacing, 137, &left, &right);
  EXPECT_EQ(right, -1) << "nothing below the eighth line";
}

TEST_F(AboutBox, ClickingTheLinkOpensTheShownAddress) {
  box.show();
  QTest::mouseClick(box.lblURL, Qt::LeftButton);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].file, "https://www.tavrix.com/");
  EXPECT_TRUE(shell.calls[0].arguments.empty());

  // Whatever the label shows is what opens; the box stays open.
  box.lblURL->setText("https://example.org/x");
  QTest::mouseClick(box.lblURL, Qt::LeftButton);
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.calls[1].file, "https://example.org/x");
  EXPECT_TRUE(box.isVisible());

  // Other labels and the other buttons of the mouse open nothing.
  QTest::mouseClick(box.lblURL, Qt::RightButton);
  QTest::mouseClick(box.lblCopyRight, Qt::LeftButton);
  EXPECT_EQ(shell.calls.size(), 2u);
}

// To a screen reader the address is a link that its press action opens;
// no name in the box is handed over with raw line breaks.
TEST_F(AboutBox, TheLinkIsALinkToAssistiveTechnology) {
  box.show();
  QAccessibleInterface* link = QAccessible::queryAccessibleInterface(box.lblURL);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->role(), QAccessible::Link);
  EXPECT_EQ(link->text(QAccessible::Name), QStringLiteral("https://www.tavrix.com/"));
  EXPECT_TRUE(link->state().linked);
  EXPECT_FALSE(link->state().focusable);  // not in the Tab order
  EXPECT_EQ(box.lblURL->focusPolicy(), Qt::NoFocus);
  QAccessibleActionInterface* actions = link->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  EXPECT_TRUE(shell.calls.empty());
  actions->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].file, "https://www.tavrix.com/");
  EXPECT_TRUE(box.isVisible());

  // Only that label: the others stay plain labels.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(box.lblCopyRight)->role(), QAccessible::StaticText);

  for (QLabel* label : box.findChildren<QLabel*>()) {
    const QString name = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
    EXPECT_FALSE(name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n'))) << name.toStdString();
  }
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(box.lblComments)
                  ->text(QAccessible::Name)
                  .startsWith(QStringLiteral("DISCLAIMER Tavrix accept NO RESPONSIBILITY for any losses")));
}

class RecordingHelp : public ov::HelpViewer {
 public:
  std::vector<std::pair<int, int64_t>> calls;  // command, data
  void WinHelp(const std::string&, int command, int64_t data) override { calls.emplace_back(command, data); }
};

TEST(AboutBoxHelp, F1ShowsTheBoxsTopic) {
  RecordingLauncher shell;
  RecordingHelp help;
  TTavrixAboutForm box(nullptr, shell, nullptr, &help);
  box.show();
  box.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  ASSERT_EQ(QApplication::focusWidget(), box.btnOK);
  QTest::keyClick(box.windowHandle(), Qt::Key_F1);
  ASSERT_EQ(help.calls.size(), 1u);
  EXPECT_EQ(help.calls[0].first, ov::HelpViewer::HELP_CONTEXT);
  EXPECT_EQ(help.calls[0].second, 10);
  EXPECT_TRUE(box.isVisible());
}

// A launcher that fails must not take the program down: the failure stops at
// the click, shows in the error box, and the box stays open.
TEST(AboutBoxLink, AFailingLauncherShowsTheErrorBox) {
  ThrowingLauncher shell;
  RecordingDialogs dialogs;
  TTavrixAboutForm box(nullptr, shell, &dialogs);
  box.show();
  QTest::mouseClick(box.lblURL, Qt::LeftButton);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0], "No browser here.");
  EXPECT_EQ(dialogs.others, 0);
  EXPECT_TRUE(box.isVisible());
}

TEST_F(AboutBox, OnlyOkTakesFocusAndIsTheDefault) {
  EXPECT_TRUE(box.btnOK->isDefault());
  EXPECT_NE(box.btnOK->focusPolicy(), Qt::NoFocus);
  for (QWidget* child : box.findChildren<QWidget*>()) {
    if (child != box.btnOK) {
      EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName().toStdString();
    }
  }
}

TEST_F(AboutBox, EscapeDoesNotCloseEnterDoes) {
  box.show();
  QTest::keyClick(box.btnOK, Qt::Key_Escape);
  QTest::keyClick(&box, Qt::Key_Escape);
  EXPECT_TRUE(box.isVisible());
  QTest::keyClick(box.btnOK, Qt::Key_Return);
  EXPECT_FALSE(box.isVisible());

  box.show();
  QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_FALSE(box.isVisible());
}

TEST_F(AboutBox, TitleBarCloseAndCloseEndTheBox) {
  box.show();
  ASSERT_NE(box.windowHandle(), nullptr);
  // The window system's close request, as the title bar's button sends it.
  box.windowHandle()->close();
  EXPECT_FALSE(box.isVisible());

  box.show();
  box.close();
  EXPECT_FALSE(box.isVisible());
}

// The modal showing: Escape leaves it running, Enter ends it.
TEST_F(AboutBox, ModalShowingEndsOnEnterNotOnEscape) {
  bool openAfterEscape = false, endedByEnter = false;
  QTimer::singleShot(0, &box, [&] {
    QTest::keyClick(box.btnOK, Qt::Key_Escape);
    openAfterEscape = box.isVisible();
    QTest::keyClick(box.btnOK, Qt::Key_Return);
    endedByEnter = !box.isVisible();
    if (box.isVisible()) box.done(QDialog::Rejected);  // never leave the test hanging
  });
  box.exec();
  EXPECT_TRUE(openAfterEscape);
  EXPECT_TRUE(endedByEnter);
}

TEST_F(AboutBox, FixedBorderCentredOnTheScreen) {
  EXPECT_EQ(box.size(), QSize(436, 345));
  EXPECT_EQ(box.minimumSize(), box.maximumSize());
  Qt::WindowFlags flags = box.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

  // An owner in the corner: QDialog alone would centre the box on it.
  QWidget owner;
  owner.setGeometry(0, 0, 200, 100);
  owner.show();
  TTavrixAboutForm owned(&owner, shell);
  owned.show();
  QRect screen = owned.screen()->geometry();
  EXPECT_EQ(owned.frameGeometry().topLeft(),
            QPoint(screen.x() + (screen.width() - owned.frameGeometry().width()) / 2,
                   screen.y() + (screen.height() - owned.frameGeometry().height()) / 2));
  EXPECT_EQ(owned.parentWidget(), &owner);
}

}  // namespace
