/*
 * Polls whether a rewarded video is ready for Placement and switches the button between live and
 * dead. Update calls UpdateVideoButton, which picks Enable or Disable; both drop a repeated state
 * unless forced, and Apply does the switching. OnPointerClick acts only in the dead state.
 */
#include "game/screens/VideoButton.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/i18n/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/Ads.h"
#include "game/screens/ToastMessage.h"

void VideoButton::Update() {
    const float now = float(bl::Time::TimeSinceStart());
    if (now - m_lastCheckVideoTime <= CheckInterval) return;
    UpdateVideoButton(false);
    m_lastCheckVideoTime = now;
}

void VideoButton::UpdateVideoButton(bool force) {
    Ads* ads = Ads::Instance();
    if (ads && ads->IsRewardedVideoReady(Placement))
        Enable(force);
    else
        Disable(force);
}

void VideoButton::Enable(bool force) {
    if (m_enable && !force) return;
    Apply(true);
}

void VideoButton::Disable(bool force) {
    // m_enable starts out false, so an unforced first call would return here and never apply the
    // dead look; Start forces it.
    if (!m_enable && !force) return;
    Apply(false);
}

void VideoButton::Apply(bool enable) {
    m_enable = enable;
    if (Shine) Shine->SetActive(enable);
    if (Loading) Loading->SetActive(!enable);
    if (!Button) return;
    Button->Interactable = enable;
    if (auto* animator = Button->gameObject()->GetComponent<bl::Animator>()) animator->SetEnabled(enable);
}

void VideoButton::OnPointerClick(const bl::PointerEventData&) {
    // The button itself ignores a tap while it is dead; a live one is the screen's.
    if (m_enable) return;
    if (!NotReadyText.empty())
        ToastMessage::Instance().showToastOnUiThread(bl::Localization::Text(NotReadyText));
    // Runs even when the text is empty and no toast was shown.
    bl::InvokeAll(OnClickNotReady);
}

void VideoButton::SetNum(int num) {
    if (NumText) NumText->SetText("+" + bl::Localization::Number(num));
}
