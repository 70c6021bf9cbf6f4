#include "game/driving/BigMap.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/minimap/MapMarker.h"
#include "engine/minimap/MapPath.h"
#include "engine/minimap/MiniMap.h"
#include "engine/spline/Spline.h"
#include "engine/ui/Image.h"
#include "game/core/FinishPoint.h"
#include "game/core/GamePlay.h"
#include "game/core/Level.h"
#include "game/driving/Bus.h"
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

std::vector<bl::Vec3> BigMap::SampleRoute(const bl::Spline& spline, float step) {
    std::vector<bl::Vec3> points;
    const float length = spline.Length();
    if (!(length > 0) || !(step > 0)) return points;
    for (float d = 0; d < length; d += step)
        points.push_back(spline.EvaluatePositionAtDistance(d));
    points.push_back(spline.EvaluatePositionAtDistance(length));
    return points;
}

bool BigMap::ShowLevel(bl::MiniMap& map) {
    GamePlay* game = GamePlay::Instance();
    ::Level* level = game ? game->Level.Get() : nullptr;
    if (!level || !level->Spline) return false;
    std::vector<bl::Vec3> route = SampleRoute(*level->Spline, RouteStep);
    if (route.empty()) return false;
    // The whole route, the finish and the bus stay in view.
    bl::Vec3 lo = route.front(), hi = route.front();
    auto grow = [&](const bl::Vec3& p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    };
    for (const bl::Vec3& p : route)
        grow(p);
    if (level->EndPoints) grow(level->EndPoints->transform()->Position());
    if (game->Bus) grow(game->Bus->transform()->Position());
    map.SetFullScreenBounds(lo, hi, 0.2f);
    if (Route) Route->SetPoints(std::move(route));
    if (FinishMarker) FinishMarker->Target = level->EndPoints ? level->EndPoints->transform() : nullptr;
    return true;
}

void BigMap::OnEnable() {
    m_enableTime = static_cast<float>(bl::Time::TimeSinceStart());
}

void BigMap::OnOpen() {
    // Opening an open map would save the big zoom as the corner's and never give
    // the corner map its own back.
    if (gameObject()->ActiveSelf()) return;
    bl::MiniMap* map = Map();
    // The panel first: the map's frame is laid out inside it.
    gameObject()->SetActive(true);
    if (map) {
        m_zoom = map->Zoom();
        m_orthographicSize = map->OrthographicSize();
        if (!map->IsFullScreen()) map->ToggleFullScreen();
        map->SetZoom(Zoom);
        map->SetOrthographicSize(Zoom);
        const bool level = ShowLevel(*map);
        for (auto& go : ObjectsShow)
            if (go) go->SetActive(level);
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
}

void BigMap::OnCloseBigMap() {
    // The tap that opened the panel must not close it again.
    if (static_cast<float>(bl::Time::TimeSinceStart()) - m_enableTime < 0.1f) return;
    bl::MiniMap* map = Map();
    if (map) map->ClearFullScreenBounds();
    if (map && map->IsFullScreen()) map->ToggleFullScreen();
    for (auto& go : ObjectsShow)
        if (go) go->SetActive(false);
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
