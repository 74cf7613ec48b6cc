# The README's two commands (`make run`, `make test`) plus the developer targets.
JOBS ?= $(shell nproc)
BUILD ?= build/release
BG_WERROR ?= OFF
CMAKE_FLAGS ?=

.PHONY: all deps build run test debug test-debug tsan bench fuzz assets format clean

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

debug: deps
	cmake --preset debug && cmake --build --preset debug -j $(JOBS)

test-debug: debug
	ctest --preset debug -j $(JOBS)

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
