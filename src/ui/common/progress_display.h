// The progress display: a progress bar and a status label showing a listing's
// progress.
#pragma once

#include <cstdint>
#include <string>

#include "engine/progress_state.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace ov {

// ProgressSink over a QProgressBar and one status label. The range and
// position are kept exactly (64-bit) by ProgressState; the bar shows them,
// scaled when the range does not fit its int.
class WidgetProgress : public ProgressState {
 public:
  // `repaintTarget` is repainted at once by Repaint (the whole window).
  WidgetProgress(QProgressBar* bar, QLabel* status, QWidget* repaintTarget);

  void SetMin(int64_t value) override;
  void SetMax(int64_t value) override;
  void SetPosition(int64_t value) override;
  void SetStatus(const std::string& text) override;
  void Repaint() override;

 private:
  void Show();
  QProgressBar* bar_;
  QLabel* status_;
  QWidget* repaintTarget_;
};

}  // namespace ov
