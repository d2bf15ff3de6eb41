# make run   installs what is missing, builds, starts KESTRIM in run/
# make test  installs what is missing with the test toolchain, builds, runs
#            every test; then the same tests built with the address and
#            undefined-behaviour sanitizers (all but those that measure
#            time), then every fuzz target for a bounded time
# make test-desktop  the main build's tests but the browser's (no emscripten,
#            chromium or npm needed)
# make test-web      the browser's tests against the page of make web
# make install PREFIX=dir    installs the build under dir (default /usr/local)
# make uninstall PREFIX=dir  removes what installing it there wrote, and
#            nothing else (without PREFIX: the one prefix it was installed to)
# make deb   builds a Debian package of KESTRIM in build/ and checks it
# make web   builds the page for the browser into build-web/
# make serve-web  serves that page on 127.0.0.1 (PORT, default 8640)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WEB_BUILD ?= build-web
PORT ?= 8640
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DKESTRIM_WERROR=ON
# A build directory configured earlier without tests gets them back here.
MAIN_FLAGS ?= -DKESTRIM_TESTS=ON -DKESTRIM_SANITIZE=OFF -DKESTRIM_FUZZ=OFF
CTEST_FLAGS ?= -j $(JOBS) --output-on-failure --timeout 600 --no-tests=error

.PHONY: all deps test-deps deb-deps configure build install uninstall run test test-main test-desktop test-web test-asan \
        test-fuzz bench deb clean \
        web web-deps web-test-deps serve-web

all: build

# Building and running need only a few packages; the test toolchain comes
# with `make test`.
deps:
	@tools/install-deps.sh

test-deps:
	@tools/install-deps.sh test

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(MAIN_FLAGS) \
	  -DKESTRIM_WEB_DIR=$(abspath $(WEB_BUILD)) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

PREFIX ?=
install: build
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")

# Each installation keeps a manifest of its own prefix in the build
# directory, which packaging never writes (cmake/install_manifest.cmake).
uninstall:
	@cmake -DKESTRIM_MANIFEST_DIR="$(abspath $(BUILD))/install-manifests" \
	  -DKESTRIM_UNINSTALL_PREFIX="$(PREFIX)" -P cmake/uninstall.cmake

# The run directory keeps what KESTRIM learned: data files are copied in only
# where no file of that name is there yet. KESTRIM's normal end is exit code
# 1, which make is not to report as a failure; every other code is passed on.
RUN_DIR ?= run
RUN_NEEDS ?= build
run: $(RUN_NEEDS)
	@mkdir -p "$(RUN_DIR)"
	@for f in $(BUILD)/data/*; do \
	  n=$$(basename $$f); \
	  [ -n "$$(find "$(RUN_DIR)" -maxdepth 1 -iname "$$n" -print -quit)" ] || cp "$$f" "$(RUN_DIR)/"; \
	done
	@cd "$(RUN_DIR)" || exit 1; status=0; \
	PATH="$(abspath $(BUILD))/bin:$$PATH" "$(abspath $(BUILD))/kestrim" $(ARGS) || status=$$?; \
	[ $$status -eq 1 ] || exit $$status

# Every part runs even when one before it failed, so one run shows all that
# is wrong; the exit status is that of the first failure.
test: test-deps
	@status=0; \
	$(MAKE) --no-print-directory test-main || status=1; \
	$(MAKE) --no-print-directory test-asan || status=1; \
	$(MAKE) --no-print-directory test-fuzz || status=1; \
	if [ $$status -ne 0 ]; then echo "make test: some tests failed"; fi; \
	exit $$status

# The browser tests need the page and the browser driver beside the build.
test-main: build web web-test-deps
	@cd $(BUILD) && ctest $(CTEST_FLAGS)

# The two halves of test-main, for a change that touches only one side.
test-desktop: test-deps build
	@cd $(BUILD) && ctest $(CTEST_FLAGS) -LE browser

test-web: test-deps build web web-test-deps
	@cd $(BUILD) && ctest $(CTEST_FLAGS) -L browser

test-asan: test-deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja $(CMAKE_FLAGS) -DKESTRIM_TESTS=ON -DKESTRIM_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest $(CTEST_FLAGS) -LE perf

# The fuzz targets need clang; the ordinary tests are not built here.
test-fuzz: test-deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja $(CMAKE_FLAGS) \
	  -DKESTRIM_FUZZ=ON -DKESTRIM_SANITIZE=ON -DKESTRIM_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@cd $(FUZZ_BUILD) && ctest $(CTEST_FLAGS)

# The package is checked as the distribution would check it.
# Only packaging's own tools are added to what building needs.
deb-deps:
	@tools/install-deps.sh deb

deb: deb-deps build
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@deb=$$(ls -t $(BUILD)/package/kestrim_*.deb | head -n 1); \
	lintian --fail-on error "$$deb" && echo "$$deb"

bench: build web web-test-deps
	@$(BUILD)/bench/kestrim_bench_ratios
	@KESTRIM_WEB_DIR=$(abspath $(WEB_BUILD)) KESTRIM_WEB_MODULES=$(abspath $(BUILD))/web-test/node_modules \
	  node tests/web/bench_web.mjs

web-deps:
	@tools/install-web-deps.sh

# The browser build takes the fonts and the data the native build generated.
web: build web-deps
	@NODE_PATH="$$(tools/web-node-path.sh)" emcmake cmake -S . -B $(WEB_BUILD)/.cmake -G Ninja \
	  $(CMAKE_FLAGS) -DKESTRIM_HOST_BUILD=$(CURDIR)/$(BUILD) \
	  -DKESTRIM_WEB_OUT=$(CURDIR)/$(WEB_BUILD) >/dev/null
	@NODE_PATH="$$(tools/web-node-path.sh)" cmake --build $(WEB_BUILD)/.cmake -j $(JOBS)

web-test-deps: web-deps
	@tools/install-web-deps.sh --test $(BUILD)/web-test

serve-web: web
	@echo "KESTRIM at http://127.0.0.1:$(PORT)/"
	@python3 -m http.server --bind 127.0.0.1 --directory $(WEB_BUILD) $(PORT)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
