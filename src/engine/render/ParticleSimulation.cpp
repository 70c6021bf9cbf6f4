/*
 * Runs a particle effect on the CPU in a preallocated pool whose first m_count entries are the
 * live particles. Simulate first ages, moves and removes particles, then advances the cycle clock
 * and spawns new ones from bursts and the steady rate. All spawning goes through SpawnOne, which
 * draws its random values from one seeded generator. Simulate also stores the emitter matrix,
 * which a later Emit uses.
 */
#include "engine/render/ParticleSimulation.h"

#include <algorithm>
#include <cmath>

namespace bl {

ParticleSimulation::ParticleSimulation(ParticleSettings settings) : m_settings(std::move(settings)) {
    // A state of 0 would make xorshift return 0 for ever, so seed 0 is replaced by 1.
    m_rng = m_settings.Seed ? m_settings.Seed : 1u;
    ApplySettings();
}

void ParticleSimulation::ApplySettings() {
    // Resizing keeps the particles at the front, and m_count is then cut to the new size. A
    // negative maximum gives an empty pool.
    m_pool.resize(size_t(std::max(0, m_settings.MaxParticles)));
    m_count = std::min(m_count, int(m_pool.size()));
    // Simulate walks the bursts with a single index and stops at the first one not yet due, so
    // they must be in time order.
    std::sort(m_settings.Bursts.begin(), m_settings.Bursts.end(),
              [](const ParticleBurst& a, const ParticleBurst& b) { return a.Time < b.Time; });
}

float ParticleSimulation::Rand01() {
    // xorshift32: deterministic per seed, so headless runs repeat exactly.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1.
    return float(m_rng >> 8) / float(1u << 24);
}

void ParticleSimulation::Play() {
    // Calling Play while playing does not restart the cycle; call Stop first for that.
    if (m_playing) return;
    m_playing = true;
    m_time = 0;
    m_emitAccumulator = 0;
    m_nextBurst = 0;
}

void ParticleSimulation::Stop(bool clear) {
    m_playing = false;
    if (clear) Clear();
}

void ParticleSimulation::Clear() { m_count = 0; }

void ParticleSimulation::Emit(int count) {
    for (int i = 0; i < count; ++i) SpawnOne(m_lastEmitter);
}

void ParticleSimulation::SpawnOne(const Mat4& emitter) {
    // A full pool drops the new particle and draws no random numbers.
    if (m_count >= int(m_pool.size())) return;
    Particle& p = m_pool[size_t(m_count++)];
    const float kDeg = 3.14159265f / 180.f;
    // Each spawn takes seven random values in a fixed order. Reordering these lines changes what a
    // given seed produces.
    const float ang = m_settings.ConeAngle * kDeg * Rand01();
    const float rot = 2 * 3.14159265f * Rand01();
    const Vec3 dirLocal(std::sin(ang) * std::cos(rot), std::sin(ang) * std::sin(rot), std::cos(ang));
    // The square root spreads points evenly over the disc: a quarter of them fall within half the
    // radius, which matches its share of the area.
    const float rr = m_settings.ShapeRadius * std::sqrt(Rand01());
    const float ra = 2 * 3.14159265f * Rand01();
    const Vec3 posLocal(rr * std::cos(ra), rr * std::sin(ra), 0);
    const Vec3 speed = dirLocal * Range(m_settings.StartSpeed);
    if (m_settings.WorldSpace) {
        p.Position = Vec3(emitter * Vec4(posLocal, 1));
        // The 3x3 part leaves out translation, but the emitter's rotation and scale still affect
        // the velocity.
        p.Velocity = glm::mat3(emitter) * speed;
    } else {
        p.Position = posLocal;
        p.Velocity = speed;
    }
    p.Age = 0;
    // The lower limit keeps Age / Lifetime in Simulate from dividing by zero.
    p.Lifetime = std::max(1e-3f, Range(m_settings.StartLifetime));
    p.StartSize = Range(m_settings.StartSize);
    p.Size = p.StartSize;
    p.StartColor = m_settings.StartColor;
    p.Tint = p.StartColor * ColorAt(0);
}

// Keys must be in ascending time order, as they are not sorted here. With keys at 0.2 and 0.6, t =
// 0.3 blends a quarter of the way to the second; outside the keys the nearest end value holds.
Color ParticleSimulation::ColorAt(float t) const {
    const auto& keys = m_settings.ColorOverLifetime;
    if (keys.empty()) return Color(1);
    if (t <= keys.front().Time) return keys.front().Value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].Time) {
            const float span = keys[i].Time - keys[i - 1].Time;
            const float f = span > 0 ? (t - keys[i - 1].Time) / span : 1.f;
            return glm::mix(keys[i - 1].Value, keys[i].Value, f);
        }
    }
    return keys.back().Value;
}

void ParticleSimulation::Simulate(float dt, const Mat4& emitter) {
    m_lastEmitter = emitter;
    if (dt < 0) dt = 0;
    // Age and move; dead particles are swapped out (order does not matter for
    // additive/soft particles and keeps this O(n) without allocation).
    const Vec3 gravity(0, -9.81f * m_settings.GravityModifier, 0);
    for (int i = 0; i < m_count;) {
        Particle& p = m_pool[size_t(i)];
        p.Age += dt;
        if (p.Age >= p.Lifetime) {
            // The index stays put, because the particle moved into this slot has not been updated
            // yet.
            p = m_pool[size_t(--m_count)];
            continue;
        }
        p.Velocity += gravity * dt;
        p.Position += p.Velocity * dt;
        const float t = p.Age / p.Lifetime;
        p.Size = p.StartSize * (1.f + (m_settings.EndSizeScale - 1.f) * t);
        p.Tint = p.StartColor * ColorAt(t);
        ++i;
    }
    if (!m_playing) return;
    const float prev = m_time;
    m_time += dt;
    const float duration = std::max(1e-3f, m_settings.Duration);
    // Bursts fire once per cycle when the cycle time passes them; a loop restarts
    // the list.
    auto fireBursts = [&](float upTo) {
        while (m_nextBurst < m_settings.Bursts.size() && m_settings.Bursts[m_nextBurst].Time <= upTo) {
            for (int k = 0; k < m_settings.Bursts[m_nextBurst].Count; ++k) SpawnOne(emitter);
            ++m_nextBurst;
        }
    };
    float to = m_time;
    while (true) {
        // With a duration of 5 and a clock at 5.2, this fires everything up to 5, wraps to 0.2,
        // then fires the bursts due by 0.2. A long step can wrap several times.
        fireBursts(std::min(to, duration));
        if (to < duration || !m_settings.Looping) break;
        to -= duration;
        m_time -= duration;
        m_nextBurst = 0;
    }
    // A single cycle emits only for the part of the step inside it: from 4.9 with dt 0.3 and
    // duration 5, that is 0.1 s.
    const float emitTime = m_settings.Looping ? dt : std::max(0.f, std::min(prev + dt, duration) - prev);
    m_emitAccumulator += m_settings.EmissionRate * emitTime;
    // The fraction carries over between steps. At 10 per second and dt 0.016, each step adds 0.16,
    // so the seventh spawns one particle and leaves 0.12.
    while (m_emitAccumulator >= 1.f) {
        SpawnOne(emitter);
        m_emitAccumulator -= 1.f;
    }
    // A one-shot system counts as playing until its last particle dies.
    if (!m_settings.Looping && prev + dt >= duration && m_count == 0) m_playing = false;
}

} // namespace bl
