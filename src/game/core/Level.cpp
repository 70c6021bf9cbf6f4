/*
 * Hides the start marker when the level starts, shifts single route points sideways, and names
 * what a level object lacks.
 */
#include "game/core/Level.h"

#include "engine/core/GameObject.h"
#include "engine/spline/Spline.h"
#include "game/core/FinishPoint.h"

void Level::Start() {
    // The start marker is only for the level designer.
    if (StartPos) StartPos->gameObject()->SetActive(false);
}

void Level::SetPathPos(int i, const bl::Vec3& pos) {
    // Without a route, or with an index outside 0 to PointCount() - 1, the call changes nothing.
    if (!Spline || i < 0 || i >= Spline->PointCount()) return;
    bl::Vec3 p = Spline->GetPointPosition(i);
    p.x = pos.x;
    p.z = pos.z;
    Spline->SetPointPosition(i, p);
}

std::string Level::MissingPart(const bl::GameObject* root) {
    const Level* level = root ? root->GetComponent<Level>() : nullptr;
    // The first gap found is the one returned, so later ones show up only after it is filled.
    if (!level) return "a Level component on its root";
    if (!level->StartPos) return "Level.StartPos (the bus start)";
    if (!level->EndPoints) return "Level.EndPoints (a FinishPoint)";
    if (!level->Spline) return "Level.Spline (the route)";
    return "";
}
