#pragma once
// Runs an AnimatorController on its object: one current state per layer, bool
// parameters, transitions, and clip events delivered to the object's
// IAnimationEventReceiver components (and ConnectEvent listeners). Layers are
// applied in order, so a later layer overrides what an earlier one keyed.
//
// Play() takes effect at once: the pose at the given time is applied when the
// animator is live (a "jump to the end" shows the end pose immediately, without
// firing the events it skipped). The state is kept while the object is inactive.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationEvents.h"
#include "engine/anim/ClipBinding.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace bl {

class AnimatorController;

class Animator : public Component {
public:
    // Default for Play: restart unless already in that state.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    std::shared_ptr<AnimatorController> controller;
    bool unscaledTime = false;

    std::string_view TypeName() const override { return "Animator"; }

    // Builds the layers at once (a scene file's "controller" comes this way), so an
    // object first switched on mid-level does not build them in that frame.
    void SetController(std::shared_ptr<AnimatorController> c);
    const std::shared_ptr<AnimatorController>& Controller() const { return controller; }

    void SetBool(std::string_view parameter, bool value);
    bool GetBool(std::string_view parameter) const;

    // layer -1 = the first layer that has the state; normalizedTime 0..1 of the clip.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);

    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    std::string_view CurrentStateName(int layer = 0) const;
    bool IsInState(std::string_view state, int layer = 0) const { return CurrentStateName(layer) == state; }
    // Unbounded for looping clips (1.5 = half-way through the second loop).
    float NormalizedTime(int layer = 0) const;

    [[nodiscard]] Connection ConnectEvent(std::function<void(const AnimationEventInfo&)> fn) {
        return m_events.Connect(std::move(fn));
    }

    // One frame of `dt` seconds (the AnimationSystem calls it).
    void Tick(float dt);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Transition {
        int from = -1; // -1 = any state
        int to = -1;
        std::vector<std::pair<int, bool>> conditions; // parameter index, value
        float exitTime = -1;
    };
    struct Layer {
        int state = -1;
        float time = 0; // seconds into the state
        bool fresh = false; // just entered at time 0: events at 0 fire
        std::vector<Transition> transitions;
        ClipBinding binding;
    };
    void Build();
    bool NeedsBuild() const;
    int FindParameter(std::string_view name) const;
    void Enter(int layer, int state, float timeSeconds);
    void SampleLayer(int layer);
    const AnimationClip* ClipOf(int layer) const;

    std::vector<std::pair<std::string, bool>> m_parameters;
    std::vector<Layer> m_layers;
    std::vector<std::string> m_warned;
    bool m_built = false;
    const AnimatorController* m_builtFor = nullptr; // `controller` may be assigned directly
    int m_systemSlot = -1;
    Signal<const AnimationEventInfo&> m_events;
    friend class AnimationSystem;
};

} // namespace bl
