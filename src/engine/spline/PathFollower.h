#pragma once
// Moves its object along a spline at a speed, facing along the route.
#include "engine/core/Behaviour.h"
#include "engine/spline/Spline.h"

namespace bl {

class PathFollower : public Behaviour {
public:
    std::string_view TypeName() const override { return "PathFollower"; }

    Ref<Spline> spline;
    bool following = true;   // on/off switch
    float speed = 1.5f;      // metres per second of game time
    float startPosition = 0; // metres along the spline where SetToStart places the object
    bool loop = true;        // wrap at the end (otherwise stop there)
    bool orient = true;      // face along the tangent

    float Position() const { return m_distance; }
    // Places the object at `metres` along the spline at once.
    void SetPosition(float metres);
    void SetToStart() { SetPosition(startPosition); }

protected:
    void Start() override;
    void Update() override;

private:
    void Apply();
    float m_distance = 0;
};

} // namespace bl
