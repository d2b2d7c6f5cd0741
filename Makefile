# One build, one test command; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test run bench asan clean

all: build

build:
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: build
	cd examples && ../$(BUILD)/korvan

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKORVAN_CHECKED=OFF >/dev/null
	cmake --build build-bench -j $(JOBS) --target korvan_bench
	./build-bench/korvan_bench

clean:
	rm -rf build build-asan build-bench
asan:
	cmake -S . -B build-asan -DKORVAN_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-asan --output-on-failure -j $(JOBS)
