# Win Tarn: `make run` and `make test` are all a newcomer needs.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CMAKE_GEN  := -G Ninja
export CTEST_OUTPUT_ON_FAILURE := 1

.PHONY: all deps build build-asan test run run-installer bench fuzz format clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)

# The layers below the windows again, under AddressSanitizer + UBSan.
build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DWINTARN_CORE_ONLY=ON -DWINTARN_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD)

test: build build-asan
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) -j2 --timeout 900
	@FUZZ_SEED=1 scripts/fuzz $(FUZZ_BUILD) 30
	@ctest --test-dir $(BUILD) -j2 --timeout 900

run: build
	@scripts/run-sample $(BUILD)

# The setup wizard on the sample product the build packs.
run-installer: build
	@scripts/run-installer $(BUILD)

bench: build
	@scripts/install-deps --bench
	@cmake --build $(BUILD) --target bench
	@scripts/bench $(BUILD)

# Both libraries under libFuzzer, five minutes each (the corpora grow across runs).
fuzz: deps
	@scripts/fuzz $(FUZZ_BUILD) 300

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
