# The front door: each target checks the Debian packages it needs, then drives
# CMake. `make help` lists the targets.
#
#   build/       Release build: pelimor, pelimor-render, pelimor-bench, tests,
#                and the Debian package that `make deb` makes there
#   build-asan/  the unit tests alone, under AddressSanitizer and UBSan
#   build-fuzz/  `make fuzz`: the fuzzers, the inputs they find, any that fail

BUILD_DIR := build
ASAN_DIR := build-asan
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Upper bound for any one test that sets no TIMEOUT of its own (seconds).
TEST_TIMEOUT := 900

CMAKE_RELEASE := -DCMAKE_BUILD_TYPE=Release
CMAKE_ASAN := -DCMAKE_BUILD_TYPE=Release -DPELIMOR_SANITIZE=ON -DPELIMOR_TESTS_ONLY=ON
CTEST := ctest --output-on-failure --timeout $(TEST_TIMEOUT)

# Nothing of make's own after the last command's output (test ends on CTest's summary).
MAKEFLAGS += --no-print-directory

.DEFAULT_GOAL := build
.PHONY: build run test deb bench bench-pieces fuzz format soak clean help packages packages-test

help:
	@echo "make build   Release build into $(BUILD_DIR)/"
	@echo "make run     build, then run $(BUILD_DIR)/pelimor"
	@echo "make test    unit tests under ASan+UBSan, then the full suite on the Release build"
	@echo "make deb     build, then the Debian package $(BUILD_DIR)/pelimor_VERSION_ARCH.deb"
	@echo "make bench   build, then run the benchmarks"
	@echo "make bench-pieces  what each optimisation buys the running program (about 25 minutes)"
	@echo "make fuzz    run the fuzzers (tests/fuzz/run.sh; FUZZERS=\"screen arguments\" for some)"
	@echo "make format  format the sources with clang-format (make test checks them)"
	@echo "make soak    run the long-running check (tests/soak/run.sh)"
	@echo "make clean   remove the build directories"

packages:
	@bash scripts/ensure-packages.sh build

packages-test:
	@bash scripts/ensure-packages.sh test

build: packages
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_RELEASE)
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	@./$(BUILD_DIR)/pelimor

test: packages-test
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_RELEASE)
	@cmake --build $(BUILD_DIR) -j$(JOBS)
	@cmake -S . -B $(ASAN_DIR) $(CMAKE_ASAN)
	@cmake --build $(ASAN_DIR) -j$(JOBS)
	@cd $(ASAN_DIR) && UBSAN_OPTIONS=print_stacktrace=1 $(CTEST) -j$(JOBS)
	@cd $(BUILD_DIR) && $(CTEST)

# The package's Depends line is computed by dpkg-shlibdeps, from dpkg-dev.
deb:
	@bash scripts/ensure-packages.sh build dpkg-dev
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_RELEASE)
	@cmake --build $(BUILD_DIR) -j$(JOBS)
	@cd $(BUILD_DIR) && cpack -G DEB

# Off screen, then the running program: its shares and memory, under load,
# and beside the classic line savers and the floor (bench/*.sh, under Xvfb).
bench: build
	@bash scripts/ensure-packages.sh bench
	@status=0; \
	./$(BUILD_DIR)/pelimor-bench || status=1; \
	bash bench/running_program.sh $(BUILD_DIR)/pelimor 20 $(BUILD_DIR)/pelimor-host-window || status=1; \
	bash bench/saver_under_load.sh $(BUILD_DIR) || status=1; \
	bash bench/saver_peers.sh $(BUILD_DIR) || status=1; \
	if command -v sway >/dev/null 2>&1; then \
	  bash bench/wayland_window.sh $(BUILD_DIR) 20 3 || status=1; \
	fi; \
	exit $$status

# The running program with each optimisation switched off in turn
# (bench/pieces_on_screen.sh), under Xvfb.
bench-pieces: build packages-test
	@bash bench/pieces_on_screen.sh $(BUILD_DIR)

fuzz: packages-test
	@bash tests/fuzz/run.sh $(FUZZERS)

format: packages-test
	@bash scripts/format.sh

soak: packages-test build
	@bash tests/soak/run.sh

clean:
	@rm -rf $(BUILD_DIR)/ build-*/
