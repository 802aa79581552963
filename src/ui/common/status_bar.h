// The status bar: two text panels and a size grip.
#pragma once

#include <QWidget>

class QLabel;
class QSizeGrip;

namespace ov {

// Two text panels and a size grip, kept along the bottom edge of its parent
// over the parent's full width at its own height. Panel 0 has a fixed width
// (it may reach past the right edge); panel 1 takes what is left, if anything.
class StatusBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int firstPanelWidth READ firstPanelWidth WRITE setFirstPanelWidth)

 public:
  explicit StatusBar(QWidget* parent = nullptr);

  QLabel* Panel(int index) const;
  int firstPanelWidth() const { return firstPanelWidth_; }
  void setFirstPanelWidth(int width);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FollowParent();
  void PlacePanels();

  QLabel* panels_[2];
  QSizeGrip* grip_;
  int firstPanelWidth_ = 100;
};

}  // namespace ov
