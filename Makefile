# Thin targets over the CMake presets. Each installs the Debian packages that it lacks.

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PACKAGES := g++ cmake ninja-build libpng-dev libgtest-dev libgmock-dev libbenchmark-dev \
            hershey-fonts-data
SOURCES = $(shell git ls-files -co --exclude-standard '*.h' '*.cpp')

# $(call build,PRESET,TARGETS)
build = cmake --preset $(1) >/dev/null && cmake --build --preset $(1) -j $(JOBS) --target $(2)

.PHONY: gallery test test-release test-big-endian test-install fuzz bench tidy format check-format packages clean

gallery: packages
	@$(call build,release,gallery)
	@build/release/examples/gallery build/gallery

test: packages
	@$(call build,sanitize,all)
	@ctest --preset sanitize -j $(JOBS)

test-release: packages
	@$(call build,release,all)
	@ctest --preset release -j $(JOBS)

test-big-endian: packages
	@cmake/need-packages g++-powerpc-linux-gnu qemu-user googletest
	@$(call build,big-endian,all)
	@ctest --preset big-endian -j $(JOBS)

# Builds and runs the README's example against an installed copy.
test-install: packages
	@$(call build,release,vekswp)
	@cmake --install build/release --prefix build/install/prefix >/dev/null
	@cmake -S examples/hello -B build/install/hello -G Ninja \
	  -DCMAKE_PREFIX_PATH=$(CURDIR)/build/install/prefix >/dev/null
	@cmake --build build/install/hello
	@build/install/hello/hello
	@sed -n '/^```cpp/,/^```$$/{/^```$$/q;/^```/!p}' README.md | diff - examples/hello/Hello.cpp

fuzz: packages
	@cmake/need-packages clang libclang-rt-dev llvm
	@$(call build,fuzz,all)
	@fuzz/run $(FUZZ_SECONDS)

tidy: packages
	@cmake/need-packages clang clang-tidy
	@cmake --preset clang >/dev/null
	@run-clang-tidy -quiet -j $(JOBS) -p build/clang '^$(CURDIR)/(?!tests|build|bench|fuzz|examples)'

bench: packages
	@$(call build,release,vek_bench)
	@build/release/bench/vek_bench $(BENCH_ARGS)

format:
	@cmake/need-packages clang-format
	@clang-format -i $(SOURCES)

check-format:
	@cmake/need-packages clang-format
	@clang-format --dry-run -Werror $(SOURCES)

packages:
	@cmake/need-packages $(PACKAGES)

clean:
	rm -rf build
