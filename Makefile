# Busline — build entry points. `make play` and `make test` are all a player or CI needs.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
WERROR := $(if $(CI),ON,OFF)

# The one install list of the project (.ci/run uses it through `make deps`).
DEPS_PKGS := cmake ninja-build g++ pkg-config \
  libsdl2-dev libsdl2-mixer-dev libbullet-dev nlohmann-json3-dev libsqlite3-dev sqlite3 \
  libstb-dev libglm-dev libcpp-httplib-dev libcli11-dev libspdlog-dev \
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core \
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libssl-dev zlib1g-dev

.PHONY: deps configure build play test bench clean format

deps:
	@missing=""; for p in $(DEPS_PKGS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DBUSLINE_WERROR=$(WERROR)

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DBUSLINE_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/busline $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
