// The Notepad's one way to run long work: a job runs on a worker thread over
// what it was given (a snapshot nothing else frees), while the window keeps
// answering. Past 0.2 s a progress box shows, modal to the window but never
// run as a loop of its own; Escape or its Stop button stops the job at once.
// What the job returns is handed over on the window's thread, unless it was
// stopped or the window's text changed meanwhile (the `current` check said
// no): then it is dropped unseen.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "ui/notepad/task_control.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;
class QTimer;
class QWidget;

namespace ov {

class BackgroundTask : public QObject {
  Q_OBJECT

 public:
  // The progress box is modal to `owner`.
  explicit BackgroundTask(QWidget* owner);
  // Stops the job and waits for its thread: a job ends within one of its
  // small pieces of work.
  ~BackgroundTask() override;

  // Runs `job(control)` on a worker; its result goes to `done` on this
  // thread when `current()` still holds. An exception it raises goes to
  // `failed` instead (TaskStopped: nowhere). A job already running is
  // stopped first and its result dropped; one that can no longer stop (a
  // save under way) is left to end, and nothing starts: false. `what` is
  // the progress box's text.
  template <class Job, class Done>
  bool Start(const QString& what, Job job, std::function<bool()> current, Done done,
             std::function<void(std::exception_ptr)> failed) {
    using Result = decltype(job(std::declval<TaskControl&>()));
    return Launch(
        what,
        [job = std::move(job), done = std::move(done)](TaskControl& control) mutable -> std::function<void()> {
          auto result = std::make_shared<Result>(job(control));
          return [done = std::move(done), result] { done(std::move(*result)); };
        },
        std::move(current), std::move(failed));
  }

  bool Busy() const { return running_ != nullptr; }
  // Which job runs: each Start that started one numbers it anew; 0: none.
  uint64_t RunningJob() const { return running_ ? runningId_ : 0; }
  // Stops the running job (unless it said it can no longer stop); its
  // result is dropped.
  void Stop();
  // The progress box, once shown; for tests.
  QDialog* Progress() const { return box_; }

  // How long a job runs before the progress box shows.
  static constexpr int kShowAfterMs = 200;

 signals:
  // A job ended, delivered or not: the window may start the next.
  void ended();

 private:
  struct Running;
  using Erased = std::function<std::function<void()>(TaskControl&)>;
  bool Launch(const QString& what, Erased job, std::function<bool()> current,
              std::function<void(std::exception_ptr)> failed);
  // On this thread, once the worker has ended.
  void Finished(Running* running);
  void ShowProgress();
  void UpdateProgress();
  void HideProgress();

  QWidget* owner_;
  std::unique_ptr<Running> running_;
  // Stopped or replaced, their threads not yet ended.
  std::vector<std::unique_ptr<Running>> retired_;
  QDialog* box_ = nullptr;
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* stop_ = nullptr;
  QTimer* showTimer_ = nullptr;
  QTimer* tick_ = nullptr;
  QShortcut* escape_ = nullptr;
  uint64_t runningId_ = 0;
};

}  // namespace ov
