# The two commands of the README. Both install what is missing, then build.
# `make check` builds the suite with the address and undefined-behaviour
# sanitizers in build-asan and runs it (CI runs it after `make test`).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build setup check docs

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run-demo.sh $(BUILD_DIR)

test: build
	@scripts/run-tests.sh $(BUILD_DIR)

# The reference of the public headers, with Doxygen, into $(BUILD_DIR)/docs/html.
docs: build
	@cmake --build $(BUILD_DIR) --target docs

check: setup
	@JOBS=$(JOBS) scripts/check.sh build-asan
