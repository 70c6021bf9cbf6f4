#pragma once
// The tutorial overlay above the HUD: hold/turn hints over the wheel, the
// tap-to-start button, the gear hint, the stop hint and the first-time hints.
#include <vector>

#include "engine/core/Object.h"
#include "game/core/BoolAttrValue.h"
#include "game/core/UISingletonScreen.h"

namespace bl {
class Animator;
class RectTransform;
} // namespace bl

enum class GuideType { Start = 0, Turn = 1 };

class GuideScreen : public UISingletonScreen<GuideScreen> {
public:
    GuideScreen();
    std::string_view TypeName() const override { return "GuideScreen"; }

    bl::Ref<bl::Animator> GuideWheel;
    bl::Ref<bl::GameObject> GearGuide;
    std::vector<bl::Ref<bl::GameObject>> FirstGuides;
    bl::Ref<bl::GameObject> StopGuide;
    bl::Ref<bl::Animator> Guide1Tick;
    bl::Ref<bl::RectTransform> Gear;
    bl::Ref<bl::GameObject> GearGuideMask;
    bl::Ref<bl::GameObject> BtnTapToStart;
    bool CanMove = true;

    BoolAttrValue FirstGuide;
    bool HasStopGuide = false;
    bool StopCarByGuide = false;

    void OnStartGame();
    void OnGameFinish() {}
    void OnClickTapToStart();
    void ShowStartGuide();
    void ShowTurnGuide();
    void HideWheelGuide(GuideType type);
    void ShowGearGuide();
    void HideGearGuide();
    void ShowGear();
    void HideGear();
    void ShowStopGuide();
    void OnRelease();
    void Hide() {}

protected:
    // Replaces the singleton's creation step: the overlay is never registered as
    // the screen type's Instance.
    void Awake() override;
    // Never registered, so never clears the screen type's Instance either.
    void OnDestroy() override {}

private:
    GuideType m_guideType = GuideType::Start;
};
