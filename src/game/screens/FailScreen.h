#pragma once
// The failure screen: a five-second countdown during which the player may watch a
// rewarded video to revive; otherwise (or on "No thanks") the level restarts,
// after an interstitial when the pacing allows one.
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/core/UISingletonScreen.h"

namespace bl {
class Animator;
class Image;
class Text;
class Texture;
} // namespace bl
class VideoButton;

class FailScreen : public UISingletonScreen<FailScreen> {
public:
    std::string_view TypeName() const override { return "FailScreen"; }

    static constexpr int CountdownSeconds = 5;
    static constexpr float NoThankDelay = 2; // seconds of game time

    bl::Ref<bl::Image> Emoji; // optional
    std::vector<std::shared_ptr<bl::Texture>> EmojiSprites;
    bool CanRevive = true;
    bl::Ref<bl::GameObject> BtnNoThank;
    bl::Ref<bl::Text> CountdownText;
    bl::Ref<bl::Image> CountdownProgress;
    bl::Ref<::VideoButton> VideoButton;
    bl::Ref<bl::Animator> CountdownAnim;
    bl::Ref<bl::GameObject> TouchMask;

    void OnClickVideoRevive();
    void OnClickNoThanks();
    void ShowNoThank();
    void OnCountDownFinish();
    void Restart(bool needAds);

    // What the rewarded video's and the interstitial's answers do for `level`.
    // They need no screen: the screen may be gone by the time an ad closes.
    static void OnReviveVideo(int level, bool isReqSucc, bool isRewarded);
    static void OnRestartInterstitial(int level, bool isReqSucc);

    // A button has been pressed: the countdown's end no longer restarts the level.
    bool IsBroken() const { return m_break; }
    bool IsCounting() const { return m_seq.IsActive(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void StartCountdown();
    void PlayScale();

    bl::Sequence m_seq;
    bool m_break = false;
};
