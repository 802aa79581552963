// Reading a program's arguments the one way both programs take them: in the
// order given, options and operands mixed. An option with a value is written
// "--name VALUE", "--name=VALUE", "-c VALUE" or "-cVALUE", and the separate
// value is taken whatever it looks like ("--size --skip" is a size of
// "--skip"); an option without one is its exact name alone. "--" ends the
// options; "-", an empty word and any word not starting with '-' are
// operands.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ov {

struct OptionName {
  std::string longName;   // "--size"
  std::string shortName;  // "-s"; empty for none
  bool takesValue = false;
};

class OptionReader {
 public:
  enum class Kind { End, Operand, Option, MissingValue, Unknown };
  struct Item {
    Kind kind = Kind::End;
    std::size_t option = 0;  // Option and MissingValue: its index in the names
    std::string word;        // as given: the operand, the option or the unknown word
    std::string value;       // Option: its value, when it takes one
  };

  OptionReader(std::vector<std::string> args, std::vector<OptionName> names);

  // The next item; End once every word has been read. Reading may go on
  // after a MissingValue or Unknown item, though both programs stop there.
  Item Next();

 private:
  std::vector<std::string> args_;
  std::vector<OptionName> names_;
  std::size_t next_ = 0;
  bool optionsDone_ = false;
};

}  // namespace ov
