# The two commands: `make run` and `make test` (see README.md); `make package` and
# `make install` for installing the program like any desktop program.
.PHONY: run test build deps bench fuzz format package install windows windows-test

# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 60

# Where `make install` puts the program (PREFIX/bin/quorvane, PREFIX/share/...), under DESTDIR
# when that is given (staged installs).
PREFIX ?= /usr/local
DESTDIR ?=

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B build -G Ninja >/dev/null
	@cmake --build build -j $$(nproc)

# The program alone: neither the tests nor the benchmarks are built for it.
run: deps
	@cmake -S . -B build -G Ninja >/dev/null
	@cmake --build build -j $$(nproc) --target quorvane
	@bash scripts/run.sh

test: deps
	@bash scripts/test.sh

# The Debian package, in build/package/.
package: build
	@cmake --build build --target package

install: build
	@DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

# The Windows build (build-windows/), cross-built with MinGW-w64 against libraries that
# scripts/windows-deps.sh builds once per machine; its tests run under wine.
windows:
	@bash scripts/windows-deps.sh --cmake-cache build-windows/windows-deps.cmake
	@cmake -C build-windows/windows-deps.cmake -S . -B build-windows -G Ninja \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake >/dev/null
	@cmake --build build-windows -j $$(nproc)

# The same, then its tests under wine: the unit tests and the command line end to end (a Linux
# program of build/ serves the site and runs quorvane.exe); see scripts/windows-test.sh.
windows-test: deps
	@bash scripts/windows-test.sh

bench: build
	@bash scripts/bench.sh

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i
