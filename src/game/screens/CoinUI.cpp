/*
 * Shows the coin balance as text and sizes its box to fit. Start writes the current value and then
 * subscribes SetNum to the balance's onChanged; a language change writes the same value again.
 * OnDestroy undoes both subscriptions.
 */
#include "game/screens/CoinUI.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/i18n/Localization.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/Game.h"
#include "game/core/User.h"
#include "game/framework/PylonEngineExtension.h"

float CoinUI::NumWidth(int num) {
    // Group separators widen the box like digits do.
    const int length = static_cast<int>(bl::Localization::Number(num).size());
    // "1,234" has 5 characters, so the width is 160 + 20 * 4 = 240; the max keeps an empty text at
    // 160.
    return 160.f + 20.f * static_cast<float>(std::max(0, length - 1));
}

void CoinUI::SetNum(int num) {
    if (!CoinNum) return;
    CoinNum->SetText(bl::Localization::Number(num));
    if (auto* rt = dynamic_cast<bl::RectTransform*>(CoinNum->gameObject()->transform()))
        rt->SetSizeDelta({NumWidth(num), rt->SizeDelta().y});
}

void CoinUI::PlayNumAnim() {
    if (Num) PylonEngineExtension::PlayFromStart(Num.Get());
}

void CoinUI::StopNumAnim() {
    if (!Num) return;
    Num->Stop();
    PylonEngineExtension::MoveToNormalizedTime(Num.Get(), 0);
    Num->SetEnabled(false);
    Num->Stop();
}

void CoinUI::Start() {
    IntAttrValue& coins = GGame::Game::User().Coins;
    SetNum(coins.Value());
    auto token = std::make_shared<int>(0);
    m_subscription = token;
    m_coins = &coins;
    // Once Start returns, the listener holds the token's last strong reference, so m_subscription
    // expires with it.
    m_listener = coins.onChanged.Add([self = bl::Ref<CoinUI>(this), token](int value) {
        if (self) self->SetNum(value);
    });
    m_languageChanged = bl::Localization::OnChanged([this] {
        if (m_coins) SetNum(m_coins->Value());
    });
}

void CoinUI::OnDestroy() {
    if (m_coins && !m_subscription.expired()) m_coins->onChanged.Remove(m_listener);
    m_coins = nullptr;
    m_languageChanged.Disconnect();
}
