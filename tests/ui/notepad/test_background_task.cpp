// The Notepad's one runner of long work, on its own: a job on a worker
// thread, the window live meanwhile, the progress box past 0.2 s, Escape and
// Stop ending the job at once, and a result dropped when it no longer fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "ui/notepad/background_task.h"

namespace ov {
namespace {

// A job that runs until released or stopped, saying how it ended.
struct Gate {
  std::atomic<bool> open{false};
  std::atomic<bool> sawStop{false};
  std::atomic<bool> ended{false};
};

auto Waiting(const std::shared_ptr<Gate>& gate, int result = 7) {
  return [gate, result](TaskControl& control) {
    while (!gate->open) {
      if (control.Stopped()) {
        gate->sawStop = true;
        gate->ended = true;
        throw TaskStopped{};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gate->ended = true;
    return result;
  };
}

class BackgroundTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QMainWindow>();
    window_->setWindowTitle(QStringLiteral("notes.txt - Octaview Notepad"));
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    task_ = new BackgroundTask(window_.get());
  }
  std::unique_ptr<QMainWindow> window_;
  BackgroundTask* task_ = nullptr;
};

TEST_F(BackgroundTaskTest, TheResultComesOnTheWindowsThreadWhileTheWindowAnswers) {
  auto gate = std::make_shared<Gate>();
  std::thread::id jobThread;
  QThread* deliveredOn = nullptr;
  int delivered = 0;
  task_->Start(
      QStringLiteral("Working..."),
      [gate, &jobThread, inner = Waiting(gate, 42)](TaskControl& control) mutable {
        jobThread = std::this_thread::get_id();
        return inner(control);
      },
      {},
      [&](int value) {
        delivered = value;
        deliveredOn = QThread::currentThread();
      },
      {});
  EXPECT_TRUE(task_->Busy());
  // The window's own events run while the job waits: a timer opens the gate.
  QTimer::singleShot(20, [gate] { gate->open = true; });
  QTRY_COMPARE(delivered, 42);
  EXPECT_EQ(deliveredOn, QApplication::instance()->thread());
  EXPECT_NE(jobThread, std::this_thread::get_id());
  EXPECT_FALSE(task_->Busy());
}

TEST_F(BackgroundTaskTest, ProgressShowsOnlyPastTheDelayAndEachWayOfStoppingEndsTheJob) {
  enum class Way { kEscapeOnTheWindow, kEscapeOnTheBox, kStopButton };
  for (const Way way : {Way::kEscapeOnTheWindow, Way::kEscapeOnTheBox, Way::kStopButton}) {
    SCOPED_TRACE(static_cast<int>(way));
    auto gate = std::make_shared<Gate>();
    bool delivered = false;
    int endings = 0;
    const auto connection = QObject::connect(task_, &BackgroundTask::ended, [&] { ++endings; });
    task_->Start(QStringLiteral("Looking for \"x\"..."), Waiting(gate), {}, [&](int) { delivered = true; }, {});
    // Not shown at once: a short job shows no box.
    EXPECT_TRUE(task_->Progress() == nullptr || !task_->Progress()->isVisible());
    if (way == Way::kEscapeOnTheWindow) {
      QTest::keyClick(window_.get(), Qt::Key_Escape);
    } else {
      QTRY_VERIFY(task_->Progress() != nullptr && task_->Progress()->isVisible());
      EXPECT_EQ(task_->Progress()->accessibleName().toStdString(), "Looking for \"x\"...");
      EXPECT_TRUE(task_->Progress()->isModal() || task_->Progress()->windowModality() == Qt::WindowModal);
      if (way == Way::kEscapeOnTheBox) {
        QTest::keyClick(task_->Progress(), Qt::Key_Escape);
      } else {
        task_->Progress()->findChild<QPushButton*>()->click();
      }
    }
    // Free at once, without waiting for the worker.
    EXPECT_FALSE(task_->Busy());
    EXPECT_EQ(endings, 1);
    EXPECT_TRUE(task_->Progress() == nullptr || !task_->Progress()->isVisible());
    QTRY_VERIFY(gate->ended.load());
    EXPECT_TRUE(gate->sawStop.load());
    QTest::qWait(20);
    EXPECT_FALSE(delivered);
    QObject::disconnect(connection);
  }
}

TEST_F(BackgroundTaskTest, AResultThatNoLongerFitsIsDroppedAndAnErrorGoesToFailed) {
  // The text changed meanwhile: nothing delivered.
  bool delivered = false;
  int version = 1;
  task_->Start(QStringLiteral("Working..."), [](TaskControl&) { return 1; },
               [&version, started = version] { return version == started; }, [&](int) { delivered = true; }, {});
  version = 2;
  QTRY_VERIFY(!task_->Busy());
  QTest::qWait(20);
  EXPECT_FALSE(delivered);

  std::string error;
  task_->Start(
      QStringLiteral("Working..."),
      [](TaskControl&) -> int { throw std::runtime_error("the disk is gone"); }, {},
      [&](int) { delivered = true; },
      [&](std::exception_ptr e) {
        try {
          std::rethrow_exception(e);
        } catch (const std::exception& x) {
          error = x.what();
        }
      });
  QTRY_VERIFY(!task_->Busy());
  EXPECT_EQ(error, "the disk is gone");
  EXPECT_FALSE(delivered);
}

TEST_F(BackgroundTaskTest, ASecondJobReplacesTheFirstAndAJobPastItsPointOfNoReturnRunsOn) {
  auto first = std::make_shared<Gate>();
  int delivered = 0;
  task_->Start(QStringLiteral("First"), Waiting(first, 1), {}, [&](int v) { delivered = v; }, {});
  auto second = std::make_shared<Gate>();
  task_->Start(QStringLiteral("Second"), Waiting(second, 2), {}, [&](int v) { delivered = v; }, {});
  QTRY_VERIFY(first->ended.load());
  EXPECT_TRUE(first->sawStop.load());
  second->open = true;
  QTRY_COMPARE(delivered, 2);

  // Writing has begun: Stop is refused, and the result still comes.
  auto writing = std::make_shared<Gate>();
  task_->Start(
      QStringLiteral("Writing"),
      [writing, inner = Waiting(writing, 3)](TaskControl& control) mutable {
        control.SetStoppable(false);
        return inner(control);
      },
      {}, [&](int v) { delivered = v; }, {});
  QTRY_VERIFY(task_->Progress() != nullptr && task_->Progress()->isVisible());
  QTRY_VERIFY(!task_->Progress()->findChild<QPushButton*>()->isEnabled());
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  task_->Stop();
  EXPECT_TRUE(task_->Busy());
  // Nor does another job push it aside: that one does not start.
  auto ran = std::make_shared<std::atomic<bool>>(false);
  EXPECT_FALSE(task_->Start(QStringLiteral("Find"), [ran](TaskControl&) { return ran->exchange(true); }, {},
                            [](bool) {}, {}));
  writing->open = true;
  QTRY_COMPARE(delivered, 3);
  EXPECT_FALSE(ran->load());
}

TEST_F(BackgroundTaskTest, ClosingTheWindowStopsTheJobAndWaitsForItsThread) {
  auto gate = std::make_shared<Gate>();
  task_->Start(QStringLiteral("Working..."), Waiting(gate), {}, [](int) {}, {});
  window_.reset();
  // The runner went with the window, after its worker ended.
  EXPECT_TRUE(gate->ended.load());
  EXPECT_TRUE(gate->sawStop.load());
}

}  // namespace
}  // namespace ov
