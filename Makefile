# The two commands of the README, plus the benchmarks.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: run test bench fuzz fuzz-rtf deps-run deps-test deps-bench clean

run: deps-run
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DTESSALY_TESTS=OFF
	cmake --build $(BUILD) --target tessaly -j $(JOBS)
	$(BUILD)/app/tessaly

test: deps-test
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DTESSALY_TESTS=ON -DTESSALY_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps-bench
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DTESSALY_TESTS=OFF -DTESSALY_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	cmake --build $(BUILD) --target run-benchmarks

# Every reader's fuzz target (the fuzz/ folders) under AddressSanitizer and UBSan,
# side by side for FUZZ_SECONDS each; FUZZ_TARGETS="ini rtf" runs only those.
fuzz: deps-test
	bash scripts/fuzz.sh $(or $(FUZZ_SECONDS),600) $(FUZZ_TARGETS)

fuzz-rtf: deps-test
	bash scripts/fuzz.sh $(or $(FUZZ_SECONDS),600) rtf

deps-run:
	bash scripts/setup-deps.sh run

deps-test:
	bash scripts/setup-deps.sh test

deps-bench:
	bash scripts/setup-deps.sh bench

clean:
	rm -rf $(BUILD)
