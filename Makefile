# The two commands of the README, plus the benchmarks.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: run test test-sanitize bench bench-build fuzz fuzz-rtf fuzz-replay deps-run deps-test deps-bench clean

run: deps-run
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DTESSALY_TESTS=OFF
	cmake --build $(BUILD) --target tessaly -j $(JOBS)
	$(BUILD)/app/tessaly

test: deps-test
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DTESSALY_TESTS=ON -DTESSALY_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The suite once more, built with AddressSanitizer and UBSan (float-to-integer
# casts out of range included), leak detection on, in a build folder of its
# own. The memcheck entries stay with `make test`: valgrind cannot run
# sanitized programs. Suppressions (system libraries only, by function) are in
# tests/sanitizers/lsan.supp; they need the full unwinding of every allocation
# (fast_unwind_on_malloc=0), as the system libraries have no frame pointers.
# That unwinding deadlocks a sanitized program playing a clip on a real
# display (it takes the dynamic loader's lock inside malloc while GStreamer's
# threads load plugins), so in this suite clips play only offscreen, to a fake
# audio sink (the file viewer's test); by hand, a sanitized program that plays
# clips on a display runs with fast_unwind_on_malloc=1, and its libraries'
# leaks are then reported unsuppressed.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:fast_unwind_on_malloc=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-sanitize: deps-test
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja $(CMAKE_FLAGS) -DTESSALY_TESTS=ON -DTESSALY_BENCH=OFF -DTESSALY_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) --timeout 900 -LE memcheck

bench: deps-bench
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DTESSALY_TESTS=OFF -DTESSALY_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	cmake --build $(BUILD) --target run-benchmarks

# The benchmarks built but not run, so that CI keeps them compiling.
bench-build: deps-test
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DTESSALY_TESTS=ON -DTESSALY_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

# Every reader's fuzz target (the fuzz/ folders) in the fuzz build of
# $(FUZZ_BUILD), run FUZZ_SECONDS each, their corpora in the repository grown;
# FUZZ_TARGETS="ini rtf" runs only those (scripts/fuzz.sh).
FUZZ_BUILD ?= build-fuzz
fuzz: deps-test
	FUZZ_BUILD=$(CURDIR)/$(FUZZ_BUILD) bash scripts/fuzz.sh $(or $(FUZZ_SECONDS),600) $(FUZZ_TARGETS)

fuzz-rtf: deps-test
	FUZZ_BUILD=$(CURDIR)/$(FUZZ_BUILD) bash scripts/fuzz.sh $(or $(FUZZ_SECONDS),600) rtf

# Each fuzz target once over every input of its corpus: a regression run, no fuzzing.
fuzz-replay: deps-test
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DTESSALY_FUZZ=ON -DTESSALY_TESTS=OFF -DTESSALY_BENCH=OFF $(FUZZ_FLAGS)
	cmake --build $(FUZZ_BUILD) --target fuzz-targets -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest -L fuzz --output-on-failure -j $(JOBS)

deps-run:
	bash scripts/setup-deps.sh run

deps-test:
	bash scripts/setup-deps.sh test

deps-bench:
	bash scripts/setup-deps.sh bench

clean:
	rm -rf $(BUILD)
