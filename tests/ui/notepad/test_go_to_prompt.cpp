// Go To's prompt, typed into as a user would: what it takes, 64-bit numbers
// included, and for what it refuses, the words that say what is wanted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "notepad_fixture.h"
#include "ui/notepad/notepad_prompts.h"

namespace ov {
namespace {

constexpr int64_t kAny = std::numeric_limits<int64_t>::max();

// What the prompt made of one typed text: the number it gave, or the
// message it answered with (and then the prompt was cancelled).
struct Answer {
  bool given = false;
  int64_t value = 0;
  std::string refusal;
};

Answer TypeIntoGoTo(const QString& typed, int64_t highest) {
  Answer answer;
  answer.value = 7;  // the number proposed
  bool typedIn = false;
  QTimer hand;
  QObject::connect(&hand, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* message = qobject_cast<QMessageBox*>(modal)) {
      answer.refusal = message->text().toStdString();
      message->done(QMessageBox::Ok);
    } else if (auto* prompt = qobject_cast<QDialog*>(modal)) {
      if (typedIn) {
        prompt->reject();
        return;
      }
      prompt->findChild<QLineEdit*>()->setText(typed);
      typedIn = true;
      prompt->accept();
    }
  });
  hand.start(5);
  answer.given = AskNumber(nullptr, QStringLiteral("Go To Byte"), QStringLiteral("&Byte number:"), highest, answer.value);
  hand.stop();
  return answer;
}

TEST(GoToPrompt, TakesAnyNumberThatFitsAndSaysWhatIsWantedOtherwise) {
  const std::string unitWords =
      ": decimal (300), hex ($12C, 0x12C or x12C), with k, M or G for units of 1024, 1024\u00b2 or 1024\u00b3 (4k).";
  const std::string tooLarge = "That number is too large: the largest is 9223372036854775807 ($7FFFFFFFFFFFFFFF).";
  const struct {
    const char* typed;
    int64_t highest;
    int64_t value;        // 0: refused
    std::string refusal;  // for a refusal
  } cases[] = {
      // Past 4 GiB, in each form.
      {"5000000001", kAny, 5000000001, ""},
      {"0x12A05F201", kAny, 5000000001, ""},
      {"$7FFFFFFFFFFFFFFF", kAny, kAny, ""},
      {" 8G ", kAny, 8589934592, ""},
      {"9", 9, 9, ""},
      // Beyond 64 bits, or wrapping through a unit: refused, never wrapped.
      {"9223372036854775808", kAny, 0, tooLarge},
      {"8589934592G", kAny, 0, tooLarge},
      {"18446744073709551617", kAny, 0, tooLarge},
      {"$10000000000000000", 9, 0, "That number is too large: give one from 1 to 9."},
      // Beyond the last line.
      {"4k", 9, 0, "4096 is more than 9: give a number from 1 to 9."},
      {"10", 9, 0, "10 is more than 9: give a number from 1 to 9."},
      // Before the first.
      {"0", kAny, 0, "The numbers start at 1: give one of 1 or more."},
      {"-3", 9, 0, "The numbers start at 1: give one from 1 to 9."},
      // No number at all.
      {"twelve", 9, 0, "Give a whole number from 1 to 9" + unitWords},
      {"", kAny, 0, "Give a whole number of 1 or more" + unitWords},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const Answer answer = TypeIntoGoTo(QString::fromUtf8(c.typed), c.highest);
    EXPECT_EQ(answer.refusal, c.refusal);
    EXPECT_EQ(answer.given, c.value != 0);
    EXPECT_EQ(answer.value, c.value != 0 ? c.value : 7);  // a refusal keeps the number proposed
  }
}

// The byte past 5000000000 of a 6 GiB sparse file, reached by Go To Byte in
// a listing that starts one byte before it.
class GoToByteTest : public test::NotepadWindowTest {};

TEST_F(GoToByteTest, ReachesAByteFiveBillionIn) {
  const std::string make = "cd '" + dir_.Path() +
                           "' && truncate -s 6G big.img && printf ABCD | dd of=big.img bs=1 seek=4999999998"
                           " conv=notrunc status=none && '" OCTAVIEW_LIST
                           "' --skip 4999999999 --size 10 big.img listing.txt";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  const auto window = OpenWindow(dir_ / "listing.txt");
  ASSERT_TRUE(window->GoToByte(5000000001));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 5000000001: decimal 67, hex 43");
  ASSERT_TRUE(window->GoToByte(5000000000));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 5000000000: decimal 66, hex 42");
  EXPECT_FALSE(window->GoToByte(4999999999));
  EXPECT_FALSE(window->GoToByte(5000000010));
}

}  // namespace
}  // namespace ov
