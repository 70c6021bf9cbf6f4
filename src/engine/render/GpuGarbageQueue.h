#pragma once
// Renderer-side view of the GL names waiting for deletion. Internal to render.
#include <cstdint>
#include <vector>

#include "engine/render/GpuSlot.h"

namespace bl {

struct GpuGarbageQueue {
    struct Item {
        GpuGarbage::Kind kind;
        uint32_t id;
    };
    std::vector<Item> items;
    // 0 while no GL renderer is alive; each GL renderer start takes a new value.
    uint32_t generation = 0;
    uint32_t nextGeneration = 1;
    static GpuGarbageQueue& Instance();
};

} // namespace bl
