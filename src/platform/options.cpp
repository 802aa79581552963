/*
 * Next walks the words in order, keeping its place in next_ between calls; after "--" every later
 * word is an operand. Each word is matched first as an exact option name, then as a valued option
 * with its value attached, and is otherwise reported as Unknown.
 */
#include "platform/options.h"

#include <utility>

namespace ov {

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

OptionReader::OptionReader(std::vector<std::string> args, std::vector<OptionName> names)
    : args_(std::move(args)), names_(std::move(names)) {}

OptionReader::Item OptionReader::Next() {
  while (next_ < args_.size()) {
    const std::string& word = args_[next_++];
    if (optionsDone_ || word == "-" || word.empty() || word[0] != '-') return {Kind::Operand, 0, word, ""};
    if (word == "--") {
      optionsDone_ = true;
      continue;
    }
    // An exact name first, so that "-s" is never read as "-s" with a value.
    for (std::size_t i = 0; i < names_.size(); ++i) {
      const OptionName& name = names_[i];
      if (word != name.longName && (name.shortName.empty() || word != name.shortName)) continue;
      if (!name.takesValue) return {Kind::Option, i, word, ""};
      // A valued option as the last word gives MissingValue, and the call after it returns End.
      if (next_ == args_.size()) return {Kind::MissingValue, i, word, ""};
      return {Kind::Option, i, word, args_[next_++]};
    }
    // Attached values: with "--size" and "-s", both "--size=8" and "-s8" give the value "8".
    for (std::size_t i = 0; i < names_.size(); ++i) {
      const OptionName& name = names_[i];
      if (!name.takesValue) continue;
      if (StartsWith(word, name.longName + "=")) return {Kind::Option, i, word, word.substr(name.longName.size() + 1)};
      if (!name.shortName.empty() && StartsWith(word, name.shortName))
        return {Kind::Option, i, word, word.substr(name.shortName.size())};
    }
    return {Kind::Unknown, 0, word, ""};
  }
  return {};
}

}  // namespace ov
