// The global allocator is replaced for the whole test executable: counters inside
// operator new and the C library's allocation entry points are the only way to see
// every heap allocation, including those in the standard library and third-party
// code (Bullet, SQLite) called during a frame.
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<long> g_allocs{0};
std::atomic<long> g_allAllocs{0}; // every allocator, counted in the C library's entry points
inline void CountAny() {
    if (g_armed.load(std::memory_order_relaxed)) g_allAllocs.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// glibc lets a program replace its allocator's entry points and still reach the
// real ones under these names: every malloc-family call of the process, whoever
// makes it, passes here.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
    CountAny();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    CountAny();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    CountAny();
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t n) {
    CountAny();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
    CountAny();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    CountAny();
    void* p = __libc_memalign(alignment, n);
    if (!p) return 12; // ENOMEM
    *out = p;
    return 0;
}
}

// GCC pairs malloc/free with new/delete by name and warns on this (correct)
// replacement of both.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    if (g_armed.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace bl::test {

AllocationCounter::AllocationCounter() {
    g_allocs = 0;
    g_allAllocs = 0;
    g_armed = true;
}

AllocationCounter::~AllocationCounter() {
    g_armed = false;
}

long AllocationCounter::Stop() {
    g_armed = false;
    return g_allocs.load();
}

long AllocationCounter::StopAll() {
    g_armed = false;
    return g_allAllocs.load();
}

bool AllocationCounter::Armed() {
    return g_armed.load(std::memory_order_relaxed);
}

} // namespace bl::test
