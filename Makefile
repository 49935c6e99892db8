# The door's two everyday commands:
#   make test   installs what is missing, builds everything under the sanitizers, runs every test
#   make demo   builds the door and starts it in local mode on the demo BBS (made when missing)
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
TEST_BUILD ?= build-test
FUZZ_BUILD ?= build-fuzz
PREFIX ?= /usr/local

.PHONY: all deps build test demo bench fuzz tidy format install uninstall clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIM_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The benchmark programs are built with the tests (not run), so a change that breaks one fails here.
test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPLIM_SANITIZE=ON -DPLIM_BENCH=ON >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	@scripts/run-fuzz.sh $(FUZZ_BUILD) 10

demo: build
	@scripts/demo.sh $(BUILD)

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPLIM_TESTS=OFF -DPLIM_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	@scripts/bench.sh build-bench

fuzz: deps
	@scripts/run-fuzz.sh $(FUZZ_BUILD) 60

# The bugprone and performance checks of .clang-tidy over the door and its tools.
tidy: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPLIM_SANITIZE=ON >/dev/null
	run-clang-tidy -p $(TEST_BUILD) -j $(JOBS) -quiet -extra-arg=-Wno-unknown-warning-option 'src/|tools/'

# Rewrites the C++ files as .clang-format says (.ci/run checks that nothing differs).
format:
	@scripts/check-format.sh --fix

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@scripts/uninstall.sh $(PREFIX) $(BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD) build-bench
