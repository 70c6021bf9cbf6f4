#pragma once
// The finish trigger: the bus entering it during play wins the level.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class FinishPoint : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "FinishPoint"; }

    bl::Ref<bl::GameObject> Arrow;

    void OnTriggerEnter(bl::Collider& other) override;
    // Level authoring aid: puts the finish on the ground beneath it.
    void AlignOnSurface();
};
