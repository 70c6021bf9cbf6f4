// The global allocator is replaced for the whole test executable: counters inside
// operator new and the C library's allocation entry points are the only way to see
// every heap allocation, including those in the standard library and third-party
// code (Bullet, SQLite) called during a frame.
#include "support/AllocationCounter.h"

#include <algorithm>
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

#if defined(__SANITIZE_ADDRESS__)
#define BUSLINE_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BUSLINE_SANITIZED_ALLOCATOR 1
#endif
#endif

#ifdef BUSLINE_SANITIZED_ALLOCATOR
// Under AddressSanitizer the sanitizer owns malloc and free; replacing them would
// hand its blocks to glibc. It calls a hook on every allocation instead.
// Declared here: g++ ships the runtime but not its interface headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
void CountHook(const volatile void*, std::size_t) { CountAny(); }
void FreeHook(const volatile void*) {}
[[maybe_unused]] const int g_hooks = __sanitizer_install_malloc_and_free_hooks(CountHook, FreeHook);
} // namespace
#else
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

#endif

// GCC pairs malloc/free with new/delete by name and warns on this (correct)
// replacement of both.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Every form is replaced, not only the plain one: a form left out comes from the
// runtime (or from AddressSanitizer, which then sees our free() of its allocation as
// an alloc-dealloc mismatch), and its allocations would go uncounted.
namespace {
void Count() {
    if (g_armed.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
}
void* Allocate(std::size_t n) noexcept {
    Count();
    return std::malloc(n ? n : 1);
}
void* AllocateAligned(std::size_t n, std::align_val_t al) noexcept {
    Count();
    const std::size_t a = std::max(static_cast<std::size_t>(al), sizeof(void*));
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(a, (std::max<std::size_t>(n, 1) + a - 1) / a * a);
}
} // namespace

void* operator new(std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t al) {
    if (void* p = AllocateAligned(n, al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t al) {
    if (void* p = AllocateAligned(n, al)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
    return AllocateAligned(n, al);
}
void* operator new[](std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
    return AllocateAligned(n, al);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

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
