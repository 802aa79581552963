// The long run of the window: the real main window on Qt's offscreen
// platform doing RUNS Process commands in a row (the four size choices in
// turn), its resident memory and open descriptors sampled every EVERY runs.
// Fails when either keeps growing, or when a Process does not complete.
// Usage: octaview-window-soak [RUNS [EVERY]]
//
// Growth: the samples up to the warm-up (the first 40 runs, or half of a
// shorter run such as the one `make test` makes) are left out: caches (fonts, glyphs, the allocator's arenas) fill there. After it, a
// leak only ever adds, so its samples never fall and the last stands well
// above the warm-up's; a healthy run at its plateau wobbles both ways or stays
// flat. So the run fails when the samples after the warm-up never fall AND
// the last exceeds the warm-up's by more than kRssSlackKiB of memory, or by
// any descriptor at all (a descriptor is never an allocator's rounding).
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <dirent.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/quiet_window.h"

namespace {

constexpr int kWarmUpRuns = 40;
// 512 KiB over the 160 runs after the warm-up, where a healthy run moves by
// a page or two: a leak of 3.2 KiB a Process is caught (a lost listing
// buffer is 1.3 MiB).
constexpr long kRssSlackKiB = 512;
constexpr int kInputBytes = 64 * 1024;

struct Sample {
  int run;
  long rssKiB;
  int descriptors;
};

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kib = -1;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

// Open descriptors, less the one that reads the list.
int Descriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int n = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] != '.') ++n;
  }
  ::closedir(dir);
  return n - 1;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when the samples from the warm-up on never fall and the last stands
// more than `slack` above the warm-up's.
template <class Field>
bool KeepsGrowing(const std::vector<Sample>& samples, std::size_t warm, Field field, long slack) {
  for (std::size_t i = warm + 1; i < samples.size(); ++i) {
    if (field(samples[i]) < field(samples[i - 1])) return false;
  }
  return field(samples.back()) - field(samples[warm]) > slack;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  const int every = argc > 2 ? std::atoi(argv[2]) : 20;
  // Whole sampling periods, at least one, and as many after as before.
  const int warmUp = every > 0 ? std::min(kWarmUpRuns, runs / 2 / every * every) : 0;
  if (every <= 0 || warmUp < every) {
    std::fprintf(stderr, "usage: octaview-window-soak [RUNS [EVERY (at most a quarter of RUNS)]]\n");
    return 2;
  }

  // Large blocks (the listing's buffers) always straight from the system and
  // back to it when freed: otherwise the allocator may start keeping them
  // after a while, a one-time step that would blur what the window keeps.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir folder;
  qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  const std::string dir = folder.path().toStdString();
  const std::string settings = dir + "/Octaview.INI";
  const std::string input = dir + "/input.bin";
  const std::string listing = dir + "/listing.txt";
  {
    std::mt19937 random(21);
    std::string bytes(kInputBytes, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(input, std::ios::binary) << bytes;
  }

  // Any message but the completion box ends the run.
  int completions = 0;
  ov::test::QuietDialogs dialogs("window soak");
  dialogs.onMessage = [&completions](const std::string& text) {
    if (text.rfind("Done.", 0) != 0) {
      std::fprintf(stderr, "window soak: unexpected message: %s\n", text.c_str());
      std::exit(1);
    }
    ++completions;
  };
  ov::test::NoLauncher launcher;
  const auto window = ov::test::OpenQuietWindow(dialogs, launcher, settings, input, listing);
  window->findChild<QLineEdit*>("txtUser")->setText("$2A5");  // 677 bytes
  QPushButton* process = window->findChild<QPushButton*>("cmdProcess");
  struct Choice {
    const char* button;
    int listed;
  };
  const Choice choices[] = {{"rb1k", 1024}, {"rb8K", 8192}, {"rbUser", 677}, {"rbTotal", kInputBytes}};

  std::vector<Sample> samples;
  for (int run = 1; run <= runs; ++run) {
    const Choice& choice = choices[run % 4];
    window->findChild<QRadioButton*>(choice.button)->setChecked(true);
    const int before = completions;
    process->click();
    QApplication::processEvents();
    const std::string header = "Size : " + std::to_string(choice.listed) + " of " +
                               std::to_string(kInputBytes) + " Bytes\r\n";
    if (completions != before + 1 || Slurp(listing).find(header) == std::string::npos) {
      std::fprintf(stderr, "window soak: Process %d (%s) did not complete its listing\n", run, choice.button);
      return 1;
    }
    if (run % every == 0) {
      samples.push_back({run, ResidentKiB(), Descriptors()});
      std::printf("window soak: after %3d Process: VmRSS %6ld KiB, %3d descriptors\n", run,
                  samples.back().rssKiB, samples.back().descriptors);
      std::fflush(stdout);
    }
  }

  const std::size_t warm = static_cast<std::size_t>(warmUp / every - 1);
  const Sample &first = samples[warm], &last = samples.back();
  std::printf("window soak: from run %d to %d: VmRSS %+ld KiB, descriptors %+d\n", first.run, last.run,
              last.rssKiB - first.rssKiB, last.descriptors - first.descriptors);
  const bool memory = KeepsGrowing(samples, warm, [](const Sample& s) { return s.rssKiB; }, kRssSlackKiB);
  const bool descriptors =
      KeepsGrowing(samples, warm, [](const Sample& s) { return static_cast<long>(s.descriptors); }, 0);
  if (memory || descriptors) {
    std::printf("window soak FAILED: %s keeps growing\n",
                memory && descriptors ? "resident memory and the descriptor count"
                : memory              ? "resident memory"
                                      : "the descriptor count");
    return 1;
  }
  std::printf("window soak: %d Process commands, no growth\n", runs);
  return 0;
}
