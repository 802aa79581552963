// The reader of typed numbers against a model of its own: the accepted forms
// are rows of a table (prefix, base, sign, digit limit), and for offsets and
// counts also of a table of units, checked one by one without calling the
// code under test. Any text must give the model's value, or be refused with
// the model's message (StrToInt) or reading (ReadCount).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/strtoint.h"

namespace {

struct Form {
  const char* prefix;  // after the leading spaces
  int base;
  int sign;                // +1 or -1
  std::size_t maxDigits;   // 0: no limit
};

// Decimal after at most one sign; hexadecimal of up to eight digits after
// one of the five introducers, and then the digits are the 32-bit pattern.
constexpr Form kForms[] = {
    {"", 10, +1, 0},  {"+", 10, +1, 0}, {"-", 10, -1, 0}, {"$", 16, +1, 8},
    {"x", 16, +1, 8}, {"X", 16, +1, 8}, {"0x", 16, +1, 8}, {"0X", 16, +1, 8},
};

// Digit values by character; -1 for everything that is no digit at all.
struct DigitTable {
  int value[256];
  DigitTable() {
    for (int& v : value) v = -1;
    const char* lower = "0123456789abcdef";
    const char* upper = "0123456789ABCDEF";
    for (int d = 0; d < 16; ++d) {
      value[static_cast<unsigned char>(lower[d])] = d;
      value[static_cast<unsigned char>(upper[d])] = d;
    }
  }
};
const DigitTable kDigits;

std::optional<int32_t> TryForm(const std::string& rest, const Form& form) {
  const std::string prefix = form.prefix;
  if (rest.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string digits = rest.substr(prefix.size());
  if (digits.empty()) return std::nullopt;
  if (form.maxDigits != 0 && digits.size() > form.maxDigits) return std::nullopt;
  // Beyond 2^33 nothing fits any more; stop growing there so it cannot wrap.
  constexpr uint64_t kCap = uint64_t{1} << 33;
  uint64_t magnitude = 0;
  for (char c : digits) {
    const int d = kDigits.value[static_cast<unsigned char>(c)];
    if (d < 0 || d >= form.base) return std::nullopt;
    magnitude = magnitude * static_cast<uint64_t>(form.base) + static_cast<uint64_t>(d);
    if (magnitude > kCap) magnitude = kCap;
  }
  if (form.base == 16) return static_cast<int32_t>(static_cast<uint32_t>(magnitude));
  const int64_t value = form.sign * static_cast<int64_t>(magnitude);
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<int32_t> Model(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  const std::string rest = start == std::string::npos ? std::string() : text.substr(start);
  std::optional<int32_t> result;
  for (const Form& form : kForms) {
    const std::optional<int32_t> value = TryForm(rest, form);
    if (!value) continue;
    // The forms exclude each other; two readings would be a fault of the model.
    if (result) {
      std::fprintf(stderr, "model: two readings of the text\n");
      std::abort();
    }
    result = value;
  }
  return result;
}

// Offsets and counts: any decimal after one sign, any hexadecimal (the
// value decides, not the count of digits), then at most one unit.
constexpr Form kCountForms[] = {
    {"", 10, +1, 0},  {"+", 10, +1, 0}, {"-", 10, -1, 0}, {"$", 16, +1, 0},
    {"x", 16, +1, 0}, {"X", 16, +1, 0}, {"0x", 16, +1, 0}, {"0X", 16, +1, 0},
};
struct Unit {
  const char* suffix;
  uint64_t bytes;
};
constexpr Unit kUnits[] = {{"", 1},
                           {"k", 1024},
                           {"K", 1024},
                           {"m", 1024 * 1024},
                           {"M", 1024 * 1024},
                           {"g", 1024 * 1024 * 1024},
                           {"G", 1024 * 1024 * 1024}};

constexpr uint64_t kLargestCount = 9223372036854775807u;  // 2^63 - 1, the largest file offset

using Reading = ov::CountText::Reading;
struct CountModel {
  Reading reading = Reading::NotANumber;
  int64_t count = 0;
};

std::optional<CountModel> TryCount(const std::string& rest, const Form& form, const Unit& unit) {
  const std::string prefix = form.prefix;
  const std::string suffix = unit.suffix;
  if (rest.size() < prefix.size() + suffix.size()) return std::nullopt;
  if (rest.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  if (rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0) return std::nullopt;
  const std::string digits = rest.substr(prefix.size(), rest.size() - prefix.size() - suffix.size());
  if (digits.empty()) return std::nullopt;
  // Past 2^63 nothing fits; stop growing there so that it cannot wrap.
  constexpr uint64_t kCap = uint64_t{1} << 63;
  uint64_t magnitude = 0;
  for (char c : digits) {
    const int d = kDigits.value[static_cast<unsigned char>(c)];
    if (d < 0 || d >= form.base) return std::nullopt;
    const auto base = static_cast<uint64_t>(form.base), digit = static_cast<uint64_t>(d);
    magnitude = magnitude > (kCap - digit) / base ? kCap : magnitude * base + digit;
  }
  CountModel m;
  if (form.sign < 0 && magnitude != 0) {
    m.reading = Reading::Negative;
  } else if (magnitude > kLargestCount / unit.bytes) {
    m.reading = Reading::TooLarge;
  } else {
    m.reading = Reading::Count;
    m.count = static_cast<int64_t>(magnitude * unit.bytes);
  }
  return m;
}

CountModel ModelCount(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  const std::string rest = start == std::string::npos ? std::string() : text.substr(start);
  std::optional<CountModel> result;
  for (const Form& form : kCountForms) {
    for (const Unit& unit : kUnits) {
      const std::optional<CountModel> m = TryCount(rest, form, unit);
      if (!m) continue;
      if (result) {
        std::fprintf(stderr, "model: two readings of the count\n");
        std::abort();
      }
      result = m;
    }
  }
  return result.value_or(CountModel{});
}

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "reading \"");
  for (unsigned char c : text) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02X", c);
  std::fprintf(stderr, "\": %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<int32_t> expected = Model(text);
  try {
    const int32_t got = ov::StrToInt(text);
    if (!expected) Fail("StrToInt accepted a text the model refuses", text);
    if (got != *expected) {
      std::fprintf(stderr, "got %d, model %d\n", got, *expected);
      Fail("StrToInt's value differs from the model", text);
    }
  } catch (const ov::EConvertError& e) {
    if (expected) {
      std::fprintf(stderr, "model %d\n", *expected);
      Fail("StrToInt refused a text the model accepts", text);
    }
    if (e.Message() != "'" + text + "' is not a valid integer value") Fail("StrToInt's message is wrong", text);
  }

  const CountModel model = ModelCount(text);
  const ov::CountText count = ov::ReadCount(text);
  if (count.reading != model.reading) {
    std::fprintf(stderr, "ReadCount: reading %d, model %d\n", static_cast<int>(count.reading),
                 static_cast<int>(model.reading));
    Fail("reads differently from the model", text);
  }
  if (model.reading == Reading::Count && count.count != model.count) {
    std::fprintf(stderr, "ReadCount: got %lld, model %lld\n", static_cast<long long>(count.count),
                 static_cast<long long>(model.count));
    Fail("count differs from the model", text);
  }
  return 0;
}
