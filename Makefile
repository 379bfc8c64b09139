# Small driver around CMake. `make` configures and builds with what the
# machine has, and installs nothing. `make run`, `make test` and the other
# targets below that need packages install what is missing first
# (tools/install-deps.sh, by purpose).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# More -D options for CMake's configure of $(BUILD).
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test clean

all: build

deps:
	@sh tools/install-deps.sh build

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Merges the example pair in a scratch folder, answering the two prompts from
# a file; the key wait then reads the terminal (and returns at once without one).
run: deps
	$(MAKE) build
	rm -rf $(BUILD)/run && mkdir -p $(BUILD)/run
	cp examples/dod_harbor_axis.wpt examples/dod_harbor_allies.wpt $(BUILD)/run/
	printf 'dod_harbor_axis.wpt\ndod_harbor_allies.wpt\n' > $(BUILD)/run/names.txt
	cd $(BUILD)/run && ../bin/navmeld < names.txt
	@ls -l $(BUILD)/run/dod_harborcombined.wpt

# Every test, the Windows programs' under Wine included, each run once.
test:
	@sh tools/install-deps.sh build windows
	$(MAKE) build CMAKE_FLAGS="$(CMAKE_FLAGS) -DNAVMELD_WINDOWS=ON -DNAVMELD_TESTS=ON"
	sh tools/run_tests.sh $(BUILD) $(JOBS)

# Times navmeld against the floor of the machine, and the steps of a merge, on
# three generated input pairs (see docs/performance.md). Not part of `make test`.
.PHONY: bench
bench:
	@sh tools/install-deps.sh build bench
	$(MAKE) build
	sh bench/run.sh $(BUILD)

# Renders meldpanel's window, as it looks right after start, to
# $(BUILD)/meldpanel.png, and after the example pair's merge to
# $(BUILD)/meldpanel-merged.png (on Qt's offscreen platform, no display
# needed).
.PHONY: screenshot
screenshot: deps
	$(MAKE) build
	cmake --build $(BUILD) --target screenshot

# Draws the example merge with wptview as $(BUILD)/dod_harbor.svg and renders
# it to $(BUILD)/dod_harbor.png.
.PHONY: picture
picture: deps
	$(MAKE) build
	cmake --build $(BUILD) --target picture

# The pictures that the README shows, and the metainfo names as meldpanel's
# screenshot, rendered anew from this build into docs/: meldpanel's window
# on Linux (docs/meldpanel-linux.png) and on Windows
# (docs/meldpanel-windows.png), and wptview's picture of the example merge
# (docs/dod_harbor.png). Run it again after a change to a window or to
# wptview's pictures, and commit docs/.
.PHONY: docs-pictures
docs-pictures: windows
	sh tools/render_pictures.sh $(BUILD) docs

# The Debian packages, the Windows zip and the Windows installer, in
# $(BUILD)/packages (docs/development.md, "Packaging"): the Debian packages
# built from debian/ by dpkg-buildpackage (package/make_debs.sh; its tests
# are `make test`'s), in a copy of the sources in $(BUILD)/debs, the zip
# and the installer by the cross build. `make package-test` checks the
# Debian packages with lintian and hardening-check, installs them with apt
# into a Debian made for the test and runs them and the tests of
# debian/tests there (as root: debootstrap and chroot), runs the zip's
# programs under Wine, installs and uninstalls with the installer under
# Wine in fresh Wine prefixes, builds the Debian packages once more with
# their tests, configures and builds the sources with other Debian
# versions in debian/changelog and without debian/, makes the packages and
# the source archive once more in a second build folder under umask 077
# and checks that they are the same bytes with the permissions users need,
# and builds and runs the source archive of `make dist`.
.PHONY: package package-test
package:
	@sh tools/install-deps.sh build windows package
	$(MAKE) build CMAKE_FLAGS="$(CMAKE_FLAGS) -DNAVMELD_WINDOWS=ON"
	rm -rf $(BUILD)/packages
	cmake --build $(BUILD) -j $(JOBS) --target windows_package
	DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck JOBS=$(JOBS) \
	  sh package/make_debs.sh $(BUILD)/debs $(BUILD)/packages
	@ls -l $(BUILD)/packages

# The second build, in a folder at another depth, leaves out what no package
# holds (tests, benchmarks).
REPRODUCE_BUILD = $(BUILD)/reproduce

package-test: package
	sh package/check_deb.sh $(BUILD)
	sh package/check_zip.sh $(BUILD)
	sh package/check_setup.sh $(BUILD)
	JOBS=$(JOBS) sh package/check_debian.sh $(BUILD)
	JOBS=$(JOBS) sh package/check_versions.sh $(BUILD)
	$(MAKE) dist
	umask 077 && $(MAKE) package dist BUILD=$(REPRODUCE_BUILD) \
	  CMAKE_FLAGS="$(CMAKE_FLAGS) -DBUILD_TESTING=OFF -DNAVMELD_BENCH=OFF"
	sh package/check_permissions.sh $(REPRODUCE_BUILD)/packages/*
	sh package/check_reproducible.sh $(BUILD)/packages $(REPRODUCE_BUILD)/packages
	sh package/check_dist.sh $(BUILD)

# The source archive, $(BUILD)/packages/navmeld-VERSION.tar.gz: the committed
# tree (git archive of HEAD) in one folder navmeld-VERSION.
.PHONY: dist
dist:
	@sh tools/install-deps.sh dist
	$(MAKE) configure
	cmake --build $(BUILD) --target dist

# Cross-builds the Windows programs (navmeld.exe, meldpanel.exe, wptview.exe)
# for 64-bit Windows with MinGW-w64, statically linked, in the one cross
# build inside $(BUILD), $(BUILD)/windows/cross/bin, as `make test` and
# `make package` do.
.PHONY: windows windows-screenshot
windows:
	@sh tools/install-deps.sh build windows
	$(MAKE) build CMAKE_FLAGS="$(CMAKE_FLAGS) -DNAVMELD_WINDOWS=ON"
	@ls -l $(BUILD)/windows/cross/bin/navmeld.exe $(BUILD)/windows/cross/bin/meldpanel.exe \
	  $(BUILD)/windows/cross/bin/wptview.exe

# Renders meldpanel.exe's window, as it looks right after start with the
# example pair in its folder, to $(BUILD)/meldpanel-windows.png, and after
# its merge to $(BUILD)/meldpanel-windows-merged.png: under Wine, on a
# virtual X display.
windows-screenshot: windows
	sh windows/screenshot.sh $(BUILD)/windows/wine-run $(BUILD)/windows/cross/bin/meldpanel_screenshot.exe \
	  $(BUILD)/meldpanel-windows.png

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

fuzz-build:
	@sh tools/install-deps.sh build fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DNAVMELD_FUZZ=ON -DBUILD_TESTING=OFF -DNAVMELD_FRONTEND=OFF -DNAVMELD_BENCH=OFF -DNAVMELD_HARDENING=OFF \
	  "-DCMAKE_C_FLAGS=$(FUZZ_FLAGS)" "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)"
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target loader_fuzzer
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/crashes

fuzz: fuzz-build
	$(FUZZER) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  $(if $(filter-out 1,$(FUZZ_JOBS)),-fork=$(FUZZ_JOBS)) $(FUZZ_BUILD)/corpus fuzz/corpus

fuzz-replay: fuzz-build
	$(FUZZER) -runs=0 fuzz/corpus $(FUZZ_BUILD)/crashes

# The whole test suite built with address and undefined-behaviour sanitizers
# in a build folder of its own (the front end, which needs Qt, left out), with
# hardening off so that the sanitizers see the plain library calls.
SANITIZE_BUILD ?= build-asan
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

sanitize:
	@sh tools/install-deps.sh build fuzz
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAVMELD_FRONTEND=OFF -DNAVMELD_BENCH=OFF \
	  -DNAVMELD_STATIC_RUNTIME=OFF -DNAVMELD_HARDENING=OFF \
	  "-DCMAKE_C_FLAGS=$(SANITIZE_FLAGS)" "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# navmeld's end-to-end tests once more, each run of navmeld under valgrind's
# memcheck: any memory error, or memory lost that navmeld could have freed,
# fails the test. Blocks navmeld holds on purpose until it exits are allowed.
VALGRIND = valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect

# memcheck follows the allocator, new and delete included, only in a program
# linked with the shared C++ runtime.
VALGRIND_BUILD ?= build-valgrind

valgrind:
	@sh tools/install-deps.sh build fuzz
	cmake -S . -B $(VALGRIND_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAVMELD_FRONTEND=OFF -DNAVMELD_BENCH=OFF \
	  -DNAVMELD_STATIC_RUNTIME=OFF
	cmake --build $(VALGRIND_BUILD) -j $(JOBS) --target navmeld console_tests
	NAVMELD_TEST_WRAPPER="$(VALGRIND)" $(VALGRIND_BUILD)/bin/console_tests --gtest_filter='NavmeldTest.*'

# Every build folder above.
clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD) $(VALGRIND_BUILD)
