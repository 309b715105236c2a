# The two commands of the README: `make test` and `make demo`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build build-asan build-tsan test test-plain test-asan test-tsan demo bench clean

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

# Everything: install, build, run every test; then again under ASan + UBSan, and the sound's
# threads under TSan.
test: test-plain test-asan test-tsan

bench: build
	$(BUILD)/bench/gdi/gdi_bench --benchmark_format=json
	$(BUILD)/bench/blend/blend_bench --benchmark_format=json
	$(BUILD)/bench/audio/audio_bench --benchmark_format=json
	$(BUILD)/bench/capture/capture_bench --benchmark_format=json

# Only what the demo runs: the show and the demo-data generator.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target slideshow make_demo_data
	./tools/demo/run-demo.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
