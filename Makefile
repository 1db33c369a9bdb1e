# pitchstaff: `make demo` runs the main job, `make test` runs every test.
# Both install what is missing from Debian's packages first (one install at a
# time: trees built side by side would otherwise race for dpkg's lock).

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
        nlohmann-json3-dev libbenchmark-dev libboost-dev valgrind

.PHONY: all deps build run-build asan test test-native test-memcheck test-asan demo docs serve clean

all: build

deps:
	@missing=""; for p in $(DEPS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    flock /tmp/pitchstaff-apt.lock sh -c "apt-get update -qq && \
	      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing" </dev/null; \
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

# gcc's UBSan, not clang's: clang's -fsanitize=function reports every
# handler call through the host's generic method pointer (see CMakeLists.txt).
$(ASAN_BUILD)/build.ninja: Makefile $(ASAN_BUILD)/.configure-options | deps
	cmake -S . -B $(ASAN_BUILD) $(CONFIGURE) -DCMAKE_BUILD_TYPE=Debug -DPLEXO_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
	@touch $@

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# What `make demo`, `make docs` and `make serve` run: the plexo program and
# the modules it loads, without the tests and benchmarks.
run-build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target plexo pitchstaff

asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-native: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE memcheck

# The scripts and the demo scripts under valgrind's memcheck.
test-memcheck: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L memcheck

test-asan: asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: format-check test-native test-memcheck test-asan test-windows test-dist-reproducible test-page test-fuzz

# ---- Fuzzing: the libFuzzer targets of fuzz/ in a clang tree of their own.
# `make fuzz` runs each for FUZZ_TIME seconds on a copy of its seed corpus
# (new inputs land in $(FUZZ_BUILD)/corpus/NAME; a finding is written to
# $(FUZZ_BUILD)/findings/). `make test` runs each once over its committed
# corpus and seeds (a second or so each), so that a target that no longer
# builds or crashes on its corpus fails the tests; mutations are left to
# `make fuzz`, since libFuzzer's mutations differ from run to run even from a
# fixed seed, and a verdict of the tests must be the tree's.

FUZZ_BUILD     ?= build-fuzz
FUZZ_TIME      ?= 120
FUZZ_TARGETS   := svg_documents note_names scripts sandbox_scripts patch_files page_requests
FUZZ_DEPS      := clang libclang-rt-14-dev cmake ninja-build pkg-config libgtest-dev \
                  libcairo2-dev nlohmann-json3-dev

.PHONY: fuzz-deps fuzz-build fuzz test-fuzz

fuzz-deps:
	@$(MAKE) --no-print-directory deps DEPS="$(FUZZ_DEPS)"

$(FUZZ_BUILD)/build.ninja: Makefile $(FUZZ_BUILD)/.configure-options | fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) $(CONFIGURE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXO_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	@touch $@

fuzz-build: fuzz-deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	$(FUZZ_BUILD)/bin/fuzz_large_patch_seeds $(FUZZ_BUILD)/seeds/patch_files

# Seeds beside each target's own corpus in fuzz/corpus/NAME.
FUZZ_SEEDS_svg_documents := resources
FUZZ_SEEDS_note_names    :=
FUZZ_SEEDS_scripts       := tests/app/scripts examples
FUZZ_SEEDS_sandbox_scripts := tests/app/scripts examples
# and patches of the largest size in the shapes that cost the parser most
# (fuzz/large_patches.h), which fuzz-build writes: no mutation grows a small
# file to 4 MiB
FUZZ_SEEDS_patch_files   := tests/app/patches $(FUZZ_BUILD)/seeds/patch_files
FUZZ_SEEDS_page_requests :=
# The longest input of each target (4096 bytes unless set): a patch file may
# be 4 MiB, and a file of many keys is slow only near that size.
FUZZ_MAX_LEN_patch_files := 4194304

# run_fuzz CORPUS,OPTIONS: each target on its dictionary, seeds and the finds
# kept in $(FUZZ_BUILD)/CORPUS/NAME (where new inputs land), with OPTIONS.
define run_fuzz
	@mkdir -p $(FUZZ_BUILD)/findings $(foreach t,$(FUZZ_TARGETS),$(FUZZ_BUILD)/$(1)/$(t))
	@set -e; $(foreach t,$(FUZZ_TARGETS),\
	  echo "fuzz_$(t): $(2)"; \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(FUZZ_BUILD)/bin/fuzz_$(t) $(2) -max_len=$(or $(FUZZ_MAX_LEN_$(t)),4096) -timeout=10 -rss_limit_mb=4096 \
	    -dict=fuzz/$(t).dict -artifact_prefix=$(FUZZ_BUILD)/findings/$(t)- \
	    $(FUZZ_BUILD)/$(1)/$(t) fuzz/corpus/$(t) $(FUZZ_SEEDS_$(t)) >$(FUZZ_BUILD)/fuzz_$(t).log 2>&1 \
	    || { tail -40 $(FUZZ_BUILD)/fuzz_$(t).log; echo "fuzz_$(t) failed: see $(FUZZ_BUILD)/fuzz_$(t).log"; exit 1; }; \
	  grep -E '^(Done|#[0-9]+ *DONE)' $(FUZZ_BUILD)/fuzz_$(t).log | tail -1;)
endef

fuzz: fuzz-build
	$(call run_fuzz,corpus,-max_total_time=$(FUZZ_TIME))

# the committed corpus and seeds alone, each input once
test-fuzz: fuzz-build
	@rm -rf $(FUZZ_BUILD)/test-corpus
	$(call run_fuzz,test-corpus,-runs=0)

# The demo writes into out/ only; `make docs` writes the reference page, its
# pictures and the README's picture into docs/ anew (tracked files: read the
# changes before committing them; the tests app/reference_page and
# app/example/chord fail while they differ from what the sources make).
demo: run-build
	tools/demo.sh $(BUILD)

docs: run-build
	$(BUILD)/bin/plexo describe --pictures docs pitchstaff > docs/pitchstaff.md.new \
	  || { rm -f docs/pitchstaff.md.new; exit 1; }
	mv docs/pitchstaff.md.new docs/pitchstaff.md
	@# the README's picture, as the demo paints it
	@tmp=$$(mktemp -d) && (cd $$tmp && $(abspath $(BUILD))/bin/plexo run --scale 2 $(abspath examples/chord.plx) >/dev/null) \
	  && cp $$tmp/chord.png docs/chord.png; status=$$?; rm -rf $$tmp; exit $$status

# A sheet of hard chords, as written and engraved (and beside verovio's
# engraving when bench/peers has it installed, and LilyPond's), then the
# widest in narrow boxes, in out/engrave-sheet.png: a tool for looking at
# the engraved layout before and after a change.
.PHONY: engrave-sheet
engrave-sheet: run-build
	@/usr/bin/python3 -c 'import PIL' 2>/dev/null || $(MAKE) --no-print-directory deps DEPS="python3-pil"
	@# the peers' columns: their pictures are turned into PNG by rsvg-convert
	@command -v rsvg-convert >/dev/null || $(MAKE) --no-print-directory deps DEPS="librsvg2-bin"
	@command -v lilypond >/dev/null || $(MAKE) --no-print-directory deps DEPS="lilypond"
	/usr/bin/python3 tools/engrave_sheet.py $(BUILD)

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
serve: run-build
	$(BUILD)/bin/plexo serve --port $(PORT) $(SCRIPT)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD) $(FUZZ_BUILD) out dist

# ---- Windows: the module as a 64-bit DLL, cross-built with mingw-w64 and
# tested under Wine in a prefix of its own inside the Windows tree.

WIN_BUILD    ?= build-windows
# cmark-gfm renders the download's reference page and zip packs it (make dist, and its tests).
WINDOWS_DEPS := g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 googletest cmark-gfm zip
WINE_ENV     := WINEPREFIX=$(abspath $(WIN_BUILD))/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

.PHONY: windows-deps windows windows-module test-windows dist test-dist-reproducible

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
# Wine, loaded by many programs at once, now and then ends one that has
# printed nothing with status 1 (seen once in a script golden of the Windows
# tree, never again in a dozen runs of its kind): a test that fails there is
# run once more, and only a second failure fails the tree. Every failure is
# still printed.
test-windows: windows build $(WIN_BUILD)/wine/system.reg
	$(WINE_ENV) ctest --test-dir $(WIN_BUILD) --output-on-failure -j $(JOBS) --repeat until-pass:2
	$(WINE_ENV) PITCHSTAFF_WINDOWS_BUILD_DIR=$(abspath $(WIN_BUILD)) PITCHSTAFF_REQUIRE_WINDOWS=1 \
	  ctest --test-dir $(BUILD) --output-on-failure -R '^windows/'

# The module alone, which is what the download holds.
windows-module: windows-deps $(WIN_BUILD)/build.ninja
	cmake --build $(WIN_BUILD) -j $(JOBS) --target pitchstaff

dist: windows-module run-build
	tools/dist.sh $(WIN_BUILD) $(BUILD) dist
	@$(MAKE) --no-print-directory tag

# Two `make dist` runs from copies of the tree in two other folders must give
# the same zip (temporary folders, removed afterwards).
test-dist-reproducible: windows-deps
	tools/check_dist_reproducible.sh $(JOBS)

# The release's tag is the maintainer's to make: this prints the command.
VERSION = $(shell sed -n 's/^project.pitchstaff VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
.PHONY: tag
tag:
	@echo "to tag this release (CHANGELOG.md, $(VERSION)): git tag -a v$(VERSION) -m 'pitchstaff $(VERSION)'"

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

# eslint and prettier (npm packages of tests/page) over the page's modules
# and its tests; `make format-page` lays them out.
PAGE_JS := 'plexo/app/page/*.js' 'plexo/app/page/*.mjs' '$(PAGE_DIR)/*.mjs'
.PHONY: lint-page format-page
lint-page: page-deps
	$(PAGE_DIR)/node_modules/.bin/eslint -c $(PAGE_DIR)/eslint.config.mjs plexo/app/page $(PAGE_DIR)
	$(PAGE_DIR)/node_modules/.bin/prettier --config $(PAGE_DIR)/.prettierrc.json --check $(PAGE_JS)

format-page: page-deps
	$(PAGE_DIR)/node_modules/.bin/prettier --config $(PAGE_DIR)/.prettierrc.json --write $(PAGE_JS)

# the unit tests of the page's pure modules (beside them, plexo/app/page/
# *.test.mjs) and the page in the browser, both by node --test
test-page: build page-deps lint-page
	cd $(PAGE_DIR) && PLEXO=$(abspath $(BUILD))/bin/plexo \
	  PAGE_SCREENSHOTS=$(abspath $(BUILD))/page-screenshots node --test . $(abspath plexo/app/page) </dev/null

# ---- Formatting: a .clang-format per dialect, the top one for the object's
# rooms (note/, object/, display/, host/), plexo/'s for the stand-in host.
# `make format-check` (part of `make test`) lists what clang-format would
# change and fails if anything would; `make format` changes it.

FORMAT_DIRS  := note object display host plexo
# written by tools/make_glyphs.py, which lays it out itself
FORMAT_SKIP  := display/glyph_metrics.h
FORMAT_FILES  = $(filter-out $(FORMAT_SKIP),$(shell find $(FORMAT_DIRS) -type f \
                  \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) | sort))

.PHONY: format-deps format-check format

format-deps:
	@$(MAKE) --no-print-directory deps DEPS=clang-format

format-check: format-deps
	clang-format --dry-run --Werror $(FORMAT_FILES)

format: format-deps
	clang-format -i $(FORMAT_FILES)
