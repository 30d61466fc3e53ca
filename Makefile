# The commands of README.md. The build itself is CMake (with Ninja when present).
BUILD ?= build
ASAN_BUILD ?= build-asan
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEMO_DIR ?= $(HOME)/.cache/mvmon-demo
PREFIX ?= /usr/local
DESTDIR ?=
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
# CI makes every build with warnings as errors (MV_WERROR=ON); a sysop's own build keeps them
# warnings, so that a newer compiler never stops it.
MV_WERROR ?= OFF
# The sanitizer builds keep line tables only: a report still names file and line, and the
# build takes a fraction of the disk.
LEAN_FLAGS := -O1 -g1 -DNDEBUG
# What the demo runs: the two programs (with their screen libraries) and the stand-in BBS.
DEMO_TARGETS := MVMON MVFRONT bbs-sim
DEB_BUILD ?= build-deb
# make demo, install and deb install only what builds the programs; the other targets also
# what the tests call.
DEPS_ARGS := $(if $(MAKECMDGOALS),$(if $(filter-out demo install deb,$(MAKECMDGOALS)),,--build))

.PHONY: all deps build test asan test-asan test-tsan demo install deb bench fuzz clean

all: build

deps:
	@bash scripts/deps.sh $(DEPS_ARGS)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_WERROR=$(MV_WERROR)

build: $(BUILD)/CMakeCache.txt
	@grep -qx 'MV_WERROR:BOOL=$(MV_WERROR)' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DMV_WERROR=$(MV_WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Configured again, so that a build folder made by make demo gets its tests.
test: deps $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DMV_WERROR=$(MV_WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DMV_SANITIZE=ON -DMV_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1

asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The tests labelled "threads" (the MQTT client, the web server, the tone player, the alarm
# commands) under ThreadSanitizer. A race in any program they start is a report file, and
# any report fails the target.
TSAN_TARGETS := test_mqtt test_serve test_speaker test_status MVMON MVFRONT bbs-sim
$(TSAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(TSAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_TSAN=ON -DMV_WERROR=$(MV_WERROR) \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(LEAN_FLAGS)"

test-tsan: $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	@rm -rf $(TSAN_BUILD)/races && mkdir -p $(TSAN_BUILD)/races
	cd $(TSAN_BUILD) && TSAN_OPTIONS="log_path=$(abspath $(TSAN_BUILD))/races/race second_deadlock_stack=1 suppressions=$(abspath tests/tsan.supp)" \
	  ctest --output-on-failure -j $(JOBS) -L threads
	@if ls $(TSAN_BUILD)/races/race.* >/dev/null 2>&1; then cat $(TSAN_BUILD)/races/race.*; \
	  echo "ThreadSanitizer reports above"; exit 1; fi

demo: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	@bash scripts/demo.sh $(BUILD) $(DEMO_DIR)

# The programs (stripped), screen libraries, man pages, README and service units under
# $(DESTDIR)$(PREFIX).
install: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS) mv_docs
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --strip

# mvmon_<version>_<arch>.deb in $(DEB_BUILD): a release build for /usr, checked by lintian
# when it is installed.
deb:
	@bash scripts/deps.sh --build dpkg-dev
	cmake -S . -B $(DEB_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(DEB_BUILD) -j $(JOBS) --target $(DEMO_TARGETS) mv_docs
	cd $(DEB_BUILD) && cpack -G DEB
	@if command -v lintian >/dev/null; then lintian $(DEB_BUILD)/mvmon_*.deb; else echo "lintian not installed"; fi

# Every benchmark runs (bench/run.sh): the table of rows at the end; the target fails when a
# row is over its goal.
bench: build
	@bash bench/run.sh $(BUILD)

FUZZ_SECONDS ?= 60
# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer (clang), each target for
# FUZZ_SECONDS, starting from fuzz/corpus/<target>; what it finds stays in
# $(FUZZ_BUILD)/corpus and a crashing input in $(FUZZ_BUILD)/artifacts.
fuzz:
	@bash scripts/deps.sh clang libclang-rt-dev
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_FUZZ=ON -DMV_SANITIZE=ON \
	  -DMV_WERROR=$(MV_WERROR) "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(LEAN_FLAGS)"
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
