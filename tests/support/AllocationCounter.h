#pragma once
// Counts global operator new calls while a counter is alive. A steady-state frame
// must not touch the heap: per-frame allocations stall on phones and show up as
// hitches. AllocationCounter.cpp replaces the global allocator, so only test
// executables that compile it (those that include this header) pay for the check.
//
//     engine.Run(120);                  // warm up
//     bl::test::AllocationCounter allocs; // counting from here
//     engine.Run(1000);
//     EXPECT_EQ(allocs.Stop(), 0);
namespace bl::test {

class AllocationCounter {
public:
    // Resets the count and starts counting. One counter at a time.
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Stops counting (so the assertion that follows is not counted) and returns
    // the allocations seen since construction.
    long Stop();
    // The same, counting every allocator: malloc, calloc, realloc, the aligned and
    // array forms of new, posix_memalign/aligned_alloc, and so Bullet's default
    // allocator and C libraries too (operator new itself ends in malloc).
    long StopAll();

    // Whether a counter is counting now; for other allocator hooks (Bullet's) that
    // count their own calls over the same frames.
    static bool Armed();
};

} // namespace bl::test
