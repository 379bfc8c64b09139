# Small driver around CMake. `make run` merges the bundled example pair,
# `make test` builds and runs every test; both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test clean

all: build

deps:
	@sh tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Merges the example pair in a scratch folder, answering the two prompts from
# a file; the key wait then reads the terminal (and returns at once without one).
run: build
	rm -rf $(BUILD)/run && mkdir -p $(BUILD)/run
	cp examples/dod_harbor_axis.wpt examples/dod_harbor_allies.wpt $(BUILD)/run/
	printf 'dod_harbor_axis.wpt\ndod_harbor_allies.wpt\n' > $(BUILD)/run/names.txt
	cd $(BUILD)/run && ../bin/navmeld < names.txt
	@ls -l $(BUILD)/run/dod_harborcombined.wpt

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Times navmeld against the floor of the machine, and the steps of a merge, on
# three generated input pairs (see docs/performance.md). Not part of `make test`.
.PHONY: bench
bench:
	@sh tools/install-deps.sh bench
	$(MAKE) build
	sh bench/run.sh $(BUILD)

# Renders meldpanel's window, as it looks right after start, to
# $(BUILD)/meldpanel.png (on Qt's offscreen platform, no display needed).
.PHONY: screenshot
screenshot: build
	cmake --build $(BUILD) --target screenshot

# Draws the example merge with wptview as $(BUILD)/dod_harbor.svg and renders
# it to $(BUILD)/dod_harbor.png.
.PHONY: picture
picture: build
	cmake --build $(BUILD) --target picture

# Cross-builds navmeld.exe, meldpanel.exe and wptview.exe for 64-bit
# Windows with MinGW-w64, statically linked, into $(WINDOWS_BUILD)/bin.
# (`make` and `make test` also build them, in $(BUILD)/windows/cross, and
# test them under Wine.)
WINDOWS_BUILD ?= build-windows

.PHONY: windows windows-screenshot
windows: deps
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=windows/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DNAVMELD_TESTS=OFF -DNAVMELD_FRONTEND=ON
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target navmeld meldpanel wptview meldpanel_screenshot
	@ls -l $(WINDOWS_BUILD)/bin/navmeld.exe $(WINDOWS_BUILD)/bin/meldpanel.exe $(WINDOWS_BUILD)/bin/wptview.exe

# Renders meldpanel.exe's window, as it looks right after start with the
# example pair in its folder, to $(WINDOWS_BUILD)/meldpanel.png: under Wine
# (set up by the Linux build in $(BUILD)), on a virtual X display.
windows-screenshot: windows build
	sh windows/screenshot.sh $(BUILD)/windows/wine-run $(WINDOWS_BUILD)/bin/meldpanel_screenshot.exe \
	  $(WINDOWS_BUILD)/meldpanel.png

clean:
	rm -rf $(BUILD)

# Fuzzing the loader (clang's libFuzzer with address and undefined-behaviour
# sanitizers) in a build folder of its own. `make fuzz` runs for FUZZ_SECONDS
# in FUZZ_JOBS processes, keeping what it learns in $(FUZZ_BUILD)/corpus and
# any failing input in $(FUZZ_BUILD)/crashes; `make fuzz-replay` runs the
# committed corpus and those failing inputs once. The files of each input
# are written into a scratch folder under FUZZ_TMPDIR, in memory if it can.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_JOBS ?= 1
FUZZ_TMPDIR ?= $(firstword $(wildcard /dev/shm) /tmp)
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
FUZZER = TMPDIR=$(FUZZ_TMPDIR) $(FUZZ_BUILD)/bin/loader_fuzzer \
	-artifact_prefix=$(FUZZ_BUILD)/crashes/ -timeout=10

.PHONY: fuzz-build fuzz fuzz-replay sanitize valgrind

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DNAVMELD_FUZZ=ON -DNAVMELD_TESTS=OFF -DNAVMELD_FRONTEND=OFF \
	  "-DCMAKE_C_FLAGS=$(FUZZ_FLAGS)" "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)"
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target loader_fuzzer
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/crashes

fuzz: fuzz-build
	$(FUZZER) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  $(if $(filter-out 1,$(FUZZ_JOBS)),-fork=$(FUZZ_JOBS)) $(FUZZ_BUILD)/corpus fuzz/corpus

fuzz-replay: fuzz-build
	$(FUZZER) -runs=0 fuzz/corpus $(FUZZ_BUILD)/crashes

# The whole test suite built with address and undefined-behaviour sanitizers
# in a build folder of its own (the front end, which needs Qt, left out).
SANITIZE_BUILD ?= build-asan
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAVMELD_FRONTEND=OFF -DNAVMELD_STATIC=OFF \
	  -DNAVMELD_WINDOWS=OFF \
	  "-DCMAKE_C_FLAGS=$(SANITIZE_FLAGS)" "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# navmeld's end-to-end tests once more, each run of navmeld under valgrind's
# memcheck: any memory error, or memory lost that navmeld could have freed,
# fails the test. Blocks navmeld holds on purpose until it exits are allowed.
VALGRIND = valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect

# memcheck follows the allocator only in a program linked with shared libraries.
VALGRIND_BUILD ?= build-valgrind

valgrind: deps
	cmake -S . -B $(VALGRIND_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAVMELD_FRONTEND=OFF -DNAVMELD_STATIC=OFF \
	  -DNAVMELD_WINDOWS=OFF
	cmake --build $(VALGRIND_BUILD) -j $(JOBS) --target navmeld console_tests
	NAVMELD_TEST_WRAPPER="$(VALGRIND)" $(VALGRIND_BUILD)/bin/console_tests --gtest_filter='NavmeldTest.*'
