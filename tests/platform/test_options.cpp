/*
 * Checks the reader of command-line words against a table of argument lists. `Read` turns each
 * item the reader gives into one word, so a whole parse compares as a list of strings. Each case's
 * arguments also go into the failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/options.h"

namespace ov {
namespace {

// Every item the reader gives for `args`, one word each: "size=4k",
// "help", "operand:a", "missing:-s", "unknown:-x".
std::vector<std::string> Read(const std::vector<std::string>& args) {
  // Each entry gives a long name, a short name (empty for none) and whether a value follows.
  // "--encoding" has no short form, so "-e" is unknown.
  const std::vector<OptionName> names = {
      {"--help", "-h", false}, {"--size", "-s", true}, {"--encoding", "", true}};
  const char* const shown[] = {"help", "size", "encoding"};
  OptionReader reader(args, names);
  std::vector<std::string> items;
  // `item.option` indexes both `names` and `shown`, so the two tables must stay in the same order.
  for (OptionReader::Item item = reader.Next(); item.kind != OptionReader::Kind::End; item = reader.Next()) {
    switch (item.kind) {
      case OptionReader::Kind::Operand: items.push_back("operand:" + item.word); break;
      case OptionReader::Kind::Option:
        // Only options that take a value get "=value", so an empty value shows as "size=" and
        // stays distinct from a missing one.
        items.push_back(std::string(shown[item.option]) + (names[item.option].takesValue ? "=" + item.value : ""));
        break;
      case OptionReader::Kind::MissingValue: items.push_back("missing:" + item.word); break;
      case OptionReader::Kind::Unknown: items.push_back("unknown:" + item.word); break;
      case OptionReader::Kind::End: break;
    }
  }
  return items;
}

TEST(OptionReader, FormsOfOptionsAndOperands) {
  using Items = std::vector<std::string>;
  const struct {
    std::vector<std::string> args;
    Items items;
  } cases[] = {
      {{}, {}},
      {{"-s4k"}, {"size=4k"}},
      {{"-s", "4k"}, {"size=4k"}},
      {{"--size=4k"}, {"size=4k"}},
      {{"--size", "4k"}, {"size=4k"}},
      {{"--size="}, {"size="}},
      {{"--size", ""}, {"size="}},
      // A separate value is taken whatever it looks like.
      {{"--size", "--help"}, {"size=--help"}},
      {{"-s", "--"}, {"size=--"}},
      {{"--size"}, {"missing:--size"}},
      {{"a", "-s"}, {"operand:a", "missing:-s"}},
      {{"--encoding", "utf-8"}, {"encoding=utf-8"}},
      {{"--encoding=windows-1252"}, {"encoding=windows-1252"}},
      {{"-h"}, {"help"}},
      {{"--help"}, {"help"}},
      // Options without a value take no suffix, and names are not shortened.
      {{"-hx"}, {"unknown:-hx"}},
      {{"--help=yes"}, {"unknown:--help=yes"}},
      {{"--he"}, {"unknown:--he"}},
      {{"--sizes"}, {"unknown:--sizes"}},
      {{"-e", "x"}, {"unknown:-e", "operand:x"}},
      {{"-x"}, {"unknown:-x"}},
      // Operands and options mixed keep their order.
      {{"a", "-h", "b"}, {"operand:a", "help", "operand:b"}},
      {{"-", "", "b"}, {"operand:-", "operand:", "operand:b"}},
      // "--" ends the options, once.
      {{"--", "-a", "--help", "--"}, {"operand:-a", "operand:--help", "operand:--"}},
      {{"-s1", "--", "-s2"}, {"size=1", "operand:-s2"}},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Brackets around each argument keep empty strings visible in the failure message, as in the
    // "-", "", "b" case.
    for (const std::string& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(Read(c.args), c.items) << shown;
  }
}

}  // namespace
}  // namespace ov
