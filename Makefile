# One build, one test command; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build program release test golden run bench callgrind asan fuzz clean

all: build

build:
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The tests need GoogleTest: the script installs what is missing, or says how.
test:
	scripts/install-build-tools.sh
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Rewrites the golden outputs under tests/golden/ from the program as it now is; review
# their diff before committing it.
golden:
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target korvan korvan_bench_network
	scripts/golden-outputs.sh rewrite $(BUILD)/korvan $(BUILD)/korvan_bench_network

# The program alone, without the tests and benchmarks.
program:
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target korvan

# The release executable: optimised, without index checks, linked statically.
release:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKORVAN_CHECKED=OFF -DKORVAN_STATIC=ON >/dev/null
	cmake --build build-release -j $(JOBS) --target korvan korvan_bench_network

run: program
	cd examples && ../$(BUILD)/korvan

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKORVAN_CHECKED=OFF >/dev/null
	cmake --build build-bench -j $(JOBS) --target korvan_bench
	./build-bench/korvan_bench

# Instructions executed by whole batch jobs of the release executable (valgrind's callgrind,
# the whole process): the benchmark ladder, then RUN alone on grids of growing size.
callgrind: release
	scripts/callgrind-batch.sh build-release

clean:
	rm -rf build build-asan build-bench build-fuzz build-release
asan:
	scripts/install-build-tools.sh
	cmake -S . -B build-asan -DKORVAN_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-asan --output-on-failure -j $(JOBS)

fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DKORVAN_FUZZ=ON -DKORVAN_SANITIZE=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target korvan_file_fuzz korvan_typed_fuzz korvan_inp_fuzz
	rm -rf build-fuzz/corpus build-fuzz/typed build-fuzz/inp && mkdir -p build-fuzz/corpus build-fuzz/typed build-fuzz/inp
	cp fuzz/corpus/file/* build-fuzz/corpus/ && cp fuzz/corpus/typed/* build-fuzz/typed/ && cp fuzz/corpus/inp/* build-fuzz/inp/
	cd build-fuzz && ./korvan_inp_fuzz -max_total_time=$${FUZZ_SECONDS:-60} inp
	cd build-fuzz && ./korvan_file_fuzz -max_total_time=$${FUZZ_SECONDS:-60} corpus
	mkdir -p build-fuzz/typed-run
	cd build-fuzz/typed-run && ../korvan_typed_fuzz -timeout=10 -max_total_time=$${FUZZ_SECONDS:-60} ../typed
