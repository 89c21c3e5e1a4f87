# make deps   install the Debian packages the build needs (only what is missing)
# make build  configure and build the normal tree (RelWithDebInfo)
# make test   deps, build, every test in the normal tree, then the unit tests
#             in the sanitizer tree (AddressSanitizer and UBSan)
# make demo   deps, build, then the program's main job on the shipped example
# make bench  build and run the benchmarks
# make fuzz   build the libFuzzer targets with clang and run each for FUZZ_SECONDS
# make install  build, then install the programs (stripped), man pages, guide
#             and examples under PREFIX (/usr/local), below DESTDIR when it is set;
#             the unstripped programs stay in the build tree

BUILD  ?= build
ASAN   ?= build-asan
BENCH  ?= build-bench
FUZZ   ?= build-fuzz
JOBS   ?= $(shell nproc)
PREFIX ?= /usr/local
CMAKE  := cmake -G Ninja -Wno-dev

.PHONY: all deps build build-asan test test-normal test-asan demo bench fuzz install clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN)/build.ninja:
	$(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DQUBRIX_SANITIZE=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -L unit

test: test-normal test-asan

demo: build
	tools/demo.sh $(BUILD)

bench: deps
	$(CMAKE) -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DQUBRIX_BENCH=ON
	cmake --build $(BENCH) -j $(JOBS)
	tools/run-bench.sh $(BENCH)

fuzz: deps
	JOBS=$(JOBS) tools/fuzz.sh $(FUZZ)

# The prefix is set when configuring, so that --help names the installed guide.
install: deps $(BUILD)/build.ninja
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --strip

clean:
	rm -rf $(BUILD) $(ASAN) $(BENCH) $(FUZZ)
