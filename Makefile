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

# Renders meldpanel's window, as it looks right after start, to
# $(BUILD)/meldpanel.png (on Qt's offscreen platform, no display needed).
.PHONY: screenshot
screenshot: build
	cmake --build $(BUILD) --target screenshot

clean:
	rm -rf $(BUILD)
