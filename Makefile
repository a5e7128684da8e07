# make run   installs what is missing, builds and starts the scheduler
# make test  installs what is missing, builds and runs every test
#            (a normal build, then one under ASan and UBSan)
# make fuzz  builds the fuzz targets with clang's libFuzzer, ASan and UBSan
#            and runs each for FUZZ_SECONDS (60 by default)

JOBS   ?= $(shell nproc)
CMAKE  ?= cmake
CONFIG := -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The tests hold our code to no warnings at all; a user's build does not stop on one.
STRICT := -DPLANORA_WERROR=ON
FUZZ_SECONDS ?= 60

.PHONY: all deps build build-asan run test test-linux test-asan test-windows format format-check fuzz install clean

all: build

deps:
	scripts/install-deps.sh

build: deps
	$(CMAKE) -S . -B build $(CONFIG)
	$(CMAKE) --build build -j $(JOBS)

build-asan: deps
	$(CMAKE) -S . -B build-asan $(CONFIG) $(STRICT) -DPLANORA_SANITIZE=ON -DPLANORA_BENCH=OFF
	$(CMAKE) --build build-asan -j $(JOBS)

run: build
	scripts/run.sh build

test: format-check test-linux test-asan test-windows

# The code follows .clang-format; `make format` applies it, the tests check it.
format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

test-linux: deps
	$(CMAKE) -S . -B build $(CONFIG) $(STRICT)
	$(CMAKE) --build build -j $(JOBS)
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: build-asan
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test-windows: deps
	@if [ -x scripts/test-windows.sh ]; then scripts/test-windows.sh; fi

# The fuzz targets (tests/fuzz/) with libFuzzer: a clang build of its own.
# make test replays their seed corpora without clang.
fuzz: deps
	$(CMAKE) -S . -B build-fuzz $(CONFIG) $(STRICT) -DCMAKE_CXX_COMPILER=clang++ -DPLANORA_FUZZ=ON \
	  -DPLANORA_SANITIZE=ON -DPLANORA_GUI=OFF -DPLANORA_BENCH=OFF
	$(CMAKE) --build build-fuzz -j $(JOBS) --target planora_fuzzers
	scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

install: build
	scripts/install-autostart.sh

clean:
	rm -rf build build-asan build-windows build-fuzz
