// The help viewer: a small window that shows the help topics compiled into
// the program, addressed by the help numbers that the main window's controls
// carry.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "ui/common/help_viewer.h"

class QHelpEngine;
class QLineEdit;
class QTabWidget;
class QTextBrowser;

namespace Ui {
class HelpWindow;
}

namespace ov {

class HelpWindow : public QWidget, public HelpViewer {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  ~HelpWindow() override;

  // HELP_CONTEXT shows topic `data`, HELP_FINDER the contents, HELP_QUIT
  // closes the window; other commands are ignored.
  void WinHelp(const std::string& helpFile, int command, int64_t data) override;

  // What the window shows. Page names are the resource names without ".html"
  // ("contents", "topic30", "listing"), or "missing" for a help number that
  // has no topic; the help number is 0 for pages that have none.
  QString CurrentPage() const { return current_.page; }
  int64_t CurrentTopic() const;
  QString CurrentHeading() const;
  QString CurrentText() const;

  // True when the help number has a topic of its own.
  static bool HasTopic(int64_t number);

  // A search hit's excerpt (HTML, as the search index gives it) with whole
  // characters at both ends: the index cuts excerpts between words, and so
  // may cut a character reference such as "&quot;" in two, leaving "quot;"
  // at the start or "&quot" at the end. A known reference is made whole
  // again; any other remnant of one is dropped.
  static QString WholeCharacterExcerpt(const QString& excerpt);

  // The help collection behind the Contents, Index and Search tabs; null
  // until the window is first asked to show something. Its contents and
  // index are built, and its search index made, in QtHelp's own threads.
  QHelpEngine* HelpEngine() const { return engine_; }

 private slots:
  void txtTopicAnchorClicked(const QUrl& link);
  void cmdContentsClick();
  void cmdBackClick();
  void ShowHelpLink(const QUrl& link);
  void txtIndexLookForChanged(const QString& text);
  void RunSearch();
  void ShowSearchResults(int hits);

 private:
  struct Location {
    QString page;
    int64_t missingNumber = 0;  // the number asked for, on the "missing" page
  };

  void Navigate(const Location& to);
  void Render(const Location& at);
  void Present();
  void BuildTabs();
  void LoadHelpData();

  std::unique_ptr<Ui::HelpWindow> ui_;
  QString baseTitle_;
  Location current_;
  QVector<Location> history_;
  QTabWidget* tabs_ = nullptr;
  QLineEdit* txtIndexLookFor_ = nullptr;
  QTextBrowser* lstSearchResults_ = nullptr;
  std::unique_ptr<QTemporaryDir> helpDataDir_;  // made at the first showing
  QHelpEngine* engine_ = nullptr;
  int indexingRuns_ = 0;
  bool placed_ = false;
};

}  // namespace ov
