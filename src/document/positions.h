// Where something is in the Notepad's text, as types that cannot be mixed
// up: a byte offset, a line and a column are each their own kind of number.
// Within a kind they compare and move by plain counts; the distance between
// two of a kind is a plain count. Anything else is a compile error.
#pragma once

#include <cstdint>
#include <functional>

namespace ov {

template <class Tag>
class Position {
 public:
  constexpr Position() = default;
  constexpr explicit Position(int64_t value) : value_(value) {}
  constexpr int64_t Get() const { return value_; }

  friend constexpr bool operator==(Position a, Position b) { return a.value_ == b.value_; }
  friend constexpr bool operator!=(Position a, Position b) { return a.value_ != b.value_; }
  friend constexpr bool operator<(Position a, Position b) { return a.value_ < b.value_; }
  friend constexpr bool operator<=(Position a, Position b) { return a.value_ <= b.value_; }
  friend constexpr bool operator>(Position a, Position b) { return a.value_ > b.value_; }
  friend constexpr bool operator>=(Position a, Position b) { return a.value_ >= b.value_; }

  friend constexpr Position operator+(Position a, int64_t n) { return Position(a.value_ + n); }
  friend constexpr Position operator-(Position a, int64_t n) { return Position(a.value_ - n); }
  friend constexpr int64_t operator-(Position a, Position b) { return a.value_ - b.value_; }
  constexpr Position& operator+=(int64_t n) {
    value_ += n;
    return *this;
  }
  constexpr Position& operator-=(int64_t n) {
    value_ -= n;
    return *this;
  }
  constexpr Position& operator++() {
    ++value_;
    return *this;
  }
  constexpr Position& operator--() {
    --value_;
    return *this;
  }

 private:
  int64_t value_ = 0;
};

// A byte of the text, from 0.
using Offset = Position<struct OffsetTag>;
// A line of the text, from 0.
using LineNumber = Position<struct LineTag>;
// A column within a line, from 0.
using Column = Position<struct ColumnTag>;

}  // namespace ov

template <class Tag>
struct std::hash<ov::Position<Tag>> {
  std::size_t operator()(ov::Position<Tag> p) const noexcept { return std::hash<int64_t>()(p.Get()); }
};
