// Find over the document as the window runs it, a slice at a time, from a
// place to the end and round to the start.
#include <gtest/gtest.h>

#include <string>

#include "document/text_document.h"
#include "support/temp_dir.h"
#include "ui/notepad/text_search.h"

namespace ov {
namespace {

class TextDocumentTest : public ::testing::Test {
 protected:
  TextDocument& Open(const std::string& bytes) {
    path_ = dir_ / "text.txt";
    test::WriteFile(path_, bytes);
    document_ = std::make_unique<TextDocument>();
    document_->Open(path_);
    EXPECT_TRUE(document_->WaitForLines(nullptr));
    return *document_;
  }

  test::TempDir dir_;
  std::string path_;
  std::unique_ptr<TextDocument> document_;
};

TEST_F(TextDocumentTest, FindLooksOnThenWrapsRound) {
  const TextDocument& d = Open("Alpha beta ALPHA gamma alpha");
  const auto find = [&](const std::string& what, bool matchCase, int64_t from) {
    TextSearch search(d, what, matchCase, from);
    while (!search.Step(3)) {
    }
    return search.Found();
  };
  EXPECT_EQ(find("alpha", true, 0), 23);
  EXPECT_EQ(find("alpha", false, 1), 11);
  EXPECT_EQ(find("alpha", false, 12), 23);
  EXPECT_EQ(find("alpha", false, 24), 0);   // round to the start
  EXPECT_EQ(find("Alpha", true, 1), 0);     // the match the search began inside
  EXPECT_EQ(find("delta", false, 5), -1);
}

}  // namespace
}  // namespace ov
