#pragma once
// A headless engine with one 1920x1080 canvas, for UI tests. Pointer helpers take
// UI screen points (pixels, origin bottom-left) and inject them as the platform
// would (origin top-left).
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/ui/UISystem.h"

namespace bl::test {

class UiScene : public ::testing::Test {
protected:
    static constexpr int W = 1920, H = 1080;

    void SetUp() override {
        Input::Reset();
        engine.System<InputSystem>();
        ui = &engine.System<UISystem>();
        ui->SetScreenSizeOverride(W, H);
        GameObject* go = GameObject::Create("Canvas");
        canvasRect = go->AddComponent<RectTransform>();
        canvas = go->AddComponent<Canvas>();
        ui->LayoutNow();
    }
    void TearDown() override { Input::Reset(); }

    // A child rect of `size` centred at `center` (canvas units from the canvas's
    // lower-left corner), anchored at the lower-left.
    RectTransform* AddRect(const std::string& name, Vec2 center, Vec2 size, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent ? parent : canvasRect);
        auto* rt = go->AddComponent<RectTransform>();
        auto* parentRt = dynamic_cast<RectTransform*>(rt->Parent());
        const bool underCanvas = parentRt && parentRt->gameObject()->GetComponent<Canvas>();
        rt->SetAnchorMin(underCanvas ? Vec2(0) : Vec2(0.5f));
        rt->SetAnchorMax(underCanvas ? Vec2(0) : Vec2(0.5f));
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(center);
        return rt;
    }
    Image* AddImage(const std::string& name, Vec2 center, Vec2 size, Transform* parent = nullptr) {
        return AddRect(name, center, size, parent)->gameObject()->AddComponent<Image>();
    }

    void Down(Vec2 p, int id = 1) {
        const Vec2 px = UiScreenToPointer(p);
        Input::InjectPointerDown(id, px.x, px.y);
    }
    void Move(Vec2 p, int id = 1) {
        const Vec2 px = UiScreenToPointer(p);
        Input::InjectPointerMove(id, px.x, px.y);
    }
    void Up(Vec2 p, int id = 1) {
        const Vec2 px = UiScreenToPointer(p);
        Input::InjectPointerUp(id, px.x, px.y);
    }
    void Frame(float dt = 1.0f / 60.0f) { engine.Step(dt); }
    void Tap(Vec2 p, int id = 1) {
        Down(p, id);
        Frame();
        Up(p, id);
        Frame();
    }

    Engine engine;
    UISystem* ui = nullptr;
    RectTransform* canvasRect = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace bl::test
