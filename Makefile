# pitchstaff: `make demo` runs the main job, `make test` runs every test.
# Both install what is missing from Debian's packages first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
GENERATOR  := -G Ninja
# Compiler warnings are errors in these builds (CI's); WERROR=OFF keeps them
# warnings, for a compiler that warns of more.
WERROR     ?= ON
CONFIGURE  := $(GENERATOR) -DPLEXO_WERROR=$(WERROR)

# Debian packages the native build needs.
DEPS := cmake ninja-build g++ pkg-config libgtest-dev libcairo2-dev \
        nlohmann-json3-dev libbenchmark-dev libcpp-httplib-dev

.PHONY: all deps build asan test test-native test-asan demo serve clean

all: build

deps:
	@missing=""; for p in $(DEPS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing </dev/null; \
	  else \
	    echo "missing packages; run as root:"; \
	    echo "  apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

# A tree is configured again when this file or the options above change,
# so that an existing tree takes them; cmake leaves build.ninja alone when
# nothing changed, hence the touch.
.PHONY: FORCE
%/.configure-options: FORCE
	@mkdir -p $(@D); echo '$(CONFIGURE)' | cmp -s - $@ || echo '$(CONFIGURE)' > $@

$(BUILD)/build.ninja: Makefile $(BUILD)/.configure-options | deps
	cmake -S . -B $(BUILD) $(CONFIGURE) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@touch $@

$(ASAN_BUILD)/build.ninja: Makefile $(ASAN_BUILD)/.configure-options | deps
	cmake -S . -B $(ASAN_BUILD) $(CONFIGURE) -DCMAKE_BUILD_TYPE=Debug -DPLEXO_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
	@touch $@

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-native: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: test-native test-asan test-windows test-page

demo: build
	@if [ -x tools/demo.sh ]; then tools/demo.sh $(BUILD); else echo "built $(BUILD)"; fi

# Benchmarks: ours and the peers' (bench/peers, from the npm registry)
# interleaved; the table is printed and written to $(BUILD)/bench/summary.json.
# BENCH_ARGS goes to the benchmark executables (--benchmark_filter=paint, say).
.PHONY: bench
bench: build
	@command -v node >/dev/null || $(MAKE) --no-print-directory deps DEPS="nodejs npm"
	cd bench/peers && npm ci --no-audit --no-fund --loglevel=error
	BENCH_ARGS="$(BENCH_ARGS)" node bench/run.mjs $(BUILD)

# The patch page in the browser: `make serve [PORT=N] [SCRIPT=FILE]`.
PORT ?= 8400
serve: build
	$(BUILD)/bin/plexo serve --port $(PORT) $(SCRIPT)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD) out dist

# ---- Windows: the module as a 64-bit DLL, cross-built with mingw-w64 and
# tested under Wine in a prefix of its own inside the Windows tree.

WIN_BUILD    ?= build-windows
# cmark-gfm renders the download's reference page (make dist, and its test).
WINDOWS_DEPS := g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 googletest cmark-gfm
WINE_ENV     := WINEPREFIX=$(abspath $(WIN_BUILD))/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

.PHONY: windows-deps windows test-windows dist

windows-deps:
	@$(MAKE) --no-print-directory deps DEPS="$(WINDOWS_DEPS)"

$(WIN_BUILD)/build.ninja: Makefile $(WIN_BUILD)/.configure-options | windows-deps
	cmake -S . -B $(WIN_BUILD) $(CONFIGURE) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake)
	@touch $@

# wineserver writes the registry out when it ends, so wait for that.
$(WIN_BUILD)/wine/system.reg: | $(WIN_BUILD)/build.ninja
	$(WINE_ENV) wineboot -i >/dev/null 2>&1 || true
	$(WINE_ENV) wineserver -w
	@test -f $@ || { echo "wineboot could not make the Wine prefix $(WIN_BUILD)/wine"; exit 1; }

windows: windows-deps $(WIN_BUILD)/build.ninja
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The Windows programs under Wine, then the native checks of the built DLL
# and of the transcripts, which must find the Windows tree this time.
test-windows: windows build $(WIN_BUILD)/wine/system.reg
	$(WINE_ENV) ctest --test-dir $(WIN_BUILD) --output-on-failure -j $(JOBS)
	$(WINE_ENV) PITCHSTAFF_WINDOWS_BUILD_DIR=$(abspath $(WIN_BUILD)) PITCHSTAFF_REQUIRE_WINDOWS=1 \
	  ctest --test-dir $(BUILD) --output-on-failure -R '^windows/'

dist: windows build
	tools/dist.sh $(WIN_BUILD) $(BUILD) dist

# ---- The patch page end to end, in Debian's chromium driven by
# playwright-core from the npm registry (tests/page/package-lock.json); no
# browser is ever downloaded.

PAGE_DIR := tests/page

.PHONY: page-deps test-page

page-deps:
	@$(MAKE) --no-print-directory deps DEPS="chromium"
	@command -v node >/dev/null && command -v npm >/dev/null || \
	  $(MAKE) --no-print-directory deps DEPS="nodejs npm"
	@if [ ! -f $(PAGE_DIR)/node_modules/.package-lock.json ] || \
	    [ $(PAGE_DIR)/package-lock.json -nt $(PAGE_DIR)/node_modules/.package-lock.json ]; then \
	  cd $(PAGE_DIR) && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund </dev/null; \
	fi

test-page: build page-deps
	cd $(PAGE_DIR) && PLEXO=$(abspath $(BUILD))/bin/plexo \
	  PAGE_SCREENSHOTS=$(abspath $(BUILD))/page-screenshots node --test </dev/null
