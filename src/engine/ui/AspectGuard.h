#pragma once
// Covers the screen with its Panel while the screen is narrower than MinAspect
// (width / height): the interface is laid out for landscape screens from 4:3 to
// 19.5:9, and below that a player turning a phone upright or narrowing a window is
// asked to turn or widen it rather than shown a broken layout. The panel takes
// every press while it is shown (give it a full-screen raycast target), and
// listeners are told on every change, so the game can pause an attempt under it.
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

namespace bl {

class AspectGuard : public Behaviour {
public:
    std::string_view TypeName() const override { return "AspectGuard"; }

    // Narrowest width / height laid out (4:3 less a little for odd window sizes).
    float MinAspect = 1.32f;
    // Shown while the screen is narrower, hidden otherwise.
    Ref<GameObject> Panel;

    // True while the screen of `widthPx` x `heightPx` is too narrow for `minAspect`.
    static bool TooNarrow(int widthPx, int heightPx, float minAspect);
    // True while some guard shows its panel.
    static bool IsBlocking();
    // Told true when a guard's panel comes up, false when it goes.
    [[nodiscard]] static Connection ConnectChanged(std::function<void(bool blocking)> listener);

    // Follows the current screen size now.
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void OnDisable() override;
    void Update() override { Apply(); }

private:
    void SetBlocking(bool blocking);
    bool m_blocking = false;
};

} // namespace bl
