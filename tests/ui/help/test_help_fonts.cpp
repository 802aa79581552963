// The help window with a large desktop font: it grows so that its three tabs
// and every topic title of its contents show whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

#include "ui/help/help_window.h"

namespace ov::test {
namespace {

class LargeFont : public ::testing::Test {
 protected:
  void SetUp() override {
    QFont large = original_;
    large.setPointSize(16);
    QApplication::setFont(large);
  }
  void TearDown() override { QApplication::setFont(original_); }

 private:
  QFont original_ = QApplication::font();
};

TEST_F(LargeFont, HelpWindowShowsEveryTabAndEveryTopicTitle) {
  HelpWindow window;
  window.WinHelp("OCTAVIEW.HLP", HelpViewer::HELP_FINDER, 0);
  ASSERT_NE(window.HelpEngine(), nullptr);
  QHelpContentModel* model = window.HelpEngine()->contentModel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isCreatingContents() && model->rowCount() > 0; }));
  QApplication::processEvents();
  EXPECT_GE(window.font().pointSize(), 16);

  // The tab bar holds all three tabs, with no scroll arrows.
  auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabHelp"));
  ASSERT_NE(tabs, nullptr);
  QTabBar* bar = tabs->tabBar();
  ASSERT_EQ(bar->count(), 3);
  for (int i = 0; i < bar->count(); ++i) {
    EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(QString(bar->tabText(i)).remove(QLatin1Char('&'))),
              bar->tabRect(i).width());
  }
  EXPECT_TRUE(tabs->rect().contains(bar->geometry()));

  // Every title, opened out, fits beside its indentation in the tree's view.
  auto* tree = window.findChild<QHelpContentWidget*>();
  ASSERT_NE(tree, nullptr);
  tree->expandAll();
  QApplication::processEvents();
  const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
  int titles = 0;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
      const QModelIndex item = model->index(row, 0, parent);
      const QString title = item.data(Qt::DisplayRole).toString();
      const QRect shown = tree->visualRect(item);
      EXPECT_LE(shown.left() + tree->fontMetrics().horizontalAdvance(title) + margin, tree->viewport()->width())
          << title.toStdString();
      ++titles;
      walk(item);
    }
  };
  walk(QModelIndex());
  EXPECT_GE(titles, 30);
  // Still wholly on the screen.
  const QRect frame = window.frameGeometry();
  EXPECT_TRUE(window.screen()->availableGeometry().contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

}  // namespace
}  // namespace ov::test
