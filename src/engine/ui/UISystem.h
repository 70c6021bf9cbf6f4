#pragma once
// The UI's hook into the frame. BeginFrame (right after input): canvases are laid
// out for the screen and the EventSystem delivers this frame's pointer events.
// Animate: colour fades of buttons. Render: the RenderSystem asks it, as an overlay
// drawer, to add every canvas's graphics on top of the scene (ascending canvas
// sorting order, then hierarchy order), honouring CanvasGroup alpha and Mask clips.
// The graphic list and batch memory are reused, so a steady frame allocates nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace bl {

class Canvas;
class Graphic;

class UISystem : public EngineSystem, public IOverlayDrawer {
public:
    UISystem();
    ~UISystem() override;
    int Order() const override { return 50; }

    void BeginFrame() override;
    void Animate(float deltaSeconds, float unscaledDeltaSeconds) override;
    void DrawOverlay(OverlayBatch& batch) override;
    void OverlaySkipped() override { m_drawStale = true; }

    EventSystem& Events() { return m_events; }

    // Screen size the canvases lay out for: the render system's unless overridden
    // (tests pick a size without a window; 0 clears the override).
    void SetScreenSizeOverride(int widthPx, int heightPx);
    int ScreenWidth() const;
    int ScreenHeight() const;
    // Lays every root canvas out now (normally at the start of each frame).
    void LayoutNow();

    // The topmost raycast target at a screen point (pixels, y up).
    bool Raycast(const Vec2& screenPoint, UiRaycastHit& hit);
    // Event processing raycasts many times against one snapshot of the targets.
    void BeginEventPass();
    void EndEventPass() { m_eventPass = false; }
    // Overlay draw commands (batches) the UI added in the last DrawOverlay. Headless
    // the render step leaves the overlay out; asking builds it then.
    int LastDrawCalls() const {
        DrawIfSkipped();
        return m_lastDrawCalls;
    }
    int LastGraphicsDrawn() const {
        DrawIfSkipped();
        return m_lastGraphics;
    }

    // Bookkeeping for Canvas and Graphic.
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    void StartFade(Graphic* g);
    void StopFade(Graphic* g);
    const std::vector<Canvas*>& Canvases() const { return m_canvases; }

private:
    struct Entry {
        Graphic* Target = nullptr;
        float Alpha = 1;
        UiRect Clip;
        bool Clipped = false;
        bool Interactable = true;
        bool BlocksRaycasts = true;
        bool Draw = true;
        float Scale = 1;
    };
    struct GroupState {
        float Alpha = 1;
        bool Interactable = true;
        bool Blocks = true;
        UiRect Clip;
        bool Clipped = false;
    };
    // What a component is to the UI walk, by its dynamic type (cached per type).
    enum : uint8_t { kRoleGroup = 1, kRoleGraphic = 2, kRoleMask = 4 };
    struct TypeRole {
        const std::type_info* Type;
        uint8_t Role;
    };
    uint8_t RoleOf(Component& c);
    void Collect();
    void Visit(Transform* t, GroupState state, float scale);
    void EnsureDrawerRegistered();
    void DrawIfSkipped() const;

    EventSystem m_events;
    std::vector<Canvas*> m_canvases;
    std::vector<Canvas*> m_sorted;
    std::vector<Entry> m_entries;
    std::vector<Graphic*> m_fading;
    std::vector<Graphic*> m_fadeScratch;
    std::vector<TypeRole> m_roles;
    // The last type seen in each slot (by its type_info's address): most lookups end
    // here instead of scanning every type met so far.
    static constexpr std::size_t kRoleSlots = 64;
    std::array<TypeRole, kRoleSlots> m_roleSlots{};
    int m_overrideW = 0, m_overrideH = 0;
    int m_lastDrawCalls = 0;
    int m_lastGraphics = 0;
    bool m_eventPass = false;
    bool m_snapshotTaken = false; // this event pass has its targets' snapshot
    bool m_drawerRegistered = false;
    bool m_drawStale = false; // the last render step skipped DrawOverlay
};

} // namespace bl
