# Busline — build entry points. `make play` and `make test` are all a player or CI needs.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
WERROR := $(if $(CI),ON,OFF)

# Compiles go through ccache when it is there (make deps installs it). Its cache lives
# in the user's home, outside the checkout, and paths are taken relative to the checkout
# so a fresh clone in another folder (CI) hits what an earlier build left.
CCACHE = $(shell command -v ccache 2>/dev/null)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_MAXSIZE ?= 8G
LAUNCHER = $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))

# The one install list of the project (.ci/run uses it through `make deps`).
DEPS_PKGS := cmake ninja-build g++ pkg-config \
  libsdl2-dev libsdl2-mixer-dev libbullet-dev nlohmann-json3-dev libsqlite3-dev sqlite3 \
  libstb-dev libglm-dev libcpp-httplib-dev libcli11-dev libspdlog-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libfreetype-dev libharfbuzz-dev fonts-noto-core fonts-noto-cjk python3-fonttools \
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libssl-dev zlib1g-dev ccache

# The sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer, g++) and the
# fuzz build (libFuzzer, clang) keep their own folders.
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs in `make fuzz`; FUZZ_PARALLEL targets at a time.
FUZZ_SECONDS ?= 600
FUZZ_PARALLEL ?= 4
# Longer saved inputs (the deep-tree and many-key regressions) are replayed whole by
# `make test`; the fuzzer mutates at most this many bytes of them.
FUZZ_MAX_LEN ?= 65536
FUZZ_TARGETS := scene remoteconfig settings intlist leveltable skintable adorder
# Only the fuzz build needs clang (and its libFuzzer runtime); CI does not.
FUZZ_PKGS := clang

# The web build (emscripten, Debian's 3.1.6): its own folder; the libraries it links are
# built once from Debian's source packages into a cache outside the checkout
# (web/deps/build.sh), and its assets are the native build's.
WEB_BUILD ?= build-web
# emscripten; tcl for SQLite's amalgamation; dpkg-dev unpacks the source packages.
WEB_PKGS := emscripten tcl dpkg-dev
WEB_PORT ?= 8080
export NODE_PATH ?= /usr/share/nodejs

.PHONY: deps install-pkgs configure build play test test-asan fuzz fuzz-deps bench bench-headless bench-memory clean format web web-deps web-play

deps:
	@$(MAKE) --no-print-directory install-pkgs PKGS="$(DEPS_PKGS)"

fuzz-deps:
	@$(MAKE) --no-print-directory install-pkgs PKGS="$(FUZZ_PKGS)"

install-pkgs:
	@missing=""; for p in $(PKGS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DBUSLINE_WERROR=$(WERROR) $(LAUNCHER)

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DBUSLINE_WERROR=$(WERROR) $(LAUNCHER)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/busline $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every suite under the sanitizers; the suppressions for driver modules are in
# .ci/lsan.supp (CTest passes them to each test).
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DBUSLINE_WERROR=$(WERROR) $(LAUNCHER) -DBUSLINE_SANITIZE=address,undefined -DBUSLINE_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Each target for FUZZ_SECONDS from its corpus folder (new finds go to a scratch
# folder, crashes to $(FUZZ_BUILD)/crashes); a crash fails the run. Move a crash
# input into fuzz/corpus/<target>/ once fixed: `make test` then replays it.
fuzz: deps fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DBUSLINE_FUZZ=ON -DBUSLINE_SANITIZE=address,undefined -DBUSLINE_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@mkdir -p $(FUZZ_BUILD)/crashes
	@printf '%s\n' $(FUZZ_TARGETS) | xargs -P $(FUZZ_PARALLEL) -I{} sh -c '\
	  mkdir -p $(FUZZ_BUILD)/found/{}; \
	  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp \
	  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
	  $(FUZZ_BUILD)/fuzz/fuzz_{} -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -timeout=30 -max_len=$(FUZZ_MAX_LEN) -close_fd_mask=3 \
	    -artifact_prefix=$(FUZZ_BUILD)/crashes/{}- -print_final_stats=1 \
	    $(FUZZ_BUILD)/found/{} fuzz/corpus/{} > $(FUZZ_BUILD)/fuzz_{}.log 2>&1; \
	  status=$$?; grep -h "stat::number_of_executed_units" $(FUZZ_BUILD)/fuzz_{}.log | sed "s/^/{}: /"; exit $$status'

web-deps: deps
	@$(MAKE) --no-print-directory install-pkgs PKGS="$(WEB_PKGS)"
	@web/deps/build.sh $(WEB_BUILD)/deps >/dev/null

# build-web/www: the page (index.html, manifest, service worker, the icons the native
# build renders) and the module (busline.js, .wasm, .data with the native build's
# assets, generated ones included).
web: web-deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DBUSLINE_WERROR=$(WERROR) $(LAUNCHER)
	cmake --build $(BUILD) -j $(JOBS) --target busline_assets busline_web_icons
	emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DBUSLINE_WERROR=$(WERROR) $(LAUNCHER) \
	  -DBUSLINE_WEB_DEPS=$(CURDIR)/$(WEB_BUILD)/deps -DBUSLINE_WEB_ASSETS=$(CURDIR)/$(BUILD)/assets >/dev/null
	cmake --build $(WEB_BUILD) -j $(JOBS) --target busline
	@rm -rf $(WEB_BUILD)/www.tmp && mkdir -p $(WEB_BUILD)/www.tmp
	@cp $(WEB_BUILD)/busline.js $(WEB_BUILD)/busline.wasm $(WEB_BUILD)/busline.data $(WEB_BUILD)/www.tmp/
	@for f in index.html manifest.webmanifest sw.js; do \
	  if [ -e web/$$f ]; then cp web/$$f $(WEB_BUILD)/www.tmp/; fi; \
	done
	@# The app icons are rendered by the native build (skinicons --app-icon).
	@cp -r $(BUILD)/web-icons $(WEB_BUILD)/www.tmp/icons
	@# The page's own captions in every language, from the game's string tables.
	@python3 web/page_strings.py assets/strings web/index.html $(WEB_BUILD)/www.tmp/page-strings.js
	@# The build id names the service worker's cache: a new build's files replace the old.
	@id=$$(cat $(WEB_BUILD)/www.tmp/busline.* $(WEB_BUILD)/www.tmp/index.html $(WEB_BUILD)/www.tmp/page-strings.js 2>/dev/null | sha256sum | cut -c1-16); \
	if [ -f $(WEB_BUILD)/www.tmp/sw.js ]; then sed -i "s/__BUILD_ID__/$$id/g" $(WEB_BUILD)/www.tmp/sw.js; fi; \
	echo "$$id" > $(WEB_BUILD)/www.tmp/build-id.txt
	@rm -rf $(WEB_BUILD)/www && mv $(WEB_BUILD)/www.tmp $(WEB_BUILD)/www
	@echo "web build: $(WEB_BUILD)/www ($$(du -sh $(WEB_BUILD)/www | cut -f1), build $$(cat $(WEB_BUILD)/www/build-id.txt))"

web-play: web
	python3 web/serve.py --dir $(WEB_BUILD)/www --port $(WEB_PORT)

# The web game in a real browser (web/test): Debian's chromium, headless with software
# WebGL2, driven by touch through puppeteer-core (npm; it downloads no browser).
# BUSLINE_CHROMIUM names another chromium binary.
.PHONY: web-test web-test-deps
web-test-deps:
	@[ -n "$$BUSLINE_CHROMIUM" ] || $(MAKE) --no-print-directory install-pkgs PKGS="chromium"
	@command -v npm >/dev/null 2>&1 || $(MAKE) --no-print-directory install-pkgs PKGS="npm"
	cd web/test && npm ci --no-audit --no-fund --loglevel=error

# One file at a time: each drives its own chromium through real levels.
web-test: web web-test-deps
	cd web/test && node --test --test-concurrency=1 browser.test.mjs services.test.mjs

# The web build against the native one, side by side on this machine (bench/README.md,
# "Web build (browser)"); BENCH_WEB_ARGS="--rounds 5" and such go to bench/web/measure.mjs.
.PHONY: bench-web
bench-web: web web-test-deps
	cmake --build $(BUILD) -j $(JOBS) --target bench_gl_scenes_bench
	BUILD=$(BUILD) BUSLINE_WWW=$(CURDIR)/$(WEB_BUILD)/www node bench/web/measure.mjs $(BENCH_WEB_ARGS)

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done
	@echo "== bench/memory.sh"; bench/memory.sh $(BUILD)/busline

# Peak resident memory per world, rendered offscreen and headless, one process each
# (bench/README.md, "Memory").
bench-memory: build
	bench/memory.sh $(BUILD)/busline

# The headless frame against the bare physics and the real-time factor of levels
# 1, 9, 14 and 22 (the ratio lines first).
bench-headless: build
	$(BUILD)/bench_game_bench --benchmark_filter='GameLevel'

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
