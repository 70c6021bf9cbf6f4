#pragma once
// The coin flight that pays coins: a burst of coin images springs up (the
// "CoinFly" animator state), then the coins fly one after another into a wallet's
// coin icon, and each landing coin credits its share of the amount, so the wallet
// counts up while they arrive. One flight per object; its screen goes afterwards.
// A payout booked beforehand (User::ClaimCoins) leaves the profile's coins in
// flight as they land (User::LandCoins), so a kill mid-flight loses none of them.
#include <deque>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/ui/UiAction.h"

namespace bl {
class Animator;
class Transform;
} // namespace bl

class CoinFly : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "CoinFly"; }

    static constexpr float CoinFlyTime = 0.3f;   // seconds per coin move
    static constexpr float CoinInterval = 0.05f; // seconds between two coins' starts
    static constexpr float FadeTime = 0.1f;      // the fade ends as the coin lands
    static constexpr float EndDelay = 0.1f;      // after the last landing

    bool CreateCoinUi = false;
    // The burst; the children of its object, in child order, are the coins.
    bl::Ref<bl::Animator> FlyCoinsAnim;
    // The object carrying the CoinUI the coins fly to.
    bl::Ref<bl::GameObject> CoinUi;
    // Raised once per flight, after the last coin has landed.
    std::vector<bl::UiAction> onCoinFlyEnd;

    void Reset();
    void FlyCoin(int coinNum);
    void OnCoinFlyAnimEnd();
    void OnOneCoinFlyEnd();
    void OnCoinFlyEnd();
    void Dismiss();

    // The same end event, for code.
    [[nodiscard]] bl::Connection ConnectCoinFlyEnd(std::function<void()> fn) {
        return m_end.Connect(std::move(fn));
    }

    // The share each of `coinCount` coins credits, in landing order: at most
    // max(1, num / coinCount) each, the last one the rest, so they add up to num;
    // empty when num <= 0 (the coins fly, nothing is credited).
    static std::vector<int> SplitShares(int num, int coinCount);

    int Amount() const { return m_num; }
    // Coins of the current flight not credited yet (what a quit would credit).
    int Uncredited() const { return m_uncredited; }
    int CoinsInAir() const { return static_cast<int>(m_coins.size()); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<bl::GameObject*> Coins() const;
    void Credit(int amount);

    int m_num = 0;
    std::deque<bl::Transform*> m_coins;
    std::deque<int> m_coinGets;
    // Coins of this flight not yet credited. Coins are only credited as they land;
    // a flight cut short (the screen or the game closed mid-flight) credits the
    // rest on destruction, once, so the player never loses them.
    int m_uncredited = 0;
    bl::Signal<> m_end;
    bl::Connection m_animEvents;
};
