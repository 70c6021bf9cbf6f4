/*
 * Polls the controller's load progress on each update and touches the bar and the label only when
 * what they show changes.
 */
#include "game/screens/LoadingProgress.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GamePlay.h"

void LoadingProgress::Register(bl::ComponentRegistry& registry) {
    registry.Register<LoadingProgress>("LoadingProgress", [](bl::FieldSet<LoadingProgress>& f) {
        f.Field("Fill", &LoadingProgress::Fill).Field("Percent", &LoadingProgress::Percent);
    });
}

void LoadingProgress::OnEnable() {
    // The screen opens as a load begins: start from where that load stands, not from
    // where the last one ended.
    m_shown = -1;
    Update();
}

void LoadingProgress::Update() {
    const GamePlay* game = GamePlay::Instance();
    Show(game ? game->LoadProgress() : 0.f);
}

void LoadingProgress::Show(float progress) {
    progress = std::clamp(progress, 0.f, 1.f);
    // The -1 set by OnEnable lies outside the clamped range, so the first value of a new load gets
    // past this test.
    if (progress == m_shown) return;
    m_shown = progress;
    if (Fill) Fill->FillAmount = progress;
    // Rounded down, so 0.996 reads 99%. A step from 0.421 to 0.428 moves the bar but leaves the
    // label at 42%.
    const int percent = int(std::floor(progress * 100));
    if (Percent && percent != m_percent) Percent->SetText(std::to_string(percent) + "%");
    m_percent = percent;
}
