#pragma once
// Removes its object after a delay, on an animation event, or when deactivated.
#include <string>

#include "engine/anim/AnimationEvents.h"
#include "engine/core/Behaviour.h"

class AutoDesactive : public bl::Behaviour, public bl::IAnimationEventReceiver {
public:
    std::string_view TypeName() const override { return "AutoDesactive"; }

    float Delay = 1; // seconds
    bool IgnoreTimeScale = false;
    bool DismissByAnimEvent = false;
    bool DismissWhenInvisible = false;

    // Starts the removal: destroy the object after Delay (real time when
    // IgnoreTimeScale, game time otherwise).
    void Init();
    void Desactive();
    void OnAnimationPlayFinished(int animId);
    void OnAnimationPlayFinished2(const std::string& animId);

    // Clip events "OnAnimationPlayFinished" (int) and "OnAnimationPlayFinished2" (string).
    void OnAnimationEvent(const bl::AnimationEventInfo& e) override;

protected:
    void OnDisable() override;

private:
    bl::Task RemoveAfterDelay();
};
