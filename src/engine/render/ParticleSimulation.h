#pragma once
// CPU particles: emission over time and in bursts, lifetime, start speed/size/colour,
// colour over lifetime, gravity. Particles live in a fixed pool (MaxParticles), so
// a running system allocates nothing per frame. Drawn as camera-facing billboards.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace bl {

struct ParticleColorKey {
    float Time = 0; // 0..1 of the particle's life
    Color Value{1};
};

struct ParticleBurst {
    float Time = 0; // seconds into the cycle
    int Count = 10;
};

struct ParticleSettings {
    float Duration = 5.f; // seconds of one cycle
    bool Looping = true;
    bool PlayOnAwake = true;
    Vec2 StartLifetime{1.5f, 1.5f}; // seconds, random in [x, y]
    Vec2 StartSpeed{3.f, 3.f};      // metres per second along the emission direction
    Vec2 StartSize{0.3f, 0.3f};     // metres
    Color StartColor{1};
    // Multiplies StartColor over the life; empty = constant.
    std::vector<ParticleColorKey> ColorOverLifetime;
    float EndSizeScale = 1.f;   // size at death relative to the start size
    float GravityModifier = 0;  // times 9.81 m/s^2 downwards
    float EmissionRate = 10.f;  // particles per second while playing
    int MaxParticles = 200;
    float ConeAngle = 25.f;     // degrees around the emitter's forward (+Z)
    float ShapeRadius = 0.1f;   // metres, start positions within this disc
    bool WorldSpace = true;     // particles stay where emitted when the emitter moves
    std::vector<ParticleBurst> Bursts;
    uint32_t Seed = 1;
};

struct Particle {
    Vec3 Position{0};
    Vec3 Velocity{0};
    float Age = 0;
    float Lifetime = 1;
    float StartSize = 1;
    float Size = 1;
    Color StartColor{1};
    Color Tint{1};
};

class ParticleSimulation {
public:
    explicit ParticleSimulation(ParticleSettings settings = {});

    ParticleSettings& Settings() { return m_settings; }
    const ParticleSettings& Settings() const { return m_settings; }
    // Applies changed MaxParticles (reallocates the pool; not for every frame).
    void ApplySettings();

    void Play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Emits `count` particles now (independent of playing).
    void Emit(int count);
    // Advances by dt seconds; `emitter` places new particles (and all of them when
    // not WorldSpace).
    void Simulate(float dt, const Mat4& emitter = Mat4(1));

    bool IsPlaying() const { return m_playing; }
    bool IsEmitting() const { return m_playing && (m_settings.Looping || m_time < m_settings.Duration); }
    // Playing or still showing particles.
    bool IsAlive() const { return IsEmitting() || m_count > 0; }
    int ParticleCount() const { return m_count; }
    std::span<const Particle> Particles() const { return {m_pool.data(), size_t(m_count)}; }
    float Time() const { return m_time; }
    // Colour multiplier at life fraction t in [0, 1].
    Color ColorAt(float t) const;

private:
    float Rand01();
    float Range(const Vec2& r) { return r.x + (r.y - r.x) * Rand01(); }
    void SpawnOne(const Mat4& emitter);

    ParticleSettings m_settings;
    std::vector<Particle> m_pool;
    int m_count = 0;
    bool m_playing = false;
    float m_time = 0;
    float m_emitAccumulator = 0;
    size_t m_nextBurst = 0;
    uint32_t m_rng;
    Mat4 m_lastEmitter{1};
};

} // namespace bl
