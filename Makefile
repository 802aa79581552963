# The two commands a newcomer needs: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)

.PHONY: run test setup build build-asan build-fuzz fuzz bench soak clean

setup:
	@bash tools/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOCTAVIEW_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The libFuzzer targets (clang, ASan + UBSan) of tests/fuzz/.
build-fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DOCTAVIEW_FUZZ=ON -DOCTAVIEW_GUI=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS; a finding fails and lands in tests/fuzz/findings/.
fuzz: build-fuzz
	bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

run: build
	@bash tools/run.sh $(BUILD)

# The whole suite, then again under AddressSanitizer + UndefinedBehaviorSanitizer.
# Then each fuzz target for 10 s over its seeds, so the fuzz checks stay alive.
test: build build-asan build-fuzz
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	bash tests/fuzz/run.sh $(FUZZ_BUILD) 10

bench: build
	bash bench/listing_speed.sh $(BUILD)/octaview-list $(BUILD)/bench/octaview-window-bench

# The long run, not part of `make test`: SOAK_CLI_RUNS octaview-list runs over
# random inputs and sizes, each listing decoded back to the input's bytes.
SOAK_CLI_RUNS ?= 2000
soak: build
	python3 tests/soak/cli_soak.py $(BUILD)/octaview-list $(SOAK_CLI_RUNS)

.PHONY: package install
# The Debian package, $(BUILD)/octaview_<version>_<arch>.deb: `apt install ./$(BUILD)/octaview_*.deb`.
package: build
	cd $(BUILD) && cpack -G DEB

# Installs into /usr/local (PREFIX=/usr, DESTDIR=/tmp/stage as usual); run as root or with sudo.
install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
