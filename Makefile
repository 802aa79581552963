# The two commands a newcomer needs: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
# The fuzz targets need clang with libFuzzer and its sanitizer run-times
# (read when build-fuzz/ is first configured: `make clean` to change it).
CLANG      ?= clang++-14

.PHONY: run test check setup setup-test build build-asan build-fuzz fuzz bench soak clean

# What building needs (compilers, CMake, Qt, GoogleTest); setup-test adds what
# only the test suite, the fuzz targets and the benchmarks use.
setup:
	@bash tools/setup.sh build

setup-test:
	@bash tools/setup.sh test

# Each build folder is configured once, from its preset in CMakePresets.json
# (the build re-runs CMake itself when a CMake file changes), so a second
# `make build` with nothing changed does nothing.
$(BUILD)/build.ninja:
	cmake --preset build -B $(BUILD)
$(ASAN_BUILD)/build.ninja:
	cmake --preset asan -B $(ASAN_BUILD)
$(FUZZ_BUILD)/build.ninja:
	cmake --preset fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=$(CLANG)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: setup $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The libFuzzer targets (clang, ASan + UBSan) of tests/fuzz/.
build-fuzz: setup-test $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS; a finding fails and lands in tests/fuzz/findings/.
fuzz: build-fuzz
	bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

run: build
	@bash tools/run.sh $(BUILD)

# The fast loop: the unit and window tests in $(BUILD) only, with no set-up
# step, no sanitizer build and no fuzzing. Tests that need root to act as
# another user say SKIPPED when run by anyone else.
check: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite, lintian on the package of $(BUILD), then the suite again
# under AddressSanitizer + UndefinedBehaviorSanitizer.
# Then each fuzz target for 10 s over its seeds, so the fuzz checks stay alive.
test: setup-test build build-asan build-fuzz
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	bash tests/install/lintian.sh $(BUILD)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	bash tests/fuzz/run.sh $(FUZZ_BUILD) 10

bench: setup-test build
	bash bench/listing_speed.sh $(BUILD)/octaview-list $(BUILD)/bench/octaview-window-bench
	bash bench/notepad_open.sh $(BUILD)/octaview-list $(BUILD)/bench/octaview-notepad-bench
	bash bench/find_speed.sh $(BUILD)/octaview-list $(BUILD)/bench/octaview-find-bench
	bash bench/compare_speed.sh $(BUILD)/octaview-list
	bash bench/live_listing.sh $(BUILD)/octaview-list $(BUILD)/bench/octaview-notepad-bench

# The long run: SOAK_CLI_RUNS octaview-list runs over random inputs, offsets,
# sizes and encodings, from files and standard input (endless too), each
# listing decoded back to the input's bytes; then SOAK_WINDOW_RUNS Process
# commands in the real window (offscreen), its memory and descriptors sampled
# every 20 runs and judged for growth. The suite (`make test`, `make check`)
# runs a short one: 300 runs and 60 Process commands.
SOAK_CLI_RUNS ?= 2000
SOAK_WINDOW_RUNS ?= 200
soak: setup-test build
	python3 tests/soak/cli_soak.py $(BUILD)/octaview-list $(SOAK_CLI_RUNS)
	$(BUILD)/tests/soak/octaview-window-soak $(SOAK_WINDOW_RUNS) 20

.PHONY: package install uninstall built
# Neither builds as root in someone else's build folder: the files a build
# leaves there would then belong to root and break that user's next build.
built:
	@if [ ! -f $(BUILD)/build.ninja ] || ninja -C $(BUILD) -n 2>/dev/null | grep -q '^\['; then \
	  echo "$(BUILD)/ is missing or out of date: run 'make build' first (as yourself, not with sudo)" >&2; \
	  exit 1; \
	fi

# The Debian packages, $(BUILD)/octaview-list_<version>_<arch>.deb (the command) and
# $(BUILD)/octaview_<version>_<arch>.deb (the window, which depends on it):
# `apt install ./$(BUILD)/octaview*.deb`.
# Builds first; needs no root.
package: setup
	@if [ "$$(id -u)" -eq 0 ] && [ -d $(BUILD) ] && [ "$$(stat -c %u $(BUILD))" -ne 0 ]; then \
	  echo "run 'make package' as yourself: as root it would leave files in $(BUILD)/ that only root can remove" >&2; \
	  exit 1; \
	fi
	$(MAKE) build
	cd $(BUILD) && cpack -G DEB

# Installs a finished build (`make build` first, as yourself) into /usr/local
# (PREFIX=/usr, DESTDIR=/tmp/stage as usual); run as root or with sudo. What
# it puts there, files and the folders it creates, is noted in
# $(BUILD)/install_record.txt for `make uninstall` with the same PREFIX and
# DESTDIR, which removes exactly that (tools/install.sh).
install: built
	bash tools/install.sh install $(BUILD)

uninstall:
	bash tools/install.sh uninstall $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
