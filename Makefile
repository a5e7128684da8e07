# make run   installs what is missing, builds the programs it runs and starts
#            the scheduler
# make test  installs what is missing, builds and runs every test
#            (a normal build, then one under ASan and UBSan)
# make package  builds the Debian package (build/planora_<version>_amd64.deb),
#               the Windows installer and the portable zip (build-windows/)
# make fuzz  builds the fuzz targets with clang's libFuzzer, ASan and UBSan
#            and runs each for FUZZ_SECONDS (60 by default)

JOBS   ?= $(shell nproc)
CMAKE  ?= cmake
# Installed (and packaged) under /usr.
CONFIG := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
WINDOWS_CONFIG := -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
# The tests hold our code to no warnings at all; a user's build does not stop on one.
STRICT := -DPLANORA_WERROR=ON
FUZZ_SECONDS ?= 60

# What make run builds: the scheduler and planora-tables, through which the
# run script writes the sample channel list. Where the MinGW-w64 cross
# compiler is there, planora brings planora-wine-start.exe with it.
RUN_TARGETS := planora planora-tables
# The first configure of build/ by make run leaves out what needs the test-time
# packages; make test-linux switches them on.
RUN_ONLY := -DPLANORA_TESTS=OFF -DPLANORA_BENCH=OFF
EVERYTHING := -DPLANORA_TESTS=ON -DPLANORA_BENCH=ON

.PHONY: all deps deps-run build build-run build-asan run test test-linux test-package test-asan test-windows format format-check fuzz install package clean

all: build

deps:
	scripts/install-deps.sh all

# Only what building and running need.
deps-run:
	scripts/install-deps.sh run

build: deps
	$(CMAKE) -S . -B build $(CONFIG)
	$(CMAKE) --build build -j $(JOBS)

# A build/ that exists keeps its options (make test's among them): it is
# configured only when it never was.
build-run: deps-run
	@[ -f build/CMakeCache.txt ] || { echo "$(CMAKE) -S . -B build $(CONFIG) $(RUN_ONLY)"; \
	  $(CMAKE) -S . -B build $(CONFIG) $(RUN_ONLY); }
	$(CMAKE) --build build -j $(JOBS) --target $(RUN_TARGETS)

build-asan: deps
	$(CMAKE) -S . -B build-asan $(CONFIG) $(STRICT) -DPLANORA_SANITIZE=ON -DPLANORA_BENCH=OFF
	$(CMAKE) --build build-asan -j $(JOBS)

run: build-run
	scripts/run.sh build

test: format-check test-linux test-package test-asan test-windows

# The code follows .clang-format; `make format` applies it, the tests check it.
format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

test-linux: deps
	$(CMAKE) -S . -B build $(CONFIG) $(STRICT) $(EVERYTHING)
	$(CMAKE) --build build -j $(JOBS)
	ctest --test-dir build --output-on-failure -j $(JOBS)

# The Debian package from the build above, checked (scripts/test-package.sh);
# test-windows checks the Windows installer and zip.
test-package: build
	scripts/test-package.sh build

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

# The packages, with CPack: the .deb from build/, setup.exe and the zip from
# the Windows cross-build in build-windows/.
package: build
	cd build && cpack -G DEB
	$(CMAKE) -S . -B build-windows $(WINDOWS_CONFIG)
	$(CMAKE) --build build-windows -j $(JOBS)
	cd build-windows && cpack -G "NSIS;ZIP"

clean:
	rm -rf build build-asan build-windows build-fuzz
