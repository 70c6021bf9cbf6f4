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
export CCACHE_MAXSIZE ?= 20G
LAUNCHER = $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))

# The one install list of the project (.ci/run uses it through `make deps`).
DEPS_PKGS := cmake ninja-build g++ pkg-config \
  libsdl2-dev libsdl2-mixer-dev libbullet-dev nlohmann-json3-dev libsqlite3-dev sqlite3 \
  libstb-dev libglm-dev libcpp-httplib-dev libcli11-dev libspdlog-dev \
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core \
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

.PHONY: deps install-pkgs configure build play test test-asan fuzz fuzz-deps bench clean format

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

# The web game in a real browser (web/test): Debian's chromium, headless with software
# WebGL2, driven by touch through puppeteer-core (npm; it downloads no browser).
# BUSLINE_CHROMIUM names another chromium binary.
.PHONY: web-test
web-test: web
	@[ -n "$$BUSLINE_CHROMIUM" ] || $(MAKE) --no-print-directory install-pkgs PKGS="chromium"
	@command -v npm >/dev/null 2>&1 || $(MAKE) --no-print-directory install-pkgs PKGS="npm"
	cd web/test && npm ci --no-audit --no-fund --loglevel=error
	cd web/test && node --test browser.test.mjs

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
