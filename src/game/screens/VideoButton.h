#pragma once
// A rewarded-video button that follows whether a video is ready for its placement:
// a shine and a live button when one is, a waiting sign and a dead button when
// not. The screen that owns it handles the click. A tap on the dead button does
// not act: it says why (NotReadyText, as a toast) and tells the screen
// (OnClickNotReady), which may hold off whatever it would do without the video.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiAction.h"
#include "game/ads/AdTypes.h"

namespace bl {
class Button;
class Text;
} // namespace bl

class VideoButton : public bl::Behaviour, public bl::IPointerClickHandler {
public:
    std::string_view TypeName() const override { return "VideoButton"; }

    static constexpr float CheckInterval = 0.5f; // seconds of game time

    AdPlacement Placement = AdPlacement::Revive;
    bl::Ref<bl::Button> Button;
    bl::Ref<bl::GameObject> Shine;
    bl::Ref<bl::GameObject> Loading;
    bl::Ref<bl::Text> NumText;
    // Set in the screen's file; an empty text shows no toast.
    std::string NotReadyText = "No video ready yet. Try again in a moment.";
    std::vector<bl::UiAction> OnClickNotReady;

    void UpdateVideoButton(bool force);
    void Enable(bool force);
    void Disable(bool force);
    void SetNum(int num);
    bool IsEnable() const { return m_enable; }

    void OnPointerClick(const bl::PointerEventData& e) override;

protected:
    void Start() override { UpdateVideoButton(true); }
    void Update() override;

private:
    void Apply(bool enable);

    bool m_enable = false;
    float m_lastCheckVideoTime = 0;
};
