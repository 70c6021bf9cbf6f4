#include "game/core/Level.h"

#include "engine/core/GameObject.h"
#include "engine/spline/Spline.h"

void Level::Start() {
    // The start marker is only for the level designer.
    if (StartPos) StartPos->gameObject()->SetActive(false);
}

void Level::SetPathPos(int i, const bl::Vec3& pos) {
    if (!Spline || i < 0 || i >= Spline->PointCount()) return;
    bl::Vec3 p = Spline->GetPointPosition(i);
    p.x = pos.x;
    p.z = pos.z;
    Spline->SetPointPosition(i, p);
}
