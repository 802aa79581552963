// The encodings' names: read from the command line and the settings file,
// shown in the Notepad's status bar and its messages.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "listing/encoding.h"

namespace ov {
namespace {

TEST(ListingEncoding, NamesReadInAnyLetterCase) {
  const std::pair<const char*, std::optional<ListingEncoding>> cases[] = {
      {"utf-8", ListingEncoding::Utf8},
      {"UTF-8", ListingEncoding::Utf8},
      {"Windows-1252", ListingEncoding::Windows1252},
      {"WINDOWS-1252", ListingEncoding::Windows1252},
      {"windows-1252", ListingEncoding::Windows1252},
      {"utf8", std::nullopt},
      {"cp1252", std::nullopt},
      {"latin1", std::nullopt},
      {"", std::nullopt},
      {"utf-8 ", std::nullopt},
      {"windows-12520", std::nullopt},
      {"utf-", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(ListingEncodingNamed(name), expected) << name;
}

TEST(ListingEncoding, ShownNamesReadBack) {
  EXPECT_EQ(ListingEncodingName(ListingEncoding::Utf8), "UTF-8");
  EXPECT_EQ(ListingEncodingName(ListingEncoding::Windows1252), "Windows-1252");
  for (const ListingEncoding e : {ListingEncoding::Utf8, ListingEncoding::Windows1252})
    EXPECT_EQ(ListingEncodingNamed(ListingEncodingName(e)), e);
}

}  // namespace
}  // namespace ov
