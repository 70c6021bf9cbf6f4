#pragma once
// Particle system component: a ParticleSimulation stepped by the render system in
// the animation phase (game time), drawn as camera-facing billboards.
#include "engine/render/Material.h"
#include "engine/render/ParticleSimulation.h"
#include "engine/render/Renderer.h"

namespace bl {

class ParticleSystem : public Renderer {
public:
    ParticleSystem();
    ~ParticleSystem() override;
    std::string_view TypeName() const override { return "ParticleSystem"; }

    void Play() { m_sim.Play(); }
    void Stop(bool clear = false) { m_sim.Stop(clear); }
    void Clear() { m_sim.Clear(); }
    void Emit(int count);
    bool IsPlaying() const { return m_sim.IsPlaying(); }
    bool IsAlive() const { return m_sim.IsAlive(); }
    int ParticleCount() const { return m_sim.ParticleCount(); }

    ParticleSettings& Settings() { return m_sim.Settings(); }
    // Whole-settings access for scene files and copies; applies them at once.
    ParticleSettings CopySettings() const { return m_sim.Settings(); }
    void SetSettings(const ParticleSettings& s) {
        m_sim.Settings() = s;
        m_sim.ApplySettings();
    }
    const ParticleSimulation& Simulation() const { return m_sim; }
    // Call after changing MaxParticles or Bursts.
    void ApplySettings() { m_sim.ApplySettings(); }

    const MaterialPtr& SharedMaterial() const { return m_shared; }
    void SetSharedMaterial(MaterialPtr m) { m_shared = std::move(m); m_instance.reset(); }
    // This system's own material (a copy on first use); tint it with SetColor.
    const MaterialPtr& Material();

    Bounds WorldBounds() const override;
    // Advances the simulation; the render system calls it once per frame.
    void Step(float dt);

    // Every live (enabled, active) particle system, in enabling order: the render
    // system steps these without looking through all renderers for them.
    static std::span<ParticleSystem* const> LiveSystems();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Collect(std::vector<DrawItem>& items, std::vector<BillboardItem>& billboards) override;
    ParticleSimulation m_sim;
    MaterialPtr m_shared;
    MaterialPtr m_instance;
    Bounds m_bounds;
};

} // namespace bl
