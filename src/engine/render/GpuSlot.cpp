/*
 * Collects GL names for later deletion, accepting only those of the running renderer's generation;
 * a new context may reuse an old number for a different object.
 */
#include "engine/render/GpuSlot.h"

#include "engine/render/GpuGarbageQueue.h"

namespace bl {
namespace {
GpuGarbageQueue& Q() {
    static GpuGarbageQueue q;
    return q;
}
} // namespace

GpuGarbageQueue& GpuGarbageQueue::Instance() { return Q(); }

namespace GpuGarbage {

void Queue(Kind kind, uint32_t id, uint32_t generation) {
    if (id == 0 || generation == 0 || generation != Q().generation) return; // context already gone
    Q().items.push_back({kind, id});
}

void Release(GpuSlot& slot, Kind k0, Kind k1, Kind k2, Kind k3) {
    const Kind kinds[4] = {k0, k1, k2, k3};
    for (int i = 0; i < 4; ++i) Queue(kinds[i], slot.Ids[i], slot.Generation);
    // Clearing the slot makes a repeated release queue nothing.
    slot = GpuSlot{};
}

uint32_t CurrentGeneration() { return Q().generation; }

} // namespace GpuGarbage
} // namespace bl
