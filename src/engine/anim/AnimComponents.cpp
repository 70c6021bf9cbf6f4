/*
 * Makes the animation assets and components known to the engine: the two loaders go to
 * `Resources`, the field tables to the registry passed in.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"

namespace bl {

void RegisterAnimComponents(ComponentRegistry& registry) {
    Resources::RegisterLoader<AnimationClip>([](const std::string& path) { return AnimationClip::Load(path); });
    Resources::RegisterLoader<AnimatorController>(
        [](const std::string& path) { return AnimatorController::Load(path); });
    registry.Register<Animator>("Animator", [](FieldSet<Animator>& f) {
        // The controller goes through its getter and setter, while `unscaledTime` is bound
        // straight to the member.
        f.Property<std::shared_ptr<AnimatorController>>("controller", &Animator::Controller,
                                                        &Animator::SetController)
            .Field("unscaledTime", &Animator::unscaledTime);
    });
    // `clip` and `clips` are bound as plain members, so setting them makes no states;
    // `BuildStates` does that later.
    registry.Register<Animation>("Animation", [](FieldSet<Animation>& f) {
        f.Field("clip", &Animation::clip)
            .Field("clips", &Animation::clips)
            .Field("playAutomatically", &Animation::playAutomatically)
            .Field("unscaledTime", &Animation::unscaledTime);
    });
}

} // namespace bl
