// The Notepad's Replace box: what to find, what to put instead, whether
// case matters, and Find Next, Replace and Replace All, which the window
// carries out. It stays open beside the text while the user works.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class ReplaceDialog;
}

namespace ov {

class ReplaceDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ReplaceDialog(QWidget* parent);
  ~ReplaceDialog() override;

  QString FindWhat() const;
  QString ReplaceWith() const;
  bool MatchCase() const;
  void Set(const QString& findWhat, bool matchCase);
  // What Replace All says: "Replaced 3 occurrences.", or that there was none.
  QString ReplacedText(long long count) const;

 signals:
  void findNext();
  void replace();
  void replaceAll();

 private:
  std::unique_ptr<Ui::ReplaceDialog> ui_;
};

}  // namespace ov
