// The bar above the Notepad's text that says the file changed on disk or
// was deleted, without stopping the user: Reload, or Keep Mine.
#pragma once

#include <QFrame>
#include <QString>

#include <memory>

namespace Ui {
class DiskBar;
}

namespace ov {

class DiskBar : public QFrame {
  Q_OBJECT

 public:
  explicit DiskBar(QWidget* parent = nullptr);
  ~DiskBar() override;

  // "NAME has changed on disk.", with Reload and Keep Mine.
  void ShowChanged(const QString& name);
  // "NAME has been deleted. ...", with Keep Mine alone.
  void ShowDeleted(const QString& name);
  // "The file moved: the folder of NAME is no longer there ...", with Keep
  // Mine alone.
  void ShowMoved(const QString& name);
  QString Text() const;

 signals:
  void ReloadChosen();
  void KeepChosen();

 private:
  void ShowText(const char* textProperty, const QString& name, bool canReload);

  std::unique_ptr<Ui::DiskBar> ui_;
};

}  // namespace ov
