# The two commands of the README: `make test` and `make demo`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
# `make fuzz`: seconds per fuzz target (the test command gives each 10).
FUZZ_SECONDS ?= 600
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build build-asan build-tsan build-fuzz test test-plain test-asan test-tsan test-fuzz fuzz demo bench clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DWARNINGS_AS_ERRORS=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DWARNINGS_AS_ERRORS=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The sound's threads (feeders, the audio thread, the GUI thread's commands and the post box)
# under ThreadSanitizer: only what those tests need is built.
TSAN_TARGETS = mci_tests host_tests user_tests
TSAN_TESTS   = HeadlessAudio|SdlAudioTest|PostBox
build-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE_THREAD=ON -DWARNINGS_AS_ERRORS=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE bench

test-tsan: build-tsan
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L mci
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The libFuzzer targets (fuzz/), with clang; only they and what they use are built.
build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

test-fuzz: build-fuzz
	./tools/fuzz/run-fuzzers.sh $(FUZZ_BUILD) 10

# By hand: every target for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=3600).
fuzz: build-fuzz
	./tools/fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Everything: install, build, run every test; each fuzz target for 10 s; then every test again
# under ASan + UBSan, and the sound's threads under TSan (last, so the run closes on the test
# runner's summary).
test: test-plain test-fuzz test-asan test-tsan

bench: build
	$(BUILD)/bench/gdi/gdi_bench --benchmark_format=json
	$(BUILD)/bench/blend/blend_bench --benchmark_format=json
	$(BUILD)/bench/audio/audio_bench --benchmark_format=json
	$(BUILD)/bench/capture/capture_bench --benchmark_format=json
	$(BUILD)/bench/fade/fade_bench --benchmark_format=json
	$(BUILD)/bench/present/present_bench --benchmark_format=json
	$(BUILD)/bench/slide/slide_bench --benchmark_format=json

# Only what the demo runs: the show and the demo-data generator.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target slideshow make_demo_data
	./tools/demo/run-demo.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
