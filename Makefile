# Entry points for people and CI. Each target first has scripts/setup install what it needs and is
# missing (`scripts/setup --list TARGET` prints the set).
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)
# `make build` (and so the demo and the tool it builds) is optimised with assertions kept; the
# sanitizer build stays a debug build for the tests.
BUILD_TYPE ?= Release
FUZZ_SECONDS ?= 600
# The sanitizer builds' debug information. A report names file and line from the line tables
# alone, which -g1 keeps; CI builds with that, a third less compiling than the full -g here.
SANITIZE_DEBUG ?= -g

.PHONY: setup build test demo asan asan-clang windows wine fuzz bench clean

setup:
	@scripts/setup build

# build/ has one configuration, whichever target configures it (build, test, demo, wine), so that
# one target after another rebuilds nothing. `make wine` adds the Windows build's folder to it.
LINUX_OPTIONS = -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLM_ASSERTIONS=ON
define build_linux
@cmake -S . -B build $(LINUX_OPTIONS) >/dev/null
@cmake --build build -j $(JOBS)
endef

build:
	@scripts/setup build
	$(build_linux)

# The tests' own set-up comes first: some tests run programs (python3) that the build does not need.
test:
	@scripts/setup test
	$(build_linux)
	@ctest --test-dir build --output-on-failure -j $(JOBS) -LE wine

# The demo builds quietly: one line while it builds, the whole log only when the build fails.
demo:
	@scripts/setup demo
	@echo "demo: building into build/ (the log goes to build/demo-build.log)"
	@mkdir -p build
	@{ cmake -S . -B build $(LINUX_OPTIONS) && \
	   cmake --build build -j $(JOBS); } >build/demo-build.log 2>&1 || \
	  { cat build/demo-build.log; echo "demo: the build failed; its log is above"; exit 1; }
	@scripts/demo build

asan:
	@scripts/setup asan
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLM_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG=$(SANITIZE_DEBUG) -DCMAKE_C_FLAGS_DEBUG=$(SANITIZE_DEBUG) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE wine

# The same with clang, whose undefined-behaviour checks also catch float-to-integer conversions.
asan-clang:
	@scripts/setup asan-clang
	@CC=clang CXX=clang++ cmake -S . -B build-asan-clang -DCMAKE_BUILD_TYPE=Debug -DLM_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG=$(SANITIZE_DEBUG) -DCMAKE_C_FLAGS_DEBUG=$(SANITIZE_DEBUG) >/dev/null
	@cmake --build build-asan-clang -j $(JOBS)
	@ctest --test-dir build-asan-clang --output-on-failure -j $(JOBS) -LE wine

windows:
	@scripts/setup windows
	@cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
	@cmake --build build-windows -j $(JOBS)
	@scripts/check-windows-dll build-windows/liblumora_import.dll
	@scripts/check-windows-exe build-windows/lumora-import.exe
	@scripts/check-windows-archive build-windows

bench:
	@scripts/setup bench
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DLM_ASSERTIONS=ON >/dev/null
	@cmake --build build-release -j $(JOBS)
	@scripts/bench build-release

# The Windows build run under Wine, compared with the Linux build import by import.
wine: windows
	@scripts/setup wine
	@cmake -S . -B build $(LINUX_OPTIONS) -DLM_WINDOWS_BUILD=$(CURDIR)/build-windows >/dev/null
	@cmake --build build -j $(JOBS)
	@ctest --test-dir build --output-on-failure -L wine

fuzz:
	@scripts/setup fuzz
	@scripts/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-asan-clang build-windows build-release build-fuzz
