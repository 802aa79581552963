// The text view while the document's lines are still being found: it never
// waits for them itself. A jump to the end, an edit and Select All are handed
// to the window's wait as what to do once the lines are known; the wait runs
// them then, or never when the user stops waiting.
#include <gtest/gtest.h>

#include <QTest>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "document/text_document.h"
#include "support/print_positions.h"
#include "support/temp_dir.h"
#include "ui/notepad/text_view.h"

namespace ov {
namespace {

// A document whose pass over the file is held before its second read until
// released.
class HeldText {
 public:
  explicit HeldText(const std::string& path)
      : document_([this](int64_t offset) {
          std::unique_lock<std::mutex> lock(mutex_);
          if (offset > 0) changed_.wait(lock, [&] { return open_; });
        }) {
    document_.Open(path);
  }
  ~HeldText() { Release(); }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  TextDocument& Document() { return document_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  TextDocument document_;
};

std::string Lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(TextView, WhatNeedsAllLinesIsHandedToTheWaitAndDoneWhenItSays) {
  test::TempDir dir;
  const std::string text = Lines(200000);  // past the pass's first read
  test::WriteFile(dir / "t.txt", text);
  HeldText held(dir / "t.txt");
  TextView view;
  view.resize(400, 300);
  std::vector<std::function<void()>> handed;
  view.SetLinesWait([&](std::function<void()> then) { handed.push_back(std::move(then)); });
  view.SetDocument(&held.Document());
  ASSERT_FALSE(held.Document().LinesComplete());

  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Return);
  view.SelectAll();
  // Nothing done yet, nothing blocked: three things wait their turn.
  ASSERT_EQ(handed.size(), 3u);
  EXPECT_EQ(view.CursorOffset(), Offset(0));
  EXPECT_FALSE(held.Document().IsModified());

  // The user stops waiting for the first; the wait runs the others once
  // the lines are known.
  held.Release();
  ASSERT_TRUE(held.Document().WaitForLines(nullptr));
  handed[1]();
  EXPECT_EQ(held.Document().Bytes(Offset(0), 1), "\n");
  EXPECT_TRUE(held.Document().IsModified());
  handed[2]();
  EXPECT_EQ(view.Selection(), (std::pair<Offset, Offset>{Offset(0), held.Document().End()}));
}

// Without a wait set, the view does what was asked itself once the lines are
// complete; what was asked for a text no longer shown is dropped.
TEST(TextView, WithNoWaitTheViewDoesItWhenTheLinesAreKnown) {
  test::TempDir dir;
  const std::string text = Lines(200000);
  test::WriteFile(dir / "t.txt", text);
  {
    HeldText held(dir / "t.txt");
    TextView view;
    view.SetDocument(&held.Document());
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.CursorOffset(), Offset(0));
    held.Release();
    for (int i = 0; i < 100 && view.CursorOffset() == Offset(0); ++i) QTest::qWait(20);
    EXPECT_EQ(view.CursorOffset(), held.Document().End());
  }
  HeldText first(dir / "t.txt");
  TextDocument second;
  second.Open(dir / "t.txt");
  TextView view;
  view.SetDocument(&first.Document());
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  view.SetDocument(&second);
  first.Release();
  ASSERT_TRUE(second.WaitForLines(nullptr));
  QTest::qWait(300);
  EXPECT_EQ(view.CursorOffset(), Offset(0));
}

}  // namespace
}  // namespace ov
