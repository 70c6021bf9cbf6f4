#pragma once
// GPU-side objects of a CPU resource (mesh, texture). The GL renderer fills them;
// the null renderer never does. Ids carry the renderer's generation, so a slot made
// by a renderer that has since shut down (context gone) is treated as empty.
#include <cstdint>

namespace bl {

struct GpuSlot {
    uint32_t Ids[4] = {0, 0, 0, 0};
    uint32_t Generation = 0;       // renderer generation that made Ids; 0 = none
    uint32_t UploadedVersion = 0;  // resource version the GPU copy matches
};

namespace GpuGarbage {
// Called by resource destructors: hands the GL names to the renderer that made
// them, which deletes them at its next frame start (on the GL thread).
enum class Kind : uint8_t { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer };
void Queue(Kind kind, uint32_t id, uint32_t generation);
void Release(GpuSlot& slot, Kind k0, Kind k1 = Kind::Buffer, Kind k2 = Kind::Buffer, Kind k3 = Kind::Buffer);
uint32_t CurrentGeneration();
} // namespace GpuGarbage

} // namespace bl
