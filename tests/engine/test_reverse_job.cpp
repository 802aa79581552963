// Writing a listing's bytes back into a file (octaview-list --reverse and the
// Notepad's Write Bytes Into, Save Bytes As): where they go, how long the
// file is afterwards, and what a write that stops leaves and says. The
// expected files are written out by hand.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/progress_state.h"
#include "engine/reverse_job.h"
#include "listing/listing.h"
#include "platform/durable_replace.h"
#include "support/file_size_limit.h"
#include "support/string_output.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The listing of `bytes` made after `skipped` bytes of an input whose size
// the header gives as `total`.
std::string ListingOf(const std::string& bytes, const std::string& total, int64_t skipped, bool skipAsked = false) {
  test::StringOutput out(1 << 20);
  const int64_t n = static_cast<int64_t>(bytes.size());
  WriteListingHeader(out, "in.bin", n, total, ListingEncoding::Utf8, skipped, skipAsked || skipped > 0);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (int64_t k = 1; k <= SegmentCount(n); ++k) WriteSegment(out, data, n, k);
  return out.Text();
}

struct Progress : ProgressState {
  // Called with each position while the bytes are written.
  std::function<void(int64_t)> whileWriting;
  void SetPosition(int64_t v) override {
    ProgressState::SetPosition(v);
    if (whileWriting && Status() == "Writing Bytes" && v > 0) whileWriting(v);
  }
};

WrittenBytes WriteBack(const std::string& listing, const std::string& path, BytesPlacement placement,
                       Progress& progress) {
  BytesOutput out;
  out.path = path;
  out.placement = placement;
  std::size_t at = 0;
  return WriteListingBytes(
      [&](char* into, std::size_t n) {
        const std::size_t take = std::min(n, listing.size() - at);
        std::memcpy(into, listing.data() + at, take);
        at += take;
        return take;
      },
      static_cast<int64_t>(listing.size()), out, false, progress);
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// A listing goes in at its offset and the file keeps its length, unless it
// holds a whole file ("N of N Bytes") or the file is new; Save Bytes As
// replaces.
TEST(WriteListingBytes, PutsTheBytesAtTheListingsOffsetAndCutsOnlyForAWholeFile) {
  const std::string ten(10, 'o');
  const struct {
    const char* name;
    std::string listing;
    std::optional<std::string> before;  // none: no file yet
    BytesPlacement placement;
    std::string after;
    int64_t offset;
  } cases[] = {
      {"the first bytes of a longer file", ListingOf("XYZ", "1000", 0), ten, BytesPlacement::kAsListed,
       "XYZooooooo", 0},
      {"a whole file", ListingOf("XYZ", "3", 0), ten, BytesPlacement::kAsListed, "XYZ", 0},
      {"standard input, not known whole", ListingOf("XYZ", "at least 3", 0), ten, BytesPlacement::kAsListed,
       "XYZooooooo", 0},
      {"from byte 5", ListingOf("XYZ", "1000", 4), ten, BytesPlacement::kAsListed, "ooooXYZooo", 4},
      {"from byte 9, past the end", ListingOf("XYZ", "1000", 8), ten, BytesPlacement::kAsListed, "ooooooooXYZ", 8},
      {"from byte 13, a hole before", ListingOf("XYZ", "1000", 12), ten, BytesPlacement::kAsListed,
       ten + std::string(2, '\0') + "XYZ", 12},
      {"all of a file from byte 1", ListingOf("XYZ", "3", 0, true), ten, BytesPlacement::kAsListed, "XYZooooooo", 0},
      {"an empty input listed with a skip", ListingOf("", "0", 0, true), ten, BytesPlacement::kAsListed, ten, 0},
      {"an empty input listed whole", ListingOf("", "0", 0), ten, BytesPlacement::kAsListed, "", 0},
      {"a new file from byte 5", ListingOf("XYZ", "1000", 4), std::nullopt, BytesPlacement::kAsListed,
       std::string(4, '\0') + "XYZ", 4},
      {"a new file from the start", ListingOf("XYZ", "1000", 0), std::nullopt, BytesPlacement::kAsListed, "XYZ", 0},
      {"Save Bytes As, a part", ListingOf("XYZ", "1000", 4), ten, BytesPlacement::kReplace, "XYZ", 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir / "out.bin";
    if (c.before) WriteFile(path, *c.before);
    Progress progress;
    const WrittenBytes written = WriteBack(c.listing, path, c.placement, progress);
    EXPECT_EQ(ReadFile(path), c.after) << c.name;
    EXPECT_EQ(written.offset, c.offset) << c.name;
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.bin"}) << c.name;
  }
}

TEST(WriteListingBytes, WritesThroughALinkToAFileAndRefusesALinkToNothing) {
  TempDir dir;
  WriteFile(dir / "target.bin", "0123456789");
  ASSERT_EQ(::symlink("target.bin", (dir / "link").c_str()), 0);
  Progress progress;
  WriteBack(ListingOf("ab", "100", 3), dir / "link", BytesPlacement::kAsListed, progress);
  EXPECT_EQ(ReadFile(dir / "target.bin"), "012ab56789");
  WriteBack(ListingOf("ab", "2", 0), dir / "link", BytesPlacement::kAsListed, progress);
  EXPECT_EQ(ReadFile(dir / "target.bin"), "ab");
  struct stat st;
  ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // As cp(1): the file a link to nothing names may be anywhere.
  ASSERT_EQ(::mkdir((dir / "elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("elsewhere/made.bin", (dir / "dangling").c_str()), 0);
  for (const BytesPlacement placement : {BytesPlacement::kAsListed, BytesPlacement::kReplace}) {
    try {
      WriteBack(ListingOf("ab", "2", 0), dir / "dangling", placement, progress);
      ADD_FAILURE() << "written through a link to nothing";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), dir / "dangling" + " is a symbolic link to a file that does not exist; nothing is "
                                                "written through it");
    }
  }
  EXPECT_TRUE(Names(dir / "elsewhere").empty());
}

// SIGINT while the bytes are written waits for the end of a block: a patch
// then stops and says which bytes are new; a new file is not made; a
// replaced one is left as it was. The signal is taken, not delivered later.
TEST(WriteListingBytes, ASignalStopsBetweenBlocksAndWhatIsNewIsSaid) {
  const int64_t n = (int64_t{1} << 20) + 100;  // two blocks of writing
  std::string bytes(static_cast<std::size_t>(n), '\0');
  for (int64_t i = 0; i < n; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 % 251);
  const std::string old(static_cast<std::size_t>(n + 200), 'o');
  const struct {
    const char* name;
    std::string listing;
    bool exists;
    std::optional<std::string> after;  // none: no file
    std::string says;
  } cases[] = {
      {"a patch", ListingOf(bytes, "at least 1", 0), true,
       bytes.substr(0, 1 << 20) + old.substr(1 << 20),
       "Stopped by SIGINT (Interrupt): bytes 1 to 1048576 of PATH are new, bytes 1048577 to 1048676 were not "
       "written"},
      {"a new file", ListingOf(bytes, "at least 1", 0), false, std::nullopt,
       "Stopped by SIGINT (Interrupt): no file PATH was made"},
      {"a replaced file", ListingOf(bytes, std::to_string(n), 0), true, old,
       "Stopped by SIGINT (Interrupt): PATH was left as it was"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir / "out.bin";
    if (c.exists) WriteFile(path, old);
    Progress progress;
    progress.whileWriting = [&](int64_t) { ::raise(SIGINT); };
    try {
      WriteBack(c.listing, path, BytesPlacement::kAsListed, progress);
      ADD_FAILURE() << c.name << ": not stopped";
    } catch (const WriteStopped& e) {
      EXPECT_EQ(e.Signal(), SIGINT) << c.name;
      std::string says = c.says;
      says.replace(says.find("PATH"), 4, path);
      EXPECT_EQ(e.Message(), says) << c.name;
    }
    sigset_t pending;
    ASSERT_EQ(sigpending(&pending), 0);
    EXPECT_FALSE(sigismember(&pending, SIGINT)) << c.name;
    if (c.after) {
      EXPECT_TRUE(ReadFile(path) == *c.after) << c.name;
      EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.bin"}) << c.name;
    } else {
      EXPECT_TRUE(Names(dir.Path()).empty()) << c.name;
    }
  }
}

// A write that fails part-way (here past the file-size limit, as on a full
// disk) says which bytes are new; a new file that cannot be written whole is
// not left under its name.
TEST(WriteListingBytes, AWriteThatFailsPartWaySaysWhichBytesAreNew) {
  TempDir dir;
  const std::string path = dir / "out.bin";
  WriteFile(path, std::string(1000, 'o'));
  const std::string bytes(1000, 'N');
  Progress progress;
  {
    test::FileSizeLimit limit(1200);
    ASSERT_TRUE(limit.Applied());
    try {
      WriteBack(ListingOf(bytes, "5000", 500), path, BytesPlacement::kAsListed, progress);
      ADD_FAILURE() << "not stopped";
    } catch (const WriteStopped& e) {
      EXPECT_EQ(e.Signal(), 0);
      EXPECT_EQ(e.Message(), "Unable to write " + path + ": File too large; bytes 501 to 1200 of " + path +
                                 " are new, bytes 1201 to 1500 were not written");
    }
    try {
      WriteBack(ListingOf(bytes, "5000", 500), dir / "new.bin", BytesPlacement::kAsListed, progress);
      ADD_FAILURE() << "not stopped";
    } catch (const EReplaceFailed& e) {
      EXPECT_EQ(e.Message(), "Unable to write " + dir / "new.bin" + ": File too large. No file was made.");
    }
  }
  EXPECT_EQ(ReadFile(path), std::string(500, 'o') + std::string(700, 'N'));
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.bin"});
}

}  // namespace
}  // namespace ov
