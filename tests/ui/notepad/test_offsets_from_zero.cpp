// View > Byte Offsets from 0: the margin, the status bar, the values panel
// and Go To Byte's words count from 0 when it is on, from 1 when off (the
// default); the choice is remembered and the listing file is not touched.
#include <gtest/gtest.h>

#include <QAction>

#include <string>

#include "support/temp_dir.h"
#include "ui/notepad/byte_margin.h"
#include "ui/notepad/notepad.h"
#include "ui/notepad/notepad_fixture.h"
#include "ui/notepad/text_view.h"
#include "ui/notepad/values_panel.h"

namespace ov {
namespace {

class OffsetsFromZeroTest : public test::NotepadWindowTest {};

TEST_F(OffsetsFromZeroTest, ByteNumbersCountFromTheChosenStartAndTheChoiceIsRemembered) {
  const std::string listing = test::ListingOf(test::Counting(120));
  const std::string path = Write("listing.txt", listing);
  const struct {
    bool fromZero;
    const char* status;   // byte 53 (value 52) under the cursor
    const char* margin;   // beside the first segment
    const char* value;    // the values panel's byte number
    const char* held;     // what Go To Byte says of the listing
  } cases[] = {
      {false, "Byte 53: decimal 52, hex 34", "1", "53 (hex 35)", "This listing holds bytes 1 to 120."},
      {true, "Byte 52: decimal 52, hex 34", "0", "52 (hex 34)", "This listing holds bytes 0 to 119."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fromZero ? "from 0" : "from 1");
    const auto window = OpenWindow(path);
    // The default is from 1; the setting is what the last window chose.
    window->SetOffsetsFromZero(c.fromZero);
    window->Values()->show();
    ASSERT_TRUE(window->GoToByte(1));
    EXPECT_EQ(window->Margin()->NumberBeside(window->Editor()->CursorLine().Get()).toStdString(), c.margin);
    ASSERT_TRUE(window->GoToByte(53));
    EXPECT_EQ(window->CellStatus().toStdString(), c.status);
    EXPECT_EQ(window->Values()->Value(QStringLiteral("Byte number")).toStdString(), c.value);
    EXPECT_EQ(window->HeldBytes(), c.held);
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("mnuOffsetsFromZero"))->text().toStdString(),
              "Byte Offsets from 0");

    // A new window reads the choice back.
    const auto next = OpenWindow(path);
    EXPECT_EQ(next->OffsetsFromZero(), c.fromZero);
    EXPECT_EQ(next->findChild<QAction*>(QStringLiteral("mnuOffsetsFromZero"))->isChecked(), c.fromZero);
    EXPECT_EQ(test::ReadFile(path), listing);
  }
  // Without a settings file, from 1.
  NotepadWindow fresh((dir_ / "elsewhere") + "/Octaview.INI", help_, shell_, dialogs_);
  EXPECT_FALSE(fresh.OffsetsFromZero());
  EXPECT_TRUE(dialogs_.errors.empty());
}

}  // namespace
}  // namespace ov
