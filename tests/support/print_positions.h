// Offsets, lines and columns as numbers in test messages.
#pragma once

#include <ostream>

#include "document/positions.h"

namespace ov {

template <class Tag>
void PrintTo(const Position<Tag>& p, std::ostream* os) {
  *os << p.Get();
}

}  // namespace ov
