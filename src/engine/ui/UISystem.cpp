/*
 * Flattens the canvas trees into one list of entries in drawing order, which drawing walks
 * forwards and hit testing walks backwards. Each frame starts with layout and then events, so
 * pointers are tested against current rects. On the way down a tree, group alpha, input flags and
 * the clip are handed from parent to child. Canvases and fading graphics are held as raw pointers,
 * so they must be removed before they are destroyed.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace bl {

namespace {
UiRect Intersect(const UiRect& a, const UiRect& b) {
    const float x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
    const float x1 = std::min(a.X + a.Width, b.X + b.Width), y1 = std::min(a.Y + a.Height, b.Y + b.Height);
    // Rects that do not overlap give size 0, not a negative one: spans 0..100 and 150..200 give x0
    // = 150, x1 = 100 and width 0.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}
} // namespace

UISystem::UISystem() : m_events(*this) {
    m_canvases.reserve(16);
    m_sorted.reserve(16);
    m_entries.reserve(512);
    m_fading.reserve(32);
    m_fadeScratch.reserve(32);
    m_roles.reserve(64);
}

UISystem::~UISystem() = default;

void UISystem::EnsureDrawerRegistered() {
    // Both AddCanvas and BeginFrame come here; the flag keeps this drawer from being added twice,
    // which would draw the UI twice.
    if (m_drawerRegistered) return;
    m_drawerRegistered = true;
    Engine::Current().System<RenderSystem>().AddOverlayDrawer(this);
}

void UISystem::DrawIfSkipped() const {
    if (!m_drawStale || !Engine::HasCurrent()) return;
    // Runs DrawOverlay, which clears the flag.
    if (auto* rs = Engine::Current().FindSystem<RenderSystem>()) rs->FlushOverlay();
}

void UISystem::SetScreenSizeOverride(int widthPx, int heightPx) {
    // Negative sizes become 0, meaning no override. Width and height are overridden independently.
    m_overrideW = std::max(0, widthPx);
    m_overrideH = std::max(0, heightPx);
}

int UISystem::ScreenWidth() const {
    if (m_overrideW > 0) return m_overrideW;
    if (auto* rs = Engine::Current().FindSystem<RenderSystem>()) return rs->ScreenWidth();
    return Device::ScreenWidth();
}

int UISystem::ScreenHeight() const {
    if (m_overrideH > 0) return m_overrideH;
    if (auto* rs = Engine::Current().FindSystem<RenderSystem>()) return rs->ScreenHeight();
    return Device::ScreenHeight();
}

void UISystem::AddCanvas(Canvas* c) {
    if (std::find(m_canvases.begin(), m_canvases.end(), c) == m_canvases.end()) m_canvases.push_back(c);
    EnsureDrawerRegistered();
    // A root canvas added in mid-frame gets its layout at once instead of waiting for the next
    // BeginFrame.
    if (c->IsRootCanvas()) c->UpdateLayout(ScreenWidth(), ScreenHeight());
}

void UISystem::RemoveCanvas(Canvas* c) {
    std::erase(m_canvases, c);
}

void UISystem::StartFade(Graphic* g) {
    // A graphic listed twice would be ticked twice per frame and fade too fast.
    if (std::find(m_fading.begin(), m_fading.end(), g) == m_fading.end()) m_fading.push_back(g);
}

void UISystem::StopFade(Graphic* g) {
    std::erase(m_fading, g);
}

void UISystem::LayoutNow() {
    const int w = ScreenWidth(), h = ScreenHeight();
    for (Canvas* c : m_canvases)
        if (c->IsRootCanvas()) c->UpdateLayout(w, h);
}

void UISystem::BeginFrame() {
    EnsureDrawerRegistered();
    LayoutNow();
    m_events.Process();
}

void UISystem::Animate(float deltaSeconds, float unscaledDeltaSeconds) {
    if (m_fading.empty()) return;
    // A fade may finish (and unlist itself) while we walk: walk a copy.
    m_fadeScratch.assign(m_fading.begin(), m_fading.end());
    for (Graphic* g : m_fadeScratch)
        if (!g->TickFade(deltaSeconds, unscaledDeltaSeconds)) StopFade(g);
}

void UISystem::Collect() {
    m_entries.clear();
    // Sorting a copy keeps m_canvases in the order of adding, which settles ties: orders 2, 0, 2,
    // 1 become 0, 1, 2, 2 with the two 2s in their old order.
    m_sorted.assign(m_canvases.begin(), m_canvases.end());
    // Insertion sort: stable, and unlike std::stable_sort it never takes a buffer.
    for (size_t i = 1; i < m_sorted.size(); ++i)
        for (size_t j = i; j > 0 && m_sorted[j - 1]->SortingOrder > m_sorted[j]->SortingOrder; --j)
            std::swap(m_sorted[j - 1], m_sorted[j]);
    for (Canvas* c : m_sorted) {
        // Nested canvases are reached through their root's tree; starting from them as well would
        // list their graphics twice.
        if (!c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
        Visit(c->transform(), GroupState{}, c->ScaleFactor());
    }
}

uint8_t UISystem::RoleOf(Component& c) {
    // A HUD walk meets the same few component types again and again; dynamic_cast
    // answers each by walking (and string-comparing) the type's bases.
    const std::type_info* type = &typeid(c);
    // The shift drops low address bits that alignment tends to make equal. Address 0x1230 gives
    // 0x123 = 291, and 291 % 64 is slot 35. Types sharing a slot merely replace each other, since
    // the pointer comparison below detects a mismatch.
    TypeRole& slot = m_roleSlots[(reinterpret_cast<std::uintptr_t>(type) >> 4) % kRoleSlots];
    if (slot.Type == type) return slot.Role;
    for (const TypeRole& r : m_roles)
        if (r.Type == type) {
            slot = r;
            return r.Role;
        }
    // Role 0 is stored too, so components that mean nothing to the walk also skip the casts next
    // time.
    uint8_t role = 0;
    if (dynamic_cast<CanvasGroup*>(&c)) role |= kRoleGroup;
    if (dynamic_cast<Graphic*>(&c)) role |= kRoleGraphic;
    if (dynamic_cast<Mask*>(&c)) role |= kRoleMask;
    m_roles.push_back({type, role});
    slot = m_roles.back();
    return role;
}

void UISystem::Visit(Transform* t, GroupState state, float scale) {
    GameObject* go = t->gameObject();
    // An inactive object ends the walk for its whole subtree.
    if (!go->ActiveInHierarchy()) return;
    Graphic* graphic = nullptr;
    Mask* mask = nullptr;
    for (auto& c : go->Components()) {
        if (!c || c->IsDestroying() || !c->Enabled()) continue;
        Component* comp = c.get();
        const uint8_t role = RoleOf(*comp);
        if (role == 0) continue;
        if (role & kRoleGroup) {
            auto* g = static_cast<CanvasGroup*>(comp);
            // A parent at alpha 0.5 and a group at 0.5 give 0.25; with IgnoreParentGroups the
            // result is 0.5. The clip is kept in both cases.
            if (g->IgnoreParentGroups) {
                state.Alpha = g->Alpha;
                state.Interactable = g->Interactable;
                state.Blocks = g->BlocksRaycasts;
            } else {
                state.Alpha *= g->Alpha;
                state.Interactable = state.Interactable && g->Interactable;
                state.Blocks = state.Blocks && g->BlocksRaycasts;
            }
        } else if (role & kRoleGraphic) {
            if (!graphic) graphic = static_cast<Graphic*>(comp);
        } else if (role & kRoleMask) {
            mask = static_cast<Mask*>(comp);
        }
    }
    // Done after the component loop, so a group counts even when it stands after the graphic. The
    // clip is copied before this object's own mask narrows it, so a mask does not clip its own
    // graphic.
    if (graphic) {
        Entry e;
        e.Target = graphic;
        e.Alpha = state.Alpha;
        e.Clip = state.Clip;
        e.Clipped = state.Clipped;
        e.Interactable = state.Interactable;
        e.BlocksRaycasts = state.Blocks;
        e.Draw = !mask || mask->ShowMaskGraphic;
        e.Scale = scale;
        m_entries.push_back(e);
    }
    if (mask) {
        if (auto* rt = RectTransform::Of(t)) {
            const UiRect b = rt->WorldBounds();
            state.Clip = state.Clipped ? Intersect(state.Clip, b) : b;
            state.Clipped = true;
        }
    }
    // The state is passed by value, so a child's changes do not reach its siblings. Parents are
    // listed before children and therefore lie beneath them.
    for (Transform* child : t->Children())
        Visit(child, state, scale);
}

void UISystem::BeginEventPass() {
    // The snapshot is taken by the pass's first raycast: most frames have none (no
    // pointer down or moving), and walking a large HUD for nothing costs.
    m_eventPass = true;
    m_snapshotTaken = false;
}

bool UISystem::Raycast(const Vec2& p, UiRaycastHit& hit) {
    // Outside an event pass each call collects afresh; within one, the first call's list serves
    // the rest.
    if (!m_eventPass || !m_snapshotTaken) {
        Collect();
        m_snapshotTaken = m_eventPass;
    }
    // The last entry is drawn on top, so the search runs from the end. Testing i before
    // decrementing it also copes with an empty list.
    for (size_t i = m_entries.size(); i-- > 0;) {
        const Entry& e = m_entries[i];
        Graphic* g = e.Target;
        // Live flags are checked again because an event handler may have changed them since the
        // snapshot. A non-interactable graphic still takes the hit and covers what lies below; the
        // caller learns of it through hit.Interactable.
        if (!e.BlocksRaycasts || !g->RaycastTarget || !g->IsActiveAndEnabled()) continue;
        if (e.Clipped && !e.Clip.Contains(p)) continue;
        if (!g->IsRaycastHit(p)) continue;
        hit.Object = g->gameObject();
        hit.Target = g;
        hit.Interactable = e.Interactable;
        return true;
    }
    return false;
}

void UISystem::DrawOverlay(OverlayBatch& batch) {
    // Cleared first, so asking for the counters while drawing does not start another flush.
    m_drawStale = false;
    Collect();
    const size_t commandsBefore = batch.Commands().size();
    const float h = float(batch.ScreenHeight() > 0 ? batch.ScreenHeight() : ScreenHeight());
    bool clipPushed = false;
    UiRect currentClip;
    int drawn = 0;
    for (const Entry& e : m_entries) {
        if (!e.Draw || !e.Target->IsActiveAndEnabled()) continue;
        // Neighbours with the same clip share one push. The old clip is popped before a new one
        // goes on, because nested masks are already intersected in the entry.
        if (e.Clipped != clipPushed || (e.Clipped && !(e.Clip == currentClip))) {
            if (clipPushed) batch.PopClip();
            clipPushed = false;
            if (e.Clipped) {
                // UI y runs up and pixel rows run down, so the top edge is flipped: with h = 1080,
                // a clip at Y 100 of height 200 covers rows 780 to 980. Rounding outwards keeps
                // partly covered edge pixels.
                const int x0 = int(std::floor(e.Clip.X)), x1 = int(std::ceil(e.Clip.X + e.Clip.Width));
                const int yTop = int(std::floor(h - (e.Clip.Y + e.Clip.Height))),
                          yBottom = int(std::ceil(h - e.Clip.Y));
                batch.PushClip(PixelRect{x0, yTop, x1 - x0, yBottom - yTop});
                clipPushed = true;
                currentClip = e.Clip;
            }
        }
        UiDrawContext ctx;
        ctx.Batch = &batch;
        ctx.Alpha = e.Alpha;
        ctx.ScreenHeight = h;
        ctx.CanvasScale = e.Scale;
        e.Target->Populate(ctx);
        ++drawn;
    }
    if (clipPushed) batch.PopClip();
    // Counted as a difference, since the batch may already hold commands from elsewhere.
    m_lastDrawCalls = int(batch.Commands().size() - commandsBefore);
    m_lastGraphics = drawn;
}

} // namespace bl
