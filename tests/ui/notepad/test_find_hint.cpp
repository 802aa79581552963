// Find says what it did not search: a text search that finds nothing in a
// listing looks for the same thing as bytes, and a byte search the reverse,
// and offers the other mode when that finds it.
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "ui/notepad/notepad.h"
#include "ui/notepad/notepad_fixture.h"

namespace ov {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class FindHintTest : public test::NotepadWindowTest {};

TEST_F(FindHintTest, ASearchThatFindsNothingOffersTheModeThatDoes) {
  const struct {
    const char* pattern;
    bool bytes;                // the mode searched
    int answer;                // to the offer
    const char* said;          // the question, or else the message
    bool offered;
    const char* statusAfter;   // the cell under the cursor at the end ("": none)
  } cases[] = {
      // The listing shows the characters one to a cell, so the text search
      // cannot find them.
      {"GLIBC_2.34", false, mrYes,
       "Cannot find \"GLIBC_2.34\", but the listed bytes hold it.\nLook for it as bytes?", true,
       "Byte 5: decimal 71, hex 47"},
      {"GLIBC_2.34", false, mrNo,
       "Cannot find \"GLIBC_2.34\", but the listed bytes hold it.\nLook for it as bytes?", true,
       ""},
      // No byte is 'R' 'A' 'W', but the rows' labels are text.
      {"RAW", true, mrNo, "Cannot find the bytes RAW, but the text holds \"RAW\".\nLook for it as text?", true,
       ""},
      {"nowhere", false, mrYes, "Cannot find \"nowhere\"", false, ""},
      {"nowhere", true, mrYes, "Cannot find the bytes nowhere", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + (c.bytes ? " as bytes" : " as text"));
    const auto window = OpenWindow(Write("listing.txt", test::ListingOf(Bytes("....GLIBC_2.34...."))));
    dialogs_.messages.clear();
    dialogs_.questions.clear();
    dialogs_.answer = c.answer;
    window->Find(QString::fromLatin1(c.pattern), false, c.bytes);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !window->Busy() && dialogs_.messages.size() + dialogs_.questions.size() > 0; }, 20000));
    QTest::qWait(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Busy(); }, 20000));
    if (c.offered) {
      EXPECT_EQ(dialogs_.questions, std::vector<std::string>{c.said});
      EXPECT_TRUE(dialogs_.messages.empty());
    } else {
      EXPECT_EQ(dialogs_.messages, std::vector<std::string>{c.said});
      EXPECT_TRUE(dialogs_.questions.empty());
    }
    EXPECT_EQ(window->CellStatus().toStdString(), c.statusAfter);
  }
}

}  // namespace
}  // namespace ov
