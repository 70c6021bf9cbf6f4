/*
 * Each guard tests the screen against its own minimum on every update, and all guards share one
 * count, so listeners hear only when the first starts blocking and when the last stops.
 */
#include "engine/ui/AspectGuard.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UISystem.h"

namespace bl {
namespace {

struct GuardState {
    int blocking = 0; // guards showing their panel
    Signal<bool> changed;
};

GuardState& S() {
    static GuardState s;
    return s;
}

} // namespace

bool AspectGuard::TooNarrow(int widthPx, int heightPx, float minAspect) {
    // An empty size counts as wide enough. With 1.32, 1000 x 800 is too narrow (1000 < 1056).
    if (widthPx <= 0 || heightPx <= 0) return false;
    return float(widthPx) < minAspect * float(heightPx);
}

bool AspectGuard::IsBlocking() {
    return S().blocking > 0;
}

Connection AspectGuard::ConnectChanged(std::function<void(bool blocking)> listener) {
    return S().changed.Connect(std::move(listener));
}

void AspectGuard::Apply() {
    const UISystem* ui = Engine::Current().FindSystem<UISystem>();
    if (!ui) return;
    SetBlocking(TooNarrow(ui->ScreenWidth(), ui->ScreenHeight(), MinAspect));
}

void AspectGuard::OnDisable() {
    SetBlocking(false);
}

void AspectGuard::SetBlocking(bool blocking) {
    if (Panel && Panel->ActiveSelf() != blocking) Panel->SetActive(blocking);
    // Guards apply every frame, so without this return one narrow guard would raise the shared
    // count again and again.
    if (blocking == m_blocking) return;
    m_blocking = blocking;
    const bool was = IsBlocking();
    S().blocking += blocking ? 1 : -1;
    if (blocking)
        Log::Info("AspectGuard: the screen is narrower than the game lays out; asking to turn or widen it");
    if (IsBlocking() != was) S().changed.Emit(IsBlocking());
}

} // namespace bl
