#pragma once
// Easing curves: map a linear progress 0..1 to an eased progress. Every curve
// starts at 0 and ends at 1; Back and Elastic overshoot in between.
namespace bl {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// Eased progress for linear progress t (clamped to 0..1 first).
float EaseValue(Ease ease, float t);

} // namespace bl
