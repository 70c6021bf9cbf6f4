#pragma once
// Updates virtual cameras, then brains, once per frame after LateUpdate, so follow
// rigs moved in LateUpdate are seen in the same frame.
#include <vector>

#include "engine/core/Engine.h"

namespace bl {

class VirtualCamera;
class CameraBrain;
class ComponentRegistry;

class CameraSystem final : public EngineSystem {
public:
    int Order() const override { return 100; }
    void Animate(float dt, float unscaledDt) override {
        m_dt = dt;
        m_unscaledDt = unscaledDt;
    }
    void LateFrame() override;

    void Add(VirtualCamera* c);
    void Remove(VirtualCamera* c);
    void Add(CameraBrain* b);
    void Remove(CameraBrain* b);
    // The live camera: highest priority, ties to the most recently enabled.
    VirtualCamera* Live() const;
    const std::vector<VirtualCamera*>& Cameras() const { return m_cameras; }
    std::uint64_t NextStamp() { return ++m_stamp; }

private:
    std::vector<VirtualCamera*> m_cameras;
    std::vector<CameraBrain*> m_brains;
    float m_dt = 0, m_unscaledDt = 0;
    std::uint64_t m_stamp = 0;
};

void RegisterCameraComponents(ComponentRegistry& registry);

} // namespace bl
