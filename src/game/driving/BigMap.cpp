#include "game/driving/BigMap.h"

#include "engine/core/Time.h"
#include "engine/minimap/MiniMap.h"
#include "engine/ui/Image.h"
#include "game/core/GamePlay.h"
#include "game/framework/CUtils.h"

namespace {
// Each refresh re-lays the map from its rect; the second one picks up the texture
// size that the first one's layout produced.
void RefreshTwice(bl::MiniMap& map) {
    map.Refresh();
    map.Refresh();
}
} // namespace

bl::MiniMap* BigMap::Map() const {
    if (GamePlay* gp = GamePlay::Instance(); gp && gp->MiniMap) return gp->MiniMap.Get();
    return MiniMap.Get();
}

void BigMap::OnEnable() {
    m_enableTime = static_cast<float>(bl::Time::TimeSinceStart());
}

void BigMap::OnOpen() {
    // Opening an open map would save the big zoom as the corner's and never give
    // the corner map its own back.
    if (gameObject()->ActiveSelf()) return;
    bl::MiniMap* map = Map();
    if (map) {
        m_zoom = map->Zoom();
        m_orthographicSize = map->OrthographicSize();
        if (!map->IsFullScreen()) map->ToggleFullScreen();
        map->SetZoom(Zoom);
        map->SetOrthographicSize(Zoom);
    }
    if (MiniMapMask) MiniMapMask->Corners = bl::CornerStyle::Free;
    if (map) {
        map->SetCornerStyle(bl::CornerStyle::Free);
        RefreshTwice(*map);
    }
    if (MiniMapBg) CUtils::SetOpacity(MiniMapBg.Get(), 1);
    if (Outline) Outline->SetActive(false);
    for (auto& go : ObjectsHide)
        if (go) go->SetActive(false);
    gameObject()->SetActive(true);
}

void BigMap::OnCloseBigMap() {
    // The tap that opened the panel must not close it again.
    if (static_cast<float>(bl::Time::TimeSinceStart()) - m_enableTime < 0.1f) return;
    bl::MiniMap* map = Map();
    if (map && map->IsFullScreen()) map->ToggleFullScreen();
    for (auto& go : ObjectsHide)
        if (go) go->SetActive(true);
    gameObject()->SetActive(false);
    if (MiniMapMask) MiniMapMask->Corners = bl::CornerStyle::Rounded;
    if (map) {
        map->SetCornerStyle(bl::CornerStyle::Rounded);
        RefreshTwice(*map);
    }
    if (MiniMapBg) CUtils::SetOpacity(MiniMapBg.Get(), 0);
    if (Outline) Outline->SetActive(true);
    if (map) {
        map->SetZoom(m_zoom);
        map->SetOrthographicSize(m_orthographicSize);
    }
}
