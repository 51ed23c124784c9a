# The two set-up commands of the README:
#   make run   installs what is missing, builds, makes a demo card and starts the viewer on it
#   make test  checks the include layers, installs what is missing, builds and runs the
#              whole test suite

BUILD_DIR ?= build
DEMO_CARD ?= demo-card
JOBS ?= $(shell nproc)
# ccache, when installed, keeps rebuilds of unchanged sources cheap (the three builds share it).
CCACHE := $(shell command -v ccache 2>/dev/null)
CMAKE_CONFIGURE = cmake -G Ninja -Wno-dev $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: run test deps build demo-card sanitizers layers fuzz

deps:
	@scripts/install-deps.sh

# Project includes name their folder and point down the layers (README, Layout).
layers:
	@scripts/check-layers.sh

build: deps
	$(CMAKE_CONFIGURE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

demo-card: build
	@if [ ! -d "$(DEMO_CARD)/Movie" ]; then \
	  echo "Making a demo card in $(DEMO_CARD)/"; \
	  $(BUILD_DIR)/tools/cardgen/kv-cardgen --out "$(DEMO_CARD)" --normal 6 --event 2 --seconds 60; \
	fi

run: demo-card
	@scripts/run-viewer.sh "$(BUILD_DIR)" "$(DEMO_CARD)"

# The engine's tests once more under ThreadSanitizer and under AddressSanitizer with
# UndefinedBehaviorSanitizer; these builds hold only the Qt-free code.
sanitizers: deps
	$(CMAKE_CONFIGURE) -S . -B $(BUILD_DIR)-tsan -DCMAKE_BUILD_TYPE=Debug -DKV_ENGINE_ONLY=ON -DKV_SANITIZE=thread
	cmake --build $(BUILD_DIR)-tsan -j $(JOBS)
	cd $(BUILD_DIR)-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -L sanitize
	$(CMAKE_CONFIGURE) -S . -B $(BUILD_DIR)-asan -DCMAKE_BUILD_TYPE=Debug -DKV_ENGINE_ONLY=ON -DKV_SANITIZE=address,undefined
	cmake --build $(BUILD_DIR)-asan -j $(JOBS)
	cd $(BUILD_DIR)-asan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -L sanitize

test: layers build sanitizers
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every fuzz target under libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) for FUZZ_SECONDS each, in a build of its own;
# prints each target's executions and corpus size. Findings land in
# $(FUZZ_DIR)/artifacts/<target>/.
FUZZ_DIR ?= $(BUILD_DIR)-fuzz
FUZZ_SECONDS ?= 120
fuzz:
	@scripts/install-deps.sh --fuzz
	CC=clang-14 CXX=clang++-14 $(CMAKE_CONFIGURE) -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_ENGINE_ONLY=ON -DKV_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target kvfuzz_all
	scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)
