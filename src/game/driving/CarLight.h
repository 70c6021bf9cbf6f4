#pragma once
// A group of lamp objects (meshes, lights) switched on and off together.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class CarLight : public bl::Component {
public:
    std::string_view TypeName() const override { return "CarLight"; }

    std::vector<bl::Ref<bl::GameObject>> Visuals;

    void Show();
    void Hide();
    // Set-up aid for template authors: every descendant object, active or not, but
    // not this light's own object.
    void AddAllChildren();
};
