// Find in the Notepad's document, timed: opens FILE, waits for its lines (as
// a window open on it a moment), then looks for PATTERN from the start,
// forward without wrapping. Prints the seconds it took, the processor
// seconds it used, and the match's offset from 0 (-1 for none), in grep -b's
// terms.
// Usage: octaview-find-bench FILE PATTERN [case|nocase]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/text_document.h"
#include "document/text_find.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: octaview-find-bench FILE PATTERN [case|nocase]\n");
    return 2;
  }
  ov::TextDocument document;
  document.Open(argv[1]);
  document.WaitForLines(nullptr);
  ov::FindOptions options;
  options.matchCase = argc < 4 || std::strcmp(argv[3], "nocase") != 0;
  options.wrap = false;
  const auto cpu = [] {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  };
  const double cpuStart = cpu();
  const auto start = std::chrono::steady_clock::now();
  const ov::FindResult found = ov::FindText(*document.Snapshot(), argv[2], options, ov::Offset(0));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.3f %.3f %lld\n", took.count(), cpu() - cpuStart,
              static_cast<long long>(found.found ? found.at.Get() : -1));
  return 0;
}
