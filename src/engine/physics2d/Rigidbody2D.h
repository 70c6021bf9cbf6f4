#pragma once
// A small 2-D body in the XY plane: the position is the transform's (x, y), the
// velocity is integrated every fixed step by Physics2DSystem (semi-implicit
// Euler, no collisions). Enough for pushed UI or sprite props.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace bl {

enum class ForceMode2D {
    Force,   // newtons, applied over the next fixed step
    Impulse, // newton-seconds, applied at once
};

class Rigidbody2D : public Component {
public:
    std::string_view TypeName() const override { return "Rigidbody2D"; }

    float mass = 1;         // kg; values at or below 0 are treated as 0.0001
    float gravityScale = 1; // times Physics2DSystem::gravity
    float drag = 0;         // linear damping per second
    Vec2 velocity{0, 0};    // units per second

    // World (x, y) of the object.
    Vec2 Position() const;
    void SetPosition(const Vec2& p);

    void AddForce(const Vec2& force, ForceMode2D mode = ForceMode2D::Force);
    Vec2 PendingForce() const { return m_force; }

    // One fixed step of `h` seconds (called by Physics2DSystem).
    void Integrate(float h, const Vec2& gravity);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float SafeMass() const { return mass > 0.0001f ? mass : 0.0001f; }
    Vec2 m_force{0, 0};
    int m_slot = -1;
    friend class Physics2DSystem;
};

} // namespace bl
