# The README's two commands (`make run`, `make test`) plus the developer targets.
JOBS ?= $(shell nproc)
BUILD ?= build/release
BG_WERROR ?= OFF
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-shuffle debug test-debug sanitize clang format-check tsan bench fuzz assets format clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBG_WERROR=$(BG_WERROR) $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Plays the game in a window; with no display, a headless demo battle with the automatic player.
run: build
	@scripts/run.sh $(BUILD)/brassguard

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Every test binary in SHUFFLE_ROUNDS shuffled rounds in one process (seeds from SHUFFLE_SEED on): no test
# may lean on what another left.
SHUFFLE_SEED ?= 1
SHUFFLE_ROUNDS ?= 3
test-shuffle: build
	@scripts/test-shuffle.sh $(BUILD) $(JOBS) $(SHUFFLE_SEED) $(SHUFFLE_ROUNDS)

debug: deps
	cmake --preset debug && cmake --build --preset debug -j $(JOBS)

test-debug: debug
	ctest --preset debug -j $(JOBS)

# The whole suite under ASan and UBSan, optimised so that it stays quick. Built with clang, warnings as
# errors and every header on its own, so that one build is also the clang check.
sanitize: deps
	cmake --preset sanitize && cmake --build --preset sanitize -j $(JOBS) && ctest --preset sanitize -j $(JOBS) --timeout 600

# The game with clang, warnings as errors, and every header compiled on its own.
clang: deps
	cmake --preset clang && cmake --build --preset clang -j $(JOBS)

format-check:
	@scripts/check-format.sh

tsan: deps
	cmake --preset tsan && cmake --build --preset tsan -j $(JOBS) && ctest --preset tsan -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBG_BENCH=ON -DBG_TESTS=OFF
	cmake --build build/bench -j $(JOBS)
	@scripts/bench.sh build/bench

FUZZ_SECONDS ?= 30
fuzz: deps
	cmake --preset fuzz && cmake --build --preset fuzz -j $(JOBS)
	@scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

assets:
	@scripts/install-deps.sh --assets
	tools/build-assets.sh

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
