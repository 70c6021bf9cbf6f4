/*
 * Connects a ParticleSimulation to its game object: it feeds in the transform, keeps world bounds
 * and hands live particles over as a billboard item. Enabled systems register in one shared list,
 * which LiveSystems exposes so that they can be stepped. Step refreshes the bounds that
 * WorldBounds returns and Collect passes on, so it should run before Collect in a frame.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace bl {
namespace {
const MaterialPtr& DefaultParticleMaterial() {
    // Built on first use and shared by every system without a material of its own.
    static const MaterialPtr m = [] {
        auto mat = Material::CreateUnlit(Colors::White, Texture::SoftDisc(64), BlendMode::AlphaBlend);
        mat->Name = "Default-Particle";
        return mat;
    }();
    return m;
}

std::vector<ParticleSystem*>& Live() {
    static std::vector<ParticleSystem*> live;
    return live;
}
} // namespace

// The span views the list itself, so enabling or disabling a system while walking it can
// invalidate the span.
std::span<ParticleSystem* const> ParticleSystem::LiveSystems() { return Live(); }

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    auto& live = Live();
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void ParticleSystem::OnDisable() {
    std::erase(Live(), this);
    Renderer::OnDisable();
}

ParticleSystem::ParticleSystem() { CastShadows = false; }

// Also removes the pointer here, so the list never keeps a destroyed system even if OnDisable did
// not run.
ParticleSystem::~ParticleSystem() { std::erase(Live(), this); }

void ParticleSystem::Awake() {
    // Settings may have been edited in place since construction, so the pool and burst order are
    // brought up to date before playing.
    m_sim.ApplySettings();
    if (m_sim.Settings().PlayOnAwake) m_sim.Play();
}

void ParticleSystem::Emit(int count) {
    // A zero-length step hands over the current transform, so the particles appear where the
    // object is now. If the system is playing, bursts already due fire as well.
    m_sim.Simulate(0, transform()->LocalToWorldMatrix());
    m_sim.Emit(count);
}

const MaterialPtr& ParticleSystem::Material() {
    // Cloning keeps a tint on this system from reaching others that use the same shared or default
    // material.
    if (!m_instance) m_instance = (m_shared ? m_shared : DefaultParticleMaterial())->Clone();
    return m_instance;
}

void ParticleSystem::Step(float dt) {
    m_sim.Simulate(dt, transform()->LocalToWorldMatrix());
    Bounds b;
    const bool world = m_sim.Settings().WorldSpace;
    const Mat4& m = transform()->LocalToWorldMatrix();
    for (const Particle& p : m_sim.Particles()) {
        // Local-space particles are stored relative to the emitter, so they are moved to world
        // space before they widen the bounds.
        const Vec3 c = world ? p.Position : Vec3(m * Vec4(p.Position, 1));
        b.Encapsulate(Bounds::FromCenterExtents(c, Vec3(p.Size * 0.5f)));
    }
    // An idle system still has a place in the world for visibility callbacks.
    if (b.IsEmpty()) b = Bounds::FromCenterExtents(transform()->Position(), Vec3(0.5f));
    m_bounds = b;
}

Bounds ParticleSystem::WorldBounds() const {
    if (m_bounds.IsEmpty()) return Bounds::FromCenterExtents(transform()->Position(), Vec3(0.5f));
    return m_bounds;
}

void ParticleSystem::Collect(std::vector<DrawItem>&, std::vector<BillboardItem>& billboards) {
    if (m_sim.ParticleCount() == 0) return;
    BillboardItem b;
    b.Particles = m_sim.Particles();
    // Takes the own copy, then the shared material, then the default, without making a clone just
    // to draw.
    b.MaterialRef = (m_instance ? m_instance : (m_shared ? m_shared : DefaultParticleMaterial())).get();
    b.Model = transform()->LocalToWorldMatrix();
    b.WorldSpace = m_sim.Settings().WorldSpace;
    b.WorldBounds = WorldBounds();
    b.Layer = gameObject()->layer;
    billboards.push_back(b);
}

} // namespace bl
