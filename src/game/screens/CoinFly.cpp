/*
 * Splits a payout over a row of coin images, flies them to the wallet and credits each share on
 * landing. FlyCoin records the amount and starts the burst; the animation's end event then calls
 * OnCoinFlyAnimEnd, which queues the shares and starts one tween per coin. Each landing takes the
 * front of both queues, and the last one schedules the end event. m_uncredited follows what is
 * still owed, so OnDestroy can pay the remainder.
 */
#include "game/screens/CoinFly.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneFormat.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/core/Game.h"
#include "game/core/User.h"
#include "game/driving/AudioManager.h"
#include "game/screens/CoinUI.h"
#include "game/screens/UIManager.h"

std::vector<int> CoinFly::SplitShares(int num, int coinCount) {
    std::vector<int> shares;
    if (coinCount <= 0 || num <= 0) return shares;
    const int share = std::max(1, num / coinCount);
    int remaining = num;
    for (int i = 0; i < coinCount && remaining > 0; ++i) {
        // Holding back one share leaves something for the last coin, which takes the rest: 10 over
        // 3 coins gives 3, 3, 4. When there are more coins than units some shares are 0: 3 over 5
        // gives 1, 1, 0, 0, 1.
        const int get = i == coinCount - 1 ? remaining : std::min(share, remaining - share);
        shares.push_back(get);
        remaining -= get;
    }
    return shares;
}

void CoinFly::Awake() {
    if (CreateCoinUi) {
        UIManager* ui = UIManager::Instance();
        if (ui && ui->CoinUi && ui->Popup) {
            bl::GameObject* wallet = bl::SceneFormat::Instantiate(*ui->CoinUi, ui->Popup.Get());
            if (wallet) {
                CoinUi = wallet;
                wallet->transform()->SetAsFirstSibling();
                wallet->SetActive(true);
                wallet->transform()->SetAsLastSibling();
            }
        } else {
            bl::Log::Warn("CoinFly: no wallet template to create");
        }
    }
    if (FlyCoinsAnim)
        m_animEvents =
            FlyCoinsAnim->ConnectEvent([self = bl::Ref<CoinFly>(this)](const bl::AnimationEventInfo& e) {
                if (self && e.functionName == "OnCoinFlyAnimEnd") self->OnCoinFlyAnimEnd();
            });
    Reset();
}

std::vector<bl::GameObject*> CoinFly::Coins() const {
    std::vector<bl::GameObject*> coins;
    if (!FlyCoinsAnim) return coins;
    for (bl::Transform* t : FlyCoinsAnim->gameObject()->transform()->Children())
        coins.push_back(t->gameObject());
    return coins;
}

// Returns the burst to its hidden start. m_uncredited is left alone, so clearing the share queue
// does not forget an amount still owed.
void CoinFly::Reset() {
    if (FlyCoinsAnim) FlyCoinsAnim->Play("CoinFly", 0, 0);
    for (bl::GameObject* coin : Coins())
        coin->SetActive(false);
    if (FlyCoinsAnim) FlyCoinsAnim->SetEnabled(false);
    m_coins.clear();
    m_coinGets.clear();
}

void CoinFly::FlyCoin(int coinNum) {
    m_coins.clear();
    m_num = coinNum;
    m_uncredited = std::max(0, coinNum);
    for (bl::GameObject* coin : Coins()) {
        coin->SetActive(true);
        // A flight fades its coins to alpha 0, so they are made opaque again.
        if (auto* image = coin->GetComponent<bl::Image>()) image->Colour.a = 1;
    }
    if (FlyCoinsAnim) {
        FlyCoinsAnim->SetEnabled(true);
        FlyCoinsAnim->Play("CoinFly", 0, 0);
    }
}

void CoinFly::OnCoinFlyAnimEnd() {
    const std::vector<bl::GameObject*> coins = Coins();
    const int n = static_cast<int>(coins.size());
    // Nothing can land here, so the amount stays in m_uncredited until OnDestroy credits it.
    if (n == 0) {
        bl::Log::Warn("CoinFly: the burst has no coins");
        return;
    }
    const std::vector<int> shares = SplitShares(m_num, n);
    m_coins.clear();
    m_coinGets.assign(shares.begin(), shares.end());

    bl::Vec3 landing = transform()->Position();
    CoinUI* wallet = CoinUi ? CoinUi->GetComponent<CoinUI>() : nullptr;
    bl::GameObject* icon =
        wallet && wallet->Icon ? wallet->Icon->gameObject() : (CoinUi ? CoinUi.Get() : nullptr);
    if (icon) {
        landing = icon->transform()->Position();
        // A rectangle's position is its pivot, which need not be its middle, so the coins aim at
        // the centre of its bounds.
        if (auto* rt = dynamic_cast<bl::RectTransform*>(icon->transform())) {
            const bl::Vec2 c = rt->WorldBounds().Center();
            landing = {c.x, c.y, landing.z};
        }
    }

    for (int i = 0; i < n; ++i) {
        bl::Transform* coin = coins[static_cast<size_t>(i)]->transform();
        m_coins.push_back(coin);
        // Coin 2 starts at 0.1 s and lands at 0.4 s; its fade runs from 0.3 s to 0.4 s. Equal
        // flight times keep landings in child order, matching the share queue.
        const float delay = static_cast<float>(i) * CoinInterval;
        bl::Tweens::Move(coin, landing, CoinFlyTime)
            .SetDelay(delay)
            .OnComplete([self = bl::Ref<CoinFly>(this)] {
                if (self) self->OnOneCoinFlyEnd();
            });
        if (auto* image = coin->gameObject()->GetComponent<bl::Image>())
            bl::UiTweens::Fade(image, 0, FadeTime)
                .SetDelay(delay + CoinFlyTime - FadeTime)
                .SetEase(bl::Ease::Linear);
    }
    if (FlyCoinsAnim) FlyCoinsAnim->SetEnabled(false);
}

void CoinFly::Credit(int amount) {
    // Lowered with each credit, so OnDestroy pays only what has not landed.
    m_uncredited = std::max(0, m_uncredited - amount);
    GGame::Game::User().LandCoins(amount);
}

void CoinFly::OnOneCoinFlyEnd() {
    // The queue is empty when the amount was zero or negative; such coins land without credit or
    // sound but still count towards the end.
    if (!m_coinGets.empty()) {
        const int get = m_coinGets.front();
        m_coinGets.pop_front();
        Credit(get);
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("CashCounter", 1);
    }
    if (!m_coins.empty()) m_coins.pop_front();
    if (m_coins.empty())
        Invoke(
            "OnCoinFlyEnd", [this] { OnCoinFlyEnd(); }, EndDelay);
}

void CoinFly::OnCoinFlyEnd() {
    m_end.Emit();
    bl::InvokeAll(onCoinFlyEnd);
}

void CoinFly::Dismiss() {
    // Destroys the wallet object whether Awake created it or it was assigned.
    if (CoinUi) bl::GameObject::Destroy(CoinUi.Get());
}

void CoinFly::OnDestroy() {
    if (m_uncredited > 0) {
        bl::Log::Infof("CoinFly: crediting {} coins of a flight cut short", m_uncredited);
        Credit(m_uncredited);
    }
    m_coinGets.clear();
}
