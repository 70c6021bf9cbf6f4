// The camera shake: decay, the flash, and restarts while a shake runs.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/driving/CameraShake.h"

using namespace bl;

namespace {

class CameraShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        camera = GameObject::Create("Camera");
        camera->SetActive(false);
        camera->transform()->SetLocalEulerAngles({12, 0, 0});
        shake = camera->AddComponent<CameraShake>();
        shake->shakeAmount = 4;
        shake->shakeDuration = 1;
        auto* flashObject = GameObject::Create("Flash", camera->transform());
        flash = flashObject->AddComponent<SpriteRenderer>();
        flashObject->SetActive(false);
        shake->Flash = flash;
        camera->SetActive(true);
        engine.Run(1); // Start: the defaults are remembered
    }
    float Duration() const { return shake->shakeDuration; }

    Engine engine;
    GameObject* camera = nullptr;
    CameraShake* shake = nullptr;
    SpriteRenderer* flash = nullptr;
};

TEST_F(CameraShakeTest, ShakeDecaysFlashesAndKeepsThePitch) {
    const float dt = 1.0f / 60.0f;
    shake->ShakeIt();
    EXPECT_TRUE(shake->IsRunning());
    EXPECT_TRUE(flash->gameObject()->ActiveSelf());
    EXPECT_EQ(flash->Color(), Colors::White);
    // The first step ran at once: the duration lost 5.5 x frame time of itself.
    EXPECT_NEAR(Duration(), 1 - dt * 5.5f, 1e-5f);
    EXPECT_NEAR(shake->shakeAmount, 4, 1e-5f) << "amplitude follows the duration left";
    engine.Run(1);
    EXPECT_NEAR(shake->shakeAmount, 4 * (1 - dt * 5.5f), 1e-4f);

    const Vec3 e = camera->transform()->LocalEulerAngles();
    EXPECT_NEAR(e.x, 12, 1e-3f) << "the start pitch stays";
    EXPECT_NEAR(std::fmod(e.z + 180, 360) - 180, 0, 1e-3f) << "no roll";

    engine.Run(17); // 0.3 s: half-way through the flash fade
    EXPECT_LT(flash->Color().a, 1);
    EXPECT_GT(flash->Color().a, 0.5f);
    EXPECT_EQ(Vec3(flash->Color()), Vec3(1, 1, 1));

    int frames = 0;
    while (shake->IsRunning() && frames < 600)
        engine.Run(1), ++frames;
    // (1 - 5.5/60)^n < 0.01 after about 48 frames in all.
    EXPECT_NEAR(frames + 19, 48, 2);
    EXPECT_LE(Duration(), 0.01f);
    EXPECT_FALSE(flash->gameObject()->ActiveSelf());
}

TEST_F(CameraShakeTest, ShakeItDuringAShakeRestartsFromTheDefaults) {
    shake->ShakeIt();
    engine.Run(10);
    const std::size_t tasks = engine.Tasks().RunningCount();
    shake->ShakeIt();
    EXPECT_EQ(engine.Tasks().RunningCount(), tasks) << "no second task";
    EXPECT_FLOAT_EQ(Duration(), 1);
    EXPECT_FLOAT_EQ(shake->shakeAmount, 4);
    // One task decays it once per frame.
    engine.Run(1);
    EXPECT_NEAR(Duration(), 1 - 5.5f / 60, 1e-5f);

    // Adding to a running shake lengthens and strengthens it.
    shake->ShakeCamera(2, 0.5f);
    EXPECT_NEAR(Duration(), 1.5f - 5.5f / 60, 1e-5f);
}

TEST_F(CameraShakeTest, AShakeCutShortByDeactivationDoesNotBlockTheNext) {
    shake->ShakeIt();
    engine.Run(5);
    camera->SetActive(false);
    camera->SetActive(true);
    EXPECT_FALSE(shake->IsRunning());
    shake->ShakeIt();
    EXPECT_TRUE(shake->IsRunning());
    engine.Run(1);
    EXPECT_LT(Duration(), 1);
}

} // namespace
