#include "engine/render/RenderScaleController.h"

#include <algorithm>
#include <cmath>

namespace bl {

RenderScaleController::RenderScaleController(const Settings& settings, float startScale)
    : m_settings(settings) {
    m_settings.WindowFrames = std::clamp(m_settings.WindowFrames, 1, kMaxWindow);
    m_settings.Step = std::max(0.01f, m_settings.Step);
    m_settings.MaxScale = std::clamp(m_settings.MaxScale, 0.1f, 1.f);
    m_settings.MinScale = std::clamp(m_settings.MinScale, 0.1f, m_settings.MaxScale);
    m_settings.ProbeWindows = std::max(1, m_settings.ProbeWindows);
    m_settings.MaxBackoff = std::max(1, m_settings.MaxBackoff);
    Reset(startScale);
}

void RenderScaleController::Reset(float scale) {
    m_scale = Quantise(scale);
    m_count = 0;
    m_windowsInBudget = 0;
    m_backoff = 1;
    m_probing = false;
}

float RenderScaleController::Quantise(float scale) const {
    const float step = m_settings.Step;
    // Round to the step grid, with a hair of slack so 0.95 - 0.05 lands on 0.9.
    const float q = std::floor(scale / step + 0.001f) * step;
    return std::clamp(q, m_settings.MinScale, m_settings.MaxScale);
}

bool RenderScaleController::SetScale(float scale) {
    const float q = Quantise(scale);
    if (std::abs(q - m_scale) < 1e-4f) return false;
    m_scale = q;
    return true;
}

bool RenderScaleController::AddFrame(float ms) {
    if (!(ms > 0.f) || ms > m_settings.IgnoreAboveMs) return false;
    m_window[size_t(m_count++)] = ms;
    if (m_count < m_settings.WindowFrames) return false;
    std::array<float, kMaxWindow> sorted = m_window;
    const auto mid = sorted.begin() + m_count / 2;
    std::nth_element(sorted.begin(), mid, sorted.begin() + m_count);
    const float median = *mid;
    m_count = 0;

    const float budget = m_settings.BudgetMs;
    const float step = m_settings.Step;
    if (median > budget * m_settings.OverBudget) {
        // Fill cost goes with the pixel count, the square of the scale; aim a little
        // under the budget and always at least one step down.
        m_windowsInBudget = 0;
        if (m_probing) {
            // The try upwards did not fit: back to where the frame fitted, and wait
            // longer before the next try.
            m_probing = false;
            m_backoff = std::min(m_backoff * 2, m_settings.MaxBackoff);
            return SetScale(m_scale - step);
        }
        const float aimed = m_scale * std::sqrt(budget * 0.95f / median);
        return SetScale(std::min(aimed, m_scale - step));
    }
    if (median < budget * m_settings.Headroom) {
        m_probing = false;
        m_windowsInBudget = 0;
        m_backoff = 1;
        return SetScale(m_scale + step);
    }
    // Within budget: a try upwards that held is kept.
    if (m_probing) {
        m_probing = false;
        m_backoff = 1;
    }
    if (m_scale >= m_settings.MaxScale) return false;
    if (++m_windowsInBudget < m_settings.ProbeWindows * m_backoff) return false;
    m_windowsInBudget = 0;
    m_probing = SetScale(m_scale + step);
    return m_probing;
}

} // namespace bl
