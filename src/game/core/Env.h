/*
 * Holds three object lists: one switched off at Awake, and two that OnActive and OnInActive set to
 * opposite states.
 */
#pragma once
// A switch for groups of scene objects.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Env : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "Env"; }

    std::vector<bl::Ref<bl::GameObject>> DisableObjects;
    std::vector<bl::Ref<bl::GameObject>> ObjectsNeedActive;
    std::vector<bl::Ref<bl::GameObject>> ObjectsNeedInActive;

    void OnActive();
    void OnInActive();

protected:
    void Awake() override;
};
