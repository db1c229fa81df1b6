# The two commands: `make run` and `make test` (see README.md).
.PHONY: run test build deps bench fuzz format

# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 60

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B build -G Ninja >/dev/null
	@cmake --build build -j $$(nproc)

run: build
	@bash scripts/run.sh

test: deps
	@bash scripts/test.sh

bench: build
	@bash scripts/bench.sh

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i
