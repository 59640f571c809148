# Korvanta: the two commands a newcomer needs are `make play` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

WEB_BUILD ?= build-web
WEB_PORT ?= 8080
# Debian's emscripten runs its JavaScript optimiser on node-acorn's modules.
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}

.PHONY: all setup configure build test test-asan play bench fuzz clean web web-serve test-web format format-check lint \
  screenshots

all: build

setup:
	@./scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
# LP_NUM_THREADS=0: Mesa's software rasteriser otherwise keeps two threads per
# core alive until exit in every GL test, and the leak checker must stop and
# scan all of them there. intercept_tls_get_addr=0: the tracer crashes walking
# the dynamic TLS of the GL driver a test has loaded (a sanitizer runtime fault).
test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKORVANTA_SANITIZE=ON -DKORVANTA_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	@cd $(ASAN_BUILD) && LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j$(JOBS)

play: build
	@./$(BUILD)/src/app/korvanta

# Every screen as PNG, offscreen, in $(BUILD)/screenshots (scripts/screenshots).
screenshots: build
	@./scripts/screenshots $(BUILD) $(BUILD)/screenshots

bench: build
	@for b in $$(find $(BUILD)/bench -type f -executable -name 'bench_*' | sort); do \
	  echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# The catalogue reader under libFuzzer (clang), for FUZZ_SECONDS; new inputs
# that reach new code are kept in $(FUZZ_BUILD)/corpus.
fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVANTA_FUZZ=ON -DKORVANTA_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_catalogue
	@mkdir -p $(FUZZ_BUILD)/corpus/catalogue
	@$(FUZZ_BUILD)/fuzz/fuzz_catalogue -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -dict=fuzz/catalogue.dict \
	  $(FUZZ_BUILD)/corpus/catalogue fuzz/corpus/catalogue

# The browser build: a static site in $(WEB_BUILD)/site (index.html, the
# .js/.wasm pair and the packed data). Bullet and SQLite are built once from
# Debian's source packages into $(WEB_BUILD)/deps.
web:
	@./scripts/setup --web
	@$(WEB_ENV) JOBS=$(JOBS) ./scripts/web-deps $(WEB_BUILD)/deps
	@mkdir -p $(WEB_BUILD)
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DKORVANTA_WEB_DEPS=$(CURDIR)/$(WEB_BUILD)/deps/prefix $(CMAKE_FLAGS) >$(WEB_BUILD)/configure.log 2>&1 \
	  || { cat $(WEB_BUILD)/configure.log >&2; exit 1; }
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j$(JOBS) --target korvanta-web -- --no-print-directory
	@echo "web: $(WEB_BUILD)/site is ready (make web-serve to play it)"

# Serves the site on 127.0.0.1 for a person to open in a browser.
web-serve:
	@test -f $(WEB_BUILD)/site/index.html || { echo "web-serve: run make web first" >&2; exit 1; }
	@echo "Korvanta: open http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# The page in headless Chromium (SwiftShader's WebGL 2), driven by
# puppeteer-core; screenshots and figures in $(WEB_BUILD)/test-output.
test-web:
	@test -f $(WEB_BUILD)/site/korvanta.wasm || { echo "test-web: run make web first" >&2; exit 1; }
	@./scripts/setup --web
	@mkdir -p $(WEB_BUILD)/test-node
	@cp tests/web/package.json tests/web/package-lock.json $(WEB_BUILD)/test-node/ 2>/dev/null || cp tests/web/package.json $(WEB_BUILD)/test-node/
	@cd $(WEB_BUILD)/test-node && PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROMIUM_DOWNLOAD=1 \
	  npm $$(test -f package-lock.json && echo ci || echo install) --no-audit --no-fund --silent >/dev/null
	@cp tests/web/browser-test.mjs $(WEB_BUILD)/test-node/
	@node $(WEB_BUILD)/test-node/browser-test.mjs --site $(WEB_BUILD)/site --out $(WEB_BUILD)/test-output \
	  --native $(BUILD)/src/app/korvanta

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)

# Formatting (.clang-format) and the lint checks (.clang-tidy) over the
# project's own sources; CI runs format-check (lint takes minutes on two cores).
FORMAT_FILES = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp')

format: setup
	@clang-format -i $(FORMAT_FILES)

format-check: setup
	@clang-format --dry-run --Werror $(FORMAT_FILES) || { echo "format-check: run make format" >&2; exit 1; }

lint: configure
	@run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) -extra-arg=-Wno-unknown-warning-option '$(CURDIR)/src/' > $(BUILD)/lint.log 2>&1 || { grep -E 'warning:|error:' $(BUILD)/lint.log | sort -u >&2; echo "lint: see $(BUILD)/lint.log" >&2; exit 1; }
	@echo "lint: clean"
