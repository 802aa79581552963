#include "ui/notepad/background_task.h"

#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "ui/common/reaction.h"

namespace ov {

namespace {
// The bar follows the job this often while the box shows.
constexpr int kTickMs = 50;
}  // namespace

struct BackgroundTask::Running {
  TaskControl control;
  QString what;
  std::function<bool()> current;
  std::function<void(std::exception_ptr)> failed;
  // Set by the worker before it reports back.
  std::function<void()> deliver;
  std::exception_ptr error;
  std::thread thread;
};

BackgroundTask::BackgroundTask(QWidget* owner) : QObject(owner), owner_(owner) {
  showTimer_ = new QTimer(this);
  showTimer_->setSingleShot(true);
  connect(showTimer_, &QTimer::timeout, this, &BackgroundTask::ShowProgress);
  tick_ = new QTimer(this);
  connect(tick_, &QTimer::timeout, this, &BackgroundTask::UpdateProgress);
  // Escape stops a job from the window itself, before the box shows.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), owner);
  escape->setContext(Qt::WindowShortcut);
  escape->setEnabled(false);
  connect(escape, &QShortcut::activated, this, &BackgroundTask::Stop);
  escape_ = escape;
}

BackgroundTask::~BackgroundTask() {
  std::vector<std::unique_ptr<Running>> all = std::move(retired_);
  if (running_) all.push_back(std::move(running_));
  for (auto& running : all) running->control.Stop();
  for (auto& running : all) {
    if (running->thread.joinable()) running->thread.join();
  }
}

bool BackgroundTask::Launch(const QString& what, Erased job, std::function<bool()> current,
                            std::function<void(std::exception_ptr)> failed) {
  if (running_ && !running_->control.Stoppable()) return false;
  if (running_) {
    // Replaced: its result is not wanted.
    running_->control.Stop();
    retired_.push_back(std::move(running_));
  }
  auto running = std::make_unique<Running>();
  running->what = what;
  running->current = std::move(current);
  running->failed = std::move(failed);
  Running* raw = running.get();
  running_ = std::move(running);
  ++runningId_;
  raw->thread = std::thread([this, raw, job = std::move(job)]() mutable {
    try {
      raw->deliver = job(raw->control);
    } catch (const TaskStopped&) {
      // Nothing to hand over.
    } catch (...) {
      raw->error = std::current_exception();
    }
    // The destructor joins this thread before the object goes, and a
    // queued call to a destroyed object is dropped.
    QMetaObject::invokeMethod(this, [this, raw] { Finished(raw); }, Qt::QueuedConnection);
  });
  escape_->setEnabled(true);
  if (box_ && box_->isVisible()) {
    UpdateProgress();
  } else {
    showTimer_->start(kShowAfterMs);
  }
  return true;
}

void BackgroundTask::Stop() {
  if (!running_ || !running_->control.Stoppable()) return;
  running_->control.Stop();
  // The window is free at once; the worker ends by itself.
  retired_.push_back(std::move(running_));
  HideProgress();
  escape_->setEnabled(false);
  emit ended();
}

void BackgroundTask::Finished(Running* running) {
  if (running->thread.joinable()) running->thread.join();
  std::unique_ptr<Running> owned;
  if (running_.get() == running) {
    owned = std::move(running_);
  } else {
    // Stopped or replaced: already ended as far as the window knows.
    const auto it = std::find_if(retired_.begin(), retired_.end(),
                                 [running](const std::unique_ptr<Running>& r) { return r.get() == running; });
    if (it != retired_.end()) retired_.erase(it);
    return;
  }
  HideProgress();
  escape_->setEnabled(false);
  // No exception leaves for the event loop: one is shown as any reaction's.
  RunReaction([&] {
    const bool wanted = !owned->current || owned->current();
    if (wanted && owned->error) {
      if (owned->failed) owned->failed(owned->error);
    } else if (wanted && owned->deliver) {
      owned->deliver();
    }
  });
  // Whatever was delivered may have started another job.
  if (!running_) emit ended();
}

void BackgroundTask::ShowProgress() {
  if (!running_) return;
  if (!box_) {
    box_ = new QDialog(owner_);
    box_->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(box_);
    label_ = new QLabel(box_);
    bar_ = new QProgressBar(box_);
    bar_->setRange(0, 1000);
    bar_->setAccessibleName(QStringLiteral("Progress"));
    stop_ = new QPushButton(QStringLiteral("Stop"), box_);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(stop_, 0, Qt::AlignRight);
    connect(stop_, &QPushButton::clicked, this, &BackgroundTask::Stop);
    // Escape and the title bar's close: Stop.
    connect(box_, &QDialog::rejected, this, &BackgroundTask::Stop);
  }
  box_->setWindowTitle(owner_->windowTitle().remove(QStringLiteral("[*]")));
  UpdateProgress();
  box_->show();
  tick_->start(kTickMs);
}

void BackgroundTask::UpdateProgress() {
  if (!box_ || !running_) return;
  label_->setText(running_->what);
  box_->setAccessibleName(running_->what);
  bar_->setValue(std::clamp(running_->control.Permille(), 0, 999));
  stop_->setEnabled(running_->control.Stoppable());
}

void BackgroundTask::HideProgress() {
  showTimer_->stop();
  tick_->stop();
  if (box_) box_->hide();
}

}  // namespace ov
