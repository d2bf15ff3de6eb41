# make run   installs what is missing, builds, starts KESTRIM in run/
# make test  installs what is missing, builds, runs every test; then the
#            same tests built with the address and undefined-behaviour
#            sanitizers (all but those that measure time), then every fuzz target for a bounded time
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DKESTRIM_WERROR=ON
# A build directory configured earlier without tests gets them back here.
MAIN_FLAGS ?= -DKESTRIM_TESTS=ON -DKESTRIM_SANITIZE=OFF -DKESTRIM_FUZZ=OFF
CTEST_FLAGS ?= -j $(JOBS) --output-on-failure --timeout 600 --no-tests=error

.PHONY: all deps configure build run test test-main test-asan test-fuzz bench clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(MAIN_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The run directory keeps what KESTRIM learned: data files are copied in only
# where no file of that name is there yet.
run: build
	@mkdir -p run
	@for f in $(BUILD)/data/*; do \
	  n=$$(basename $$f); \
	  [ -n "$$(find run -maxdepth 1 -iname "$$n" -print -quit)" ] || cp "$$f" run/; \
	done
	@cd run && PATH="$(CURDIR)/$(BUILD)/bin:$$PATH" "$(CURDIR)/$(BUILD)/kestrim" $(ARGS)

# Every part runs even when one before it failed, so one run shows all that
# is wrong; the exit status is that of the first failure.
test: deps
	@status=0; \
	$(MAKE) --no-print-directory test-main || status=1; \
	$(MAKE) --no-print-directory test-asan || status=1; \
	$(MAKE) --no-print-directory test-fuzz || status=1; \
	if [ $$status -ne 0 ]; then echo "make test: some tests failed"; fi; \
	exit $$status

test-main: build
	@cd $(BUILD) && ctest $(CTEST_FLAGS)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja $(CMAKE_FLAGS) -DKESTRIM_TESTS=ON -DKESTRIM_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest $(CTEST_FLAGS) -LE perf

# The fuzz targets need clang; the ordinary tests are not built here.
test-fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja $(CMAKE_FLAGS) \
	  -DKESTRIM_FUZZ=ON -DKESTRIM_SANITIZE=ON -DKESTRIM_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@cd $(FUZZ_BUILD) && ctest $(CTEST_FLAGS)

bench: build
	@$(BUILD)/bench/kestrim_bench_ratios

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
