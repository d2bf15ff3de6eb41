# make run   installs what is missing, builds, starts KESTRIM in run/
# make test  installs what is missing, builds, runs every test
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DKESTRIM_WERROR=ON

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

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

test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600

bench: build
	@$(BUILD)/bench/kestrim_bench_ratios

clean:
	rm -rf $(BUILD)
