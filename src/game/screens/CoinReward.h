#pragma once
// The coin reward screen, content of the scene "CoinReward": the base amount of a
// won level for free, or three times as much for a rewarded video, paid by a coin
// flight into the screen's own wallet; the end of the flight starts the next level.
// The player's choice is the claim: the amount is booked at once as coins in flight
// (User::ClaimCoins) and lands coin by coin, so a game stopped before the last coin
// has landed still pays all of it.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/core/Task.h"

namespace bl {
class Animator;
class Text;
} // namespace bl
class CoinFly;
class CoinUI;
class VideoButton;

class CoinReward : public bl::Behaviour {
public:
    static CoinReward* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "CoinReward"; }

    static constexpr float NoThankDelay = 2.0f; // seconds until the free button shows at the latest
    static constexpr float FlyDelay = 0.45f;    // seconds from "Get" to the coin flight
    static constexpr int VideoFactor = 3;

    bl::Ref<bl::Text> LevelText;
    bl::Ref<bl::Text> CoinText;
    bl::Ref<bl::GameObject> BtnNoThank;
    bl::Ref<bl::Animator> ScreenAnim; // its clip event "OnOpenAnimFinish" runs OnOpenAnimFinish
    bl::Ref<bl::Animator> Anim;
    bl::Ref<bl::GameObject> TouchMask;
    bl::Ref<::CoinUI> CoinUI;
    bl::Ref<::CoinFly> CoinFly; // its end event runs CoinFlyEnd (bound at Start)
    bl::Ref<::VideoButton> VideoButton;

    // 3 x coins collected in the level + 300 (saturating).
    static int BaseAmount(int coinCollected);
    int Coin() const { return m_coin; }
    bool IsPaying() const { return m_paying; }

    void ShowNoThank();
    void OnOpenAnimFinish();
    void OnClickGet();
    void OnClickNoThank();
    void CoinFlyEnd();
    void NextLevel();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bl::Task FlyCoinsCo(int coin);
    void Pay(int coin);

    int m_coin = 0;
    bool m_paying = false;
    bool m_videoRequested = false; // the video button's request has not answered yet
    bool m_closed = false;
    // Chosen but not handed to the flight yet (the 0.45 s before it starts); a
    // screen closed in that time still pays it.
    int m_unflown = 0;
    bl::Connection m_flyEnd;
    bl::Connection m_openAnim;
    static inline bl::Ref<CoinReward> s_instance;
};
