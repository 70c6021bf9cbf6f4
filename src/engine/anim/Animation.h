#pragma once
// The legacy clip player: named clips, a default clip, per-clip states with time
// and speed. Play(name) plays one clip (stopping the others); Stop() stops and
// rewinds every clip without touching the pose; Sample() applies the playing
// clips' poses now. A clamped clip that reaches its end shows its last frame,
// stops and rewinds. Events are delivered like the Animator's.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationEvents.h"
#include "engine/anim/ClipBinding.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace bl {

class AnimationClip;

class AnimationState {
public:
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float time = 0; // seconds
    float speed = 1;
    bool enabled = false; // playing

    float Length() const;
    float NormalizedTime() const;
    void SetNormalizedTime(float t);

private:
    friend class Animation;
    bool fresh = false;
    ClipBinding binding;
};

class Animation : public Component {
public:
    std::shared_ptr<AnimationClip> clip; // the default clip
    std::vector<std::shared_ptr<AnimationClip>> clips;
    bool playAutomatically = true;
    bool unscaledTime = false;

    std::string_view TypeName() const override { return "Animation"; }

    const std::shared_ptr<AnimationClip>& Clip() const { return clip; }
    void SetClip(std::shared_ptr<AnimationClip> c);
    void AddClip(std::shared_ptr<AnimationClip> c, std::string name = {});

    AnimationState* State(std::string_view name);
    AnimationState* DefaultState();
    int ClipCount() const { return static_cast<int>(m_states.size()); }

    bool Play(); // the default clip
    bool Play(std::string_view name);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;
    void Sample();

    [[nodiscard]] Connection ConnectEvent(std::function<void(const AnimationEventInfo&)> fn) {
        return m_events.Connect(std::move(fn));
    }

    void Tick(float dt);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void BuildStates();
    void SampleState(AnimationState& s);
    std::vector<std::unique_ptr<AnimationState>> m_states; // stable addresses for callers
    bool m_built = false;
    int m_systemSlot = -1;
    Signal<const AnimationEventInfo&> m_events;
    friend class AnimationSystem;
};

} // namespace bl
