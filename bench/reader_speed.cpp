// What a screen reader asks of the Notepad's document, timed: opens FILE,
// waits for its lines, then maps character offsets to bytes and back (the
// count of all characters, offsets at the start, middle and end, the line
// of each), unedited and after an edit in the middle, which splits the
// text into pieces. Prints the slowest query's milliseconds for each, and
// the character count.
// Usage: octaview-reader-bench FILE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "document/text_document.h"

namespace {

// The slowest of the queries, in milliseconds.
double Slowest(const ov::TextSource& text, int64_t& count) {
  double slowest = 0;
  const auto timed = [&](const std::function<void()>& query) {
    const auto start = std::chrono::steady_clock::now();
    query();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    slowest = std::max(slowest, took.count());
  };
  timed([&] { count = text.CharsBefore(text.End()); });
  for (const int64_t k : {int64_t{0}, count / 3, count / 2, count - 100, count - 1, count}) {
    ov::Offset at;
    timed([&] { at = text.OffsetOfChar(k); });
    timed([&] { (void)text.CharsBefore(at); });
    timed([&] { (void)text.CharsBefore(text.LineStart(text.LineOf(at))); });
  }
  return slowest;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: octaview-reader-bench FILE\n");
    return 2;
  }
  ov::TextDocument document;
  document.Open(argv[1]);
  document.WaitForLines(nullptr);
  int64_t count = 0;
  const double unedited = Slowest(document, count);
  const ov::Offset middle = document.LineStart(ov::LineNumber(document.LineCount() / 2));
  document.Insert(middle, "\xC3\xA9", middle);
  int64_t after = 0;
  const double edited = Slowest(*document.Snapshot(), after);
  std::printf("%.3f %.3f %lld %lld\n", unedited, edited, static_cast<long long>(count), static_cast<long long>(after));
  return 0;
}
