// Bullet allocates and frees small blocks in steady play: broadphase tree nodes when
// a body stops or starts moving, collision algorithms and their child arrays when a
// pair of objects starts or stops overlapping (a traffic car coming into range).
// Its allocator is replaced, for the whole process, by one that keeps freed small
// blocks on per-size free lists and hands them out again, so those frames do not
// touch the heap. Every block is a plain malloc block (sized by malloc_usable_size
// when it comes back), so memory that outlives a later change of Bullet's allocator
// (a test installing its own) is still freed correctly.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

#include <LinearMath/btAlignedAllocator.h>

namespace bl {
namespace {

constexpr std::size_t kGranule = 16;
// Blocks up to 1 KiB are recycled: a compound shape's collision algorithm (a traffic
// car coming back into range) takes about 540 bytes.
constexpr int kClasses = 64;
constexpr int kMaxFreePerClass = 512; // the rest go back to the heap
// Free blocks kept ready before the first step: the first time more objects meet
// than ever before (mid-level), the pair caches and contact arrays grow in small
// blocks and each new compound pair takes a ~540-byte stack; without a reserve each
// would be a heap allocation. About 300 KB in all.
constexpr int kSmallClasses = 4; // 16 to 64 bytes
constexpr int kReservedSmall = 256;
constexpr int kReservedOther = 8;

struct FreeBlock {
    FreeBlock* Next;
};

struct Pool {
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
    FreeBlock* heads[kClasses] = {};
    int counts[kClasses] = {};

    void Lock() {
        while (lock.test_and_set(std::memory_order_acquire)) {
        }
    }
    void Unlock() { lock.clear(std::memory_order_release); }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

void* PoolAlloc(std::size_t size) {
    const std::size_t granules = (size + kGranule - 1) / kGranule;
    if (granules == 0 || granules > std::size_t(kClasses)) return std::malloc(size);
    const int k = int(granules) - 1;
    Pool& pool = ThePool();
    pool.Lock();
    FreeBlock* b = pool.heads[k];
    if (b) {
        pool.heads[k] = b->Next;
        --pool.counts[k];
    }
    pool.Unlock();
    return b ? static_cast<void*>(b) : std::malloc(granules * kGranule);
}

void PoolFree(void* p) {
    if (!p) return;
    // A block of usable size u serves any request up to u rounded down to granules.
    const std::size_t granules = malloc_usable_size(p) / kGranule;
    if (granules == 0 || granules > std::size_t(kClasses)) {
        std::free(p);
        return;
    }
    const int k = int(granules) - 1;
    Pool& pool = ThePool();
    pool.Lock();
    const bool keep = pool.counts[k] < kMaxFreePerClass;
    if (keep) {
        auto* b = static_cast<FreeBlock*>(p);
        b->Next = pool.heads[k];
        pool.heads[k] = b;
        ++pool.counts[k];
    }
    pool.Unlock();
    if (!keep) std::free(p);
}

// Installed before main, so it is in place before any Bullet object exists.
const bool g_installed = [] {
    btAlignedAllocSetCustom(PoolAlloc, PoolFree);
    return true;
}();

// Tops the smallest classes up to their reserve (a no-op once they are full).
void ReserveSmallBlocks() {
    for (int k = 0; k < kClasses; ++k) {
        Pool& pool = ThePool();
        pool.Lock();
        const int missing = (k < kSmallClasses ? kReservedSmall : kReservedOther) - pool.counts[k];
        pool.Unlock();
        for (int i = 0; i < missing; ++i)
            PoolFree(std::malloc(std::size_t(k + 1) * kGranule));
    }
}

} // namespace

// Referenced by the physics world (at each world's creation) so the linker keeps
// this file; also tops up the reserve of small blocks.
bool BulletAllocatorInstalled() {
    ReserveSmallBlocks();
    return g_installed;
}

} // namespace bl
