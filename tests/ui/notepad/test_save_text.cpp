// Save As of a text whose file another program cut: a file too large to be
// held whole still reads its unedited text from disk, so the copy holds all
// that is still there and the user is told which lines are gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "document/text_document.h"
#include "platform/errors.h"
#include "support/temp_dir.h"
#include "ui/notepad/save_text.h"

namespace ov {
namespace {

std::string ReadAll(const std::string& path) {
  std::string out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "<missing>";
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
  std::fclose(f);
  return out;
}

TEST(SaveText, ACopyOfACutFileHoldsWhatIsLeftAndSaysWhichLinesAreGone) {
  test::TempDir dir;
  const std::string path = dir / "large.txt";
  // Past 64 MiB: "one\ntwo\n", a hole of zeros, "three\nfour\n".
  const int64_t size = (int64_t{64} << 20) + 100;
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_GE(std::fputs("one\ntwo\n", f), 0);
    ASSERT_EQ(std::fseek(f, size - 11, SEEK_SET), 0);
    ASSERT_GE(std::fputs("three\nfour\n", f), 0);
    std::fclose(f);
  }
  TextDocument doc;
  doc.Open(path);
  ASSERT_TRUE(doc.WaitForLines([] { return false; }));
  doc.Insert(Offset(0), "X", Offset(0));
  ASSERT_EQ(::truncate(path.c_str(), 8), 0);
  const auto text = doc.Snapshot();
  const std::string copy = dir / "copy.txt";

  // Not told: nothing is written.
  EXPECT_THROW(SaveText(*text, copy, false, {}), Exception);
  EXPECT_EQ(ReadAll(copy), "<missing>");

  EXPECT_EQ(SaveText(*text, copy, true, {}),
            "Lines 3 to 4 of the text were no longer in " + path + " (another program cut it), so " + copy +
                " holds the rest of the text without them.");
  EXPECT_EQ(ReadAll(copy), "Xone\ntwo\n");

  // Nothing cut: the whole text, nothing to say.
  const std::string small = dir / "small.txt";
  {
    std::FILE* f = std::fopen(small.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_GE(std::fputs("a\nb\n", f), 0);
    std::fclose(f);
  }
  TextDocument other;
  other.Open(small);
  ASSERT_TRUE(other.WaitForLines([] { return false; }));
  other.Insert(other.End(), "c\n", other.End());
  EXPECT_EQ(SaveText(*other.Snapshot(), dir / "small copy.txt", true, {}), "");
  EXPECT_EQ(ReadAll(dir / "small copy.txt"), "a\nb\nc\n");
}

}  // namespace
}  // namespace ov
