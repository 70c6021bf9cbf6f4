// The global allocator is replaced for the whole test executable: a counter inside
// operator new is the only way to see every heap allocation, including those in
// the standard library and third-party code called during a frame.
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<long> g_allocs{0};
} // namespace

// GCC pairs malloc/free with new/delete by name and warns on this (correct)
// replacement of both.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    if (g_armed.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bl::test {

AllocationCounter::AllocationCounter() {
    g_allocs = 0;
    g_armed = true;
}

AllocationCounter::~AllocationCounter() { g_armed = false; }

long AllocationCounter::Stop() {
    g_armed = false;
    return g_allocs.load();
}

bool AllocationCounter::Armed() { return g_armed.load(std::memory_order_relaxed); }

} // namespace bl::test
