/*
 * Shows one level number with the badge that fits the player's progress, and answers taps. Reset
 * can be called again for another level, as it rewrites the label and the badges each time.
 * OnClick passes the tap to the enclosing MainScreen whether or not the level is locked; a locked
 * tile also starts the Shake task.
 */
#include "game/screens/LevelItem.h"

#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/Game.h"
#include "game/core/User.h"
#include "game/driving/AudioManager.h"
#include "game/driving/Vibrator.h"
#include "game/screens/MainScreen.h"

void LevelItem::Reset(int lv) {
    m_level = lv;
    const int reached = GGame::Game::User().LevelNum();
    if (LevelText) {
        LevelText->SetText(std::to_string(lv));
        LevelText->Colour = lv > reached ? LevelTextColorLock : LevelTextColorUnlock;
    }
    // A reused tile may still show its last badge, so all are cleared first. With level 7 reached,
    // 6 gets UnlockStatus, 7 NewStatus and 8 LockStatus.
    for (bl::GameObject* badge : {UnlockStatus.Get(), NewStatus.Get(), LockStatus.Get()})
        if (badge) badge->SetActive(false);
    bl::GameObject* shown = lv < reached    ? UnlockStatus.Get()
                            : lv == reached ? NewStatus.Get()
                                            : LockStatus.Get();
    if (shown) shown->SetActive(true);
}

bool LevelItem::IsLocked() const {
    return m_level > GGame::Game::User().LevelNum();
}

void LevelItem::OnClick() {
    if (IsLocked()) {
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonSound();
        Vibrator::VibratorLight();
        if (m_shaking) EndShake(); // a second tap starts the swing again from rest
        m_shake = StartTask(Shake());
    }
    if (MainScreen* hall = gameObject()->GetComponentInParent<MainScreen>()) hall->OnClickLevel(m_level);
}

bl::Task LevelItem::Shake() {
    auto* rt = dynamic_cast<bl::RectTransform*>(transform());
    if (!rt) co_return;
    // Read before the first swing; OnClick ends a running shake first, or a displaced position
    // would be kept as the rest.
    m_restPosition = rt->AnchoredPosition();
    m_shaking = true;
    // A few quick swings that die away, on real time (the hall may sit at any time scale).
    for (float t = 0; t < ShakeSeconds; t += bl::Time::UnscaledDeltaTime()) {
        // Falls from 1 towards 0: at 0.18 s of 0.36 the swing is at most 5 of 10 units.
        const float fade = 1 - t / ShakeSeconds;
        rt->SetAnchoredPosition(m_restPosition + bl::Vec2(ShakeDistance * fade * std::sin(t * 52.f), 0));
        co_await bl::NextFrame();
    }
    m_shaking = false;
    rt->SetAnchoredPosition(m_restPosition);
}

void LevelItem::EndShake() {
    // Without a shake m_restPosition may be unset or out of date, so the tile must not be moved to
    // it.
    if (!m_shaking) return;
    m_shaking = false;
    StopTask(m_shake);
    if (auto* rt = dynamic_cast<bl::RectTransform*>(transform())) rt->SetAnchoredPosition(m_restPosition);
}

void LevelItem::OnDisable() {
    // A page turned or the hall left mid-swing: the tile goes back where it belongs.
    EndShake();
}
