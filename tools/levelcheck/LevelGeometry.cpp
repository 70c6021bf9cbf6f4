#include "LevelGeometry.h"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/Spline.h"
#include "game/core/FinishPoint.h"
#include "game/core/Level.h"

namespace {

constexpr float kSampleStep = 2.f;             // metres between route checks
constexpr float kProbeAbove = 4.f;             // the ground probe starts this far above the route
constexpr float kProbeDepth = 8.f;             // and looks this far down
constexpr float kFinishReach = 15.f;           // the route must end this close to the finish (xz, metres)
constexpr float kStartReach = 12.f;            // and start this close to the start marker
constexpr float kBodyHeights[] = {0.9f, 2.2f}; // where a bus body would hit a wall, above the ground

// A solid part of the scenery (not a trigger, not a moving body such as traffic, not
// a crown or lamp head only the camera keeps out of).
bool IsScenery(const bl::Collider* c) {
    return c && !c->IsTrigger() && !c->IsQueryOnly() && !c->AttachedRigidbody() && c->IsActiveAndEnabled();
}

bool GroundBelow(const bl::Vec3& p, bl::RaycastHit& hit) {
    // Triggers are not ground, and neither is traffic.
    std::vector<bl::RaycastHit> hits;
    bl::Physics::RaycastAll(p + bl::Vec3(0, kProbeAbove, 0), bl::Vec3(0, -1, 0), hits, kProbeDepth,
                            bl::kAllLayers, false);
    for (const auto& h : hits)
        if (IsScenery(h.HitCollider)) return hit = h, true;
    return false;
}

// A drawn surface under `p` with no collider: what the player sees as road.
const bl::GameObject* UncollidedSurfaceAt(const bl::Vec3& p) {
    const bl::GameObject* best = nullptr;
    float bestTop = -INFINITY;
    for (bl::Renderer* r : bl::Renderer::LiveRenderers()) {
        if (!dynamic_cast<bl::MeshRenderer*>(r)) continue;
        const bl::GameObject* go = r->gameObject();
        // A disabled collider or a trigger holds nothing up either.
        bool holds = false;
        for (const bl::Collider* c : go->GetComponents<bl::Collider>())
            holds |= IsScenery(c);
        if (holds) continue;
        const bl::Bounds b = r->WorldBounds();
        if (p.x < b.Min.x || p.x > b.Max.x || p.z < b.Min.z || p.z > b.Max.z) continue;
        // Flat and at the route's height: a road or a pavement, not a roof or a sign.
        if (b.Size().y > 1.5f || b.Max.y < p.y - 1.f || b.Max.y > p.y + 1.f) continue;
        if (b.Max.y > bestTop) bestTop = b.Max.y, best = go;
    }
    return best;
}

bool Inside(const bl::Collider& c, const bl::Vec3& p) {
    if (auto* box = dynamic_cast<const bl::BoxCollider*>(&c)) {
        const bl::Vec3 local = c.transform()->InverseTransformPoint(p) - box->Center();
        const bl::Vec3 half = box->Size() * 0.5f;
        return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
    }
    // Other shapes: the drawn bounds of their object, which they are built to fit.
    if (auto* r = c.gameObject()->GetComponent<bl::MeshRenderer>()) {
        const bl::Bounds b = r->WorldBounds();
        return p.x >= b.Min.x && p.x <= b.Max.x && p.y >= b.Min.y && p.y <= b.Max.y && p.z >= b.Min.z &&
               p.z <= b.Max.z;
    }
    return false;
}

float DistanceXZ(const bl::Vec3& a, const bl::Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

} // namespace

std::string ObjectPath(const bl::GameObject* go) {
    std::string path;
    for (const bl::Transform* t = go ? go->transform() : nullptr; t; t = t->Parent())
        path = path.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + path;
    return path;
}

std::vector<LevelProblem> CheckLevelGeometry(bl::GameObject* levelRoot) {
    std::vector<LevelProblem> out;
    Level* level = levelRoot ? levelRoot->GetComponent<Level>() : nullptr;
    if (!level || !level->Spline || !level->StartPos || !level->EndPoints) return out; // reported elsewhere
    bl::Spline* route = level->Spline.Get();
    const float length = route->Length();
    if (length <= 0) return out;

    // Ground and walls along the route.
    std::set<std::string> reported;
    bool inGap = false;
    bool blocked = false;
    bl::Vec3 prevBase{0};
    bool havePrev = false;
    for (float d = 0; d <= length; d += kSampleStep) {
        const bl::Vec3 p = route->EvaluatePositionAtDistance(d);
        bl::RaycastHit ground;
        if (!GroundBelow(p, ground)) {
            havePrev = false;
            if (inGap) continue;
            inGap = true;
            if (const bl::GameObject* surface = UncollidedSurfaceAt(p)) {
                const std::string path = ObjectPath(surface);
                if (reported.insert(path).second)
                    out.push_back({path, fmt::format("has no collider, but the route crosses it at {:.0f} m "
                                                     "({:.1f}, {:.1f}): the bus would fall through",
                                                     d, p.x, p.z)});
            } else {
                out.push_back(
                    {ObjectPath(route->gameObject()),
                     fmt::format("has no ground under it at {:.0f} m ({:.1f}, {:.1f})", d, p.x, p.z)});
            }
            continue;
        }
        inGap = false;
        const bl::Vec3 base(p.x, ground.Point.y, p.z);
        if (havePrev && !blocked) {
            for (float h : kBodyHeights) {
                const bl::Vec3 from = prevBase + bl::Vec3(0, h, 0);
                const bl::Vec3 to = base + bl::Vec3(0, h, 0);
                const bl::Vec3 dir = to - from;
                const float len = glm::length(dir);
                if (len < 1e-3f) continue;
                std::vector<bl::RaycastHit> hits;
                bl::Physics::RaycastAll(from, dir / len, hits, len, bl::kAllLayers, false);
                for (const auto& hit : hits) {
                    if (!IsScenery(hit.HitCollider)) continue;
                    // A slope the route climbs is ground, not a wall.
                    if (hit.Normal.y > 0.5f) continue;
                    const std::string path = ObjectPath(hit.HitCollider->gameObject());
                    out.push_back(
                        {path, fmt::format("blocks the route at {:.0f} m ({:.1f}, {:.1f}): the finish "
                                           "cannot be reached along it",
                                           d, hit.Point.x, hit.Point.z)});
                    blocked = true;
                    break;
                }
                if (blocked) break;
            }
        }
        prevBase = base;
        havePrev = true;
    }

    // The route must join the start and the finish.
    const bl::Vec3 start = level->StartPos->Position();
    const bl::Vec3 finish = level->EndPoints->transform()->Position();
    const float fromStart = DistanceXZ(route->EvaluatePositionAtDistance(0), start);
    const float toFinish = DistanceXZ(route->EvaluatePositionAtDistance(length), finish);
    if (fromStart > kStartReach)
        out.push_back({ObjectPath(level->StartPos->gameObject()),
                       fmt::format("is {:.0f} m from where the route begins", fromStart)});
    if (toFinish > kFinishReach)
        out.push_back(
            {ObjectPath(level->EndPoints->gameObject()),
             fmt::format("is {:.0f} m from where the route ends: the finish cannot be reached along it",
                         toFinish)});

    // The bus spawns where the start marker stands: nothing solid may be there.
    bl::Transform* sp = level->StartPos.Get();
    bl::RaycastHit ground;
    const float groundY = GroundBelow(sp->Position(), ground) ? ground.Point.y : sp->Position().y - 1.2f;
    std::set<const bl::Collider*> inside;
    for (bl::Collider* c : bl::GameObject::FindObjectsOfType<bl::Collider>()) {
        if (!IsScenery(c) || c == ground.HitCollider) continue;
        for (float x : {-1.1f, 0.f, 1.1f})
            for (float y : {0.7f, 1.6f, 2.6f})
                for (float z : {-5.f, -2.5f, 0.f, 2.5f, 5.f}) {
                    bl::Vec3 p = sp->Position() + sp->Rotation() * bl::Vec3(x, 0, z);
                    p.y = groundY + y;
                    if (!inside.count(c) && Inside(*c, p)) inside.insert(c);
                }
    }
    for (const bl::Collider* c : inside)
        out.push_back(
            {ObjectPath(c->gameObject()),
             fmt::format("is solid where the bus starts ({:.1f}, {:.1f}): the start marker '{}' stands "
                         "inside it",
                         sp->Position().x, sp->Position().z, ObjectPath(sp->gameObject()))});
    return out;
}
