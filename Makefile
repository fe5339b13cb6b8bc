# Front door: `make run`, `make test`, `make bench`, `make fuzz`.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The build's own progress lines are enough; no directory chatter.
MAKEFLAGS += --no-print-directory

.PHONY: all deps deps-test build build-bench run test test-normal test-asan test-fuzz bench fuzz clean

all: build

# What building and running needs; the test tools come with `make test`.
deps:
	@sh scripts/deps.sh run

deps-test:
	@sh scripts/deps.sh test

# One optimised build serves `make run` and, with the benchmarks added,
# `make bench` and `make test` (which so proves the release build compiles).
build-release/Makefile: | deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUAV_TESTS=OFF -DQUAV_BENCH=OFF $(CMAKE_FLAGS) > /dev/null

build: build-release/Makefile
	@cmake --build build-release -j $(JOBS)

run: build
	./build-release/bin/quaverly $(ARGS)

build-bench: build-release/Makefile | deps-test
	@cmake -S . -B build-release -DQUAV_BENCH=ON > /dev/null
	@cmake --build build-release -j $(JOBS)

build-test/Makefile: | deps-test
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUAV_HEAP_DEBUG=ON $(CMAKE_FLAGS)

build-asan/Makefile: | deps-test
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUAV_SANITIZE=ON -DQUAV_HEAP_DEBUG=ON $(CMAKE_FLAGS)

test-normal: build-test/Makefile
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan/Makefile
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

# A short run of every fuzz target over its seed corpus (a smoke test; long
# runs are `make fuzz` and then the targets by hand).
test-fuzz: fuzz
	@for t in build-fuzz/bin/fuzz_*; do \
	  [ -x "$$t" ] || continue; n=$${t##*/fuzz_}; c=build-fuzz/corpus/$$n; \
	  mkdir -p $$c; echo "== $$t"; "$$t" -runs=2000 -max_len=4096 $$c >/dev/null 2>&1 || { echo "$$t failed"; exit 1; }; \
	done

test: build-bench test-normal test-asan test-fuzz

bench: build-bench
	@set -e; for b in build-release/bin/bench_*; do \
	  if [ -x "$$b" ]; then echo "== $$b"; "$$b"; fi; \
	done

build-fuzz/Makefile: | deps-test
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUAV_TESTS=OFF -DQUAV_FUZZ=ON $(CMAKE_FLAGS)

fuzz: build-fuzz/Makefile
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf build-release build-test build-asan build-fuzz
