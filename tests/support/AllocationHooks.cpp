// Replaces the program's allocation functions with ones that ask the watch first, and then pass the
// request to the sanitizer's allocator or the C library's.
#include <cstdlib>
#include <new>

#include "tests/support/Allocations.h"

#ifdef __SANITIZE_ADDRESS__
#define REAL(name) __interceptor_##name
#else
#define REAL(name) __libc_##name
#endif

extern "C" {
void* REAL(malloc)(size_t);
void* REAL(calloc)(size_t, size_t);
void* REAL(realloc)(void*, size_t);
}

extern "C" {
UNINSTRUMENTED void* malloc(size_t size) noexcept {
  return test::refusesAllocation() ? nullptr : REAL(malloc)(size);
}
UNINSTRUMENTED void* calloc(size_t count, size_t size) noexcept {
  return test::refusesAllocation() ? nullptr : REAL(calloc)(count, size);
}
UNINSTRUMENTED void* realloc(void* block, size_t size) noexcept {
  return test::refusesAllocation() ? nullptr : REAL(realloc)(block, size);
}

// The leak checker knows the loader's own blocks by their caller, which the functions above hide.
UNINSTRUMENTED const char* __lsan_default_suppressions() { return "leak:_dl_map_object_deps"; }
}

void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new(size_t size) {
  if (void* block = operator new(size, std::nothrow)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
