#pragma once
// Lets a component field of type AnimationCurve be authored in a layout file:
//   "RandomIntervalCurve": [[0, 0], [0.6, 0.2], [1, 1]]
//   "RandomIntervalCurve": { "keys": [[0, 0], [1, 1]], "step": false }
// Keys are [time, value] pairs in time order, linearly interpolated; reading before
// the first or after the last key holds that key's value.
#include "engine/anim/AnimationClip.h"
#include "engine/scene/Fields.h"

namespace bl {

template <> struct FieldCodec<AnimationCurve> {
    static bool Read(AnimationCurve& out, const Json& j, LoadContext& ctx, const std::string& path,
                     GameObject& owner);
};

} // namespace bl
