/*
 * Wins the level when an object carrying a Bus enters the trigger during play, and can drop the
 * finish onto the surface below.
 */
#include "game/core/FinishPoint.h"

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/core/GamePlay.h"
#include "game/driving/Bus.h"

void FinishPoint::OnTriggerEnter(bl::Collider& other) {
    GamePlay* game = GamePlay::Instance();
    if (!game || !game->IsPlaying()) return;
    if (!other.gameObject()->GetComponent<Bus>()) return; // traffic and props do not finish
    if (Arrow) Arrow->SetActive(false);
    game->GameSuccess();
}

void FinishPoint::AlignOnSurface() {
    // Starting 1 unit higher lets the ray meet ground level with the finish. If only its own
    // colliders are hit, the position stays unchanged.
    const bl::Vec3 origin = transform()->Position() + bl::Vec3(0, 1, 0);
    std::vector<bl::RaycastHit> hits;
    bl::Physics::RaycastAll(origin, bl::Vec3(0, -1, 0), hits, INFINITY, bl::kAllLayers, true, 100);
    for (const auto& hit : hits) {
        if (hit.HitTransform && hit.HitTransform->IsChildOf(transform())) continue; // its own colliders
        bl::Vec3 p = transform()->Position();
        p.y = hit.Point.y + 0.001f;
        transform()->SetPosition(p);
        return;
    }
}
