/*
 * Steps the particle simulation by hand, without a scene or renderer, and checks counts, motion
 * and looks at known times. Settings are fixed when a simulation is made, Play starts the timed
 * emission, and Simulate moves time on. Emit adds particles directly, without Play. Most tests
 * start from settings with no randomness in lifetime or speed, so the numbers can be worked out
 * beforehand.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSimulation.h"

using namespace bl;

namespace {
// No steady emission, no speed, no spread and a lifetime of exactly one second, so a test sees
// only what it switches on itself.
ParticleSettings Quiet() {
    ParticleSettings s;
    s.EmissionRate = 0;
    s.StartLifetime = {1, 1};
    s.StartSpeed = {0, 0};
    s.ShapeRadius = 0;
    s.MaxParticles = 50;
    return s;
}
} // namespace

TEST(ParticleSimulation, BurstsLifetimeAndPoolLimit) {
    ParticleSettings s = Quiet();
    s.Duration = 2;
    s.Looping = false;
    // Listed with the later burst first: each must fire at its own time, not in list order.
    s.Bursts = {{0.5f, 5}, {0.f, 3}};
    ParticleSimulation p(s);
    p.Play();
    p.Simulate(0.1f);
    EXPECT_EQ(p.ParticleCount(), 3);
    // t = 0.6, past the 0.5 s burst: 3 + 5 = 8.
    p.Simulate(0.5f);
    EXPECT_EQ(p.ParticleCount(), 8);
    p.Simulate(0.5f); // t = 1.1: the first burst (born at 0.1) has died
    EXPECT_EQ(p.ParticleCount(), 5);
    // t = 2.1, beyond the duration of 2, and the second burst has died too.
    p.Simulate(1.0f);
    EXPECT_EQ(p.ParticleCount(), 0);
    EXPECT_FALSE(p.IsEmitting());
    p.Emit(500);
    EXPECT_EQ(p.ParticleCount(), 50) << "never beyond MaxParticles";
    p.Clear();
    EXPECT_EQ(p.ParticleCount(), 0);
}

TEST(ParticleSimulation, RateLoopingAndStop) {
    ParticleSettings s = Quiet();
    s.EmissionRate = 10;
    s.Duration = 1;
    s.Bursts = {{0.f, 2}};
    ParticleSimulation p(s);
    p.Play();
    for (int i = 0; i < 10; ++i) p.Simulate(0.05f); // 0.5 s
    // The burst of 2 plus 10 per second for half a second.
    EXPECT_EQ(p.ParticleCount(), 2 + 5);
    for (int i = 0; i < 12; ++i) p.Simulate(0.05f); // past the loop point: burst again
    EXPECT_TRUE(p.IsEmitting());
    const int beforeStop = p.ParticleCount();
    EXPECT_GE(beforeStop, 10);
    p.Stop();
    p.Simulate(0.05f);
    EXPECT_LE(p.ParticleCount(), beforeStop) << "stopped: no new particles";
    EXPECT_GT(p.ParticleCount(), 0) << "live ones finish their lives";
    p.Stop(true);
    EXPECT_EQ(p.ParticleCount(), 0);
}

TEST(ParticleSimulation, GravitySpeedColourAndSizeOverLife) {
    ParticleSettings s = Quiet();
    s.StartSpeed = {2, 2};
    s.ConeAngle = 0;
    s.GravityModifier = 1;
    s.StartColor = Color(1, 1, 1, 1);
    s.ColorOverLifetime = {{0, Color(1, 0, 0, 1)}, {1, Color(0, 0, 1, 0)}};
    s.EndSizeScale = 0;
    s.StartSize = {2, 2};
    ParticleSimulation p(s);
    // Emitter at (5,0,0) facing +Z.
    const Mat4 emitter = glm::translate(Mat4(1), Vec3(5, 0, 0));
    // Emit takes no matrix, so a step of zero length hands over the emitter's place first.
    p.Simulate(0, emitter);
    p.Emit(1);
    // Half of the one second lifetime: z is 2 * 0.5 = 1, the colour is halfway from red to blue,
    // and the size has gone from 2 to 1.
    for (int i = 0; i < 10; ++i) p.Simulate(0.05f, emitter);
    ASSERT_EQ(p.ParticleCount(), 1);
    const Particle& q = p.Particles()[0];
    EXPECT_NEAR(q.Position.x, 5.f, 1e-4f);
    EXPECT_NEAR(q.Position.z, 1.f, 1e-3f);
    EXPECT_LT(q.Position.y, -0.5f) << "falls under gravity";
    EXPECT_NEAR(q.Tint.r, 0.5f, 1e-3f);
    EXPECT_NEAR(q.Tint.b, 0.5f, 1e-3f);
    EXPECT_NEAR(q.Tint.a, 0.5f, 1e-3f);
    EXPECT_NEAR(q.Size, 1.f, 1e-3f);
}

TEST(ParticleSimulation, SameSeedSameParticles) {
    ParticleSettings s;
    s.Seed = 42;
    ParticleSimulation a(s), b(s);
    a.Play();
    b.Play();
    for (int i = 0; i < 30; ++i) {
        a.Simulate(1 / 60.f);
        b.Simulate(1 / 60.f);
    }
    ASSERT_EQ(a.ParticleCount(), b.ParticleCount());
    ASSERT_GT(a.ParticleCount(), 0);
    EXPECT_EQ(a.Particles()[0].Position, b.Particles()[0].Position);
}
