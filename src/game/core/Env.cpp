/*
 * Switches two object groups in opposite directions and turns a third off on Awake; empty
 * references are skipped.
 */
#include "game/core/Env.h"

namespace {
void SetAll(const std::vector<bl::Ref<bl::GameObject>>& objects, bool active) {
    for (const auto& o : objects)
        if (o) o->SetActive(active);
}
} // namespace

void Env::Awake() {
    SetAll(DisableObjects, false);
}

void Env::OnActive() {
    SetAll(ObjectsNeedActive, true);
    SetAll(ObjectsNeedInActive, false);
}

void Env::OnInActive() {
    SetAll(ObjectsNeedActive, false);
    SetAll(ObjectsNeedInActive, true);
}
