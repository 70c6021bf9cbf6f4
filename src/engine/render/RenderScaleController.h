#pragma once
// Picks the 3D scene's resolution scale from measured frame times so the frame
// stays within its budget on slow machines (a software rasteriser on a few cores
// pays per pixel). Fed one frame time per frame; decides once per window of frames
// from the window's median, so one long frame (a level load) moves nothing.
//
// Over budget the scale drops at once by what the pixel count predicts; with clear
// headroom it rises a step. A frame capped by vsync never shows headroom, so after
// some windows within budget it tries a step up, and if that goes over budget it
// waits twice as long before the next try.
#include <array>
#include <cstdint>

namespace bl {

class RenderScaleController {
public:
    struct Settings {
        float BudgetMs = 16.6f;
        float MinScale = 0.5f;
        float MaxScale = 1.f;
        float Step = 0.05f;       // scales are kept on multiples of this
        float OverBudget = 1.05f; // median above budget x this: drop
        float Headroom = 0.8f;    // median below budget x this: rise a step
        int WindowFrames = 30;
        int ProbeWindows = 4;        // windows within budget before trying a step up
        int MaxBackoff = 16;         // the probe wait doubles after each failed try, up to this factor
        float IgnoreAboveMs = 250.f; // stalls (loads, a debugger) are not frame times
    };

    RenderScaleController() : RenderScaleController(Settings{}) {}
    explicit RenderScaleController(const Settings& settings, float startScale = 1.f);

    // One frame's duration. True when the scale changed with it.
    bool AddFrame(float milliseconds);
    float Scale() const { return m_scale; }
    // Starts again from `scale` (after a resize or a scene change), forgetting history.
    void Reset(float scale);
    const Settings& Config() const { return m_settings; }

private:
    static constexpr int kMaxWindow = 120;
    float Quantise(float scale) const;
    bool SetScale(float scale);

    Settings m_settings;
    float m_scale = 1.f;
    std::array<float, kMaxWindow> m_window{};
    int m_count = 0;
    int m_windowsInBudget = 0;
    int m_backoff = 1;
    bool m_probing = false; // the last change was a try upwards, not yet confirmed
};

} // namespace bl
