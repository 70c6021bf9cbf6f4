#pragma once
// The failure screen: a five-second countdown during which the player may watch a
// rewarded video to revive; otherwise (or on "No thanks") the level restarts,
// after an interstitial when the pacing allows one. A revive that cannot be had
// (no video ready, or none could be shown) never restarts the level under the
// player: the screen says so, stops its countdown and waits for a button.
#include <memory>
#include <string>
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
    // Said (as a toast) when the video was asked for and none could be shown.
    std::string NoVideoText = "No video available right now.";
    // What happened, in words: FallText after a fall, else OutOfHeartsText.
    bl::Ref<bl::Text> Reason; // optional
    std::string FallText = "The bus fell off the road!";
    std::string OutOfHeartsText = "Out of hearts!";

    void OnClickVideoRevive();
    // A tap on the revive button while no video is ready (the button says why).
    void OnClickVideoNotReady();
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
    // A video asked for has not answered yet.
    bool IsWaitingForVideo() const { return m_waitingForVideo; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ShowReason();
    void StartCountdown();
    void PlayScale();
    void StopCountdown();
    void OnVideoAnswer(bool isReqSucc, bool isRewarded);

    bl::Sequence m_seq;
    bool m_break = false;
    bool m_waitingForVideo = false;
    bool m_answered = false; // restart or revive chosen: the screen takes no more presses
};
