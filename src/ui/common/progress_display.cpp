#include "ui/common/progress_display.h"

#include <QLabel>
#include <QProgressBar>

#include <climits>

namespace ov {

WidgetProgress::WidgetProgress(QProgressBar* bar, QLabel* status, QWidget* repaintTarget)
    : ProgressState(bar->minimum(), bar->maximum()), bar_(bar), status_(status), repaintTarget_(repaintTarget) {
  SetPosition(bar->value() < bar->minimum() ? bar->minimum() : bar->value());
}

void WidgetProgress::SetMin(int64_t value) {
  ProgressState::SetMin(value);
  Show();
}

void WidgetProgress::SetMax(int64_t value) {
  ProgressState::SetMax(value);
  Show();
}

void WidgetProgress::SetPosition(int64_t value) {
  ProgressState::SetPosition(value);
  Show();
}

void WidgetProgress::SetStatus(const std::string& text) {
  ProgressState::SetStatus(text);
  status_->setText(QString::fromStdString(text));
}

void WidgetProgress::Repaint() { repaintTarget_->repaint(); }

namespace {
// More steps than any progress bar has pixels.
constexpr int64_t kBarSteps = 1 << 16;
}  // namespace

void WidgetProgress::Show() {
  const int64_t lo = GetMin();
  const int64_t hi = GetMax();
  const int64_t pos = ShownPosition();
  if (lo == hi) {
    // An empty range shows an empty bar (QProgressBar would show a busy one).
    bar_->setRange(0, 1);
    bar_->setValue(0);
  } else if (lo >= INT_MIN && hi <= INT_MAX && hi - lo <= kBarSteps) {
    bar_->setRange(static_cast<int>(lo), static_cast<int>(hi));
    bar_->setValue(static_cast<int>(pos));
  } else {
    // A wider range shows the same proportion on a fixed scale: finer steps
    // could not be drawn, and each new value costs QProgressBar a few
    // microseconds, which a listing of millions of segments would feel.
    constexpr int kScale = kBarSteps;
    const long double span = static_cast<long double>(hi) - static_cast<long double>(lo);
    const long double part = (static_cast<long double>(pos) - static_cast<long double>(lo)) / span;
    bar_->setRange(0, kScale);
    bar_->setValue(static_cast<int>(part * kScale));
  }
}

}  // namespace ov
