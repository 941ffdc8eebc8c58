# Thin targets over the CMake presets. Each installs the Debian packages that it lacks.

JOBS ?= $(shell nproc)
PACKAGES := g++ cmake ninja-build libpng-dev libgtest-dev libgmock-dev libbenchmark-dev \
            hershey-fonts-data
SOURCES = $(shell git ls-files -co --exclude-standard '*.h' '*.cpp')

# $(call build,PRESET,TARGETS)
build = cmake --preset $(1) >/dev/null && cmake --build --preset $(1) -j $(JOBS) --target $(2)

.PHONY: gallery test test-release bench format check-format packages clean

gallery: packages
	@$(call build,release,gallery)
	@build/release/examples/gallery build/gallery

test: packages
	@$(call build,sanitize,all)
	@ctest --preset sanitize -j $(JOBS)

test-release: packages
	@$(call build,release,all)
	@ctest --preset release -j $(JOBS)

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
