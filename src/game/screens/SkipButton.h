#pragma once
// The HUD's skip-the-level button: shown from level StartShowLevel on while a
// rewarded video for skipping is ready; a completed video wins the level.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class SkipButton : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "SkipButton"; }

    static constexpr float PressPause = 2.0f;    // seconds after a press without checks
    static constexpr float CheckInterval = 0.5f; // seconds between two checks

    bl::Ref<bl::GameObject> Button;
    bool EnableSkip = false; // master switch: when false the button is never changed
    int StartShowLevel = 3;

    void Hide();
    void UpdateSkipButton();
    void OnClickSkip();

protected:
    void Update() override;

private:
    float m_lastClickSkipTime = 0;  // game time, seconds
    float m_lastCheckVideoTime = 0; // game time, seconds
    bool m_videoRequested = false;  // its video is asked for and has not answered yet
};
