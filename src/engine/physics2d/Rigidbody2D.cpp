/*
 * Moves 2-D bodies by writing their Transform. Enabling a component lists it with the system,
 * forces gather in m_force, and FixedStep integrates each listed body. A body's m_slot holds its
 * list index, so removal needs no search.
 */
#include "engine/physics2d/Rigidbody2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Physics2DSystem.h"

namespace bl {

Vec2 Rigidbody2D::Position() const {
    const Vec3 p = transform()->Position();
    return {p.x, p.y};
}

void Rigidbody2D::SetPosition(const Vec2& p) {
    Vec3 w = transform()->Position();
    transform()->SetPosition({p.x, p.y, w.z});
}

void Rigidbody2D::AddForce(const Vec2& force, ForceMode2D mode) {
    if (mode == ForceMode2D::Impulse) velocity += force / SafeMass();
    else m_force += force;
}

void Rigidbody2D::Integrate(float h, const Vec2& gravity) {
    velocity += (m_force / SafeMass() + gravity * gravityScale) * h;
    // Drag 2 with h 0.02 keeps 96% of the speed; past drag * h = 1 the body stops instead of
    // reversing.
    if (drag > 0) velocity *= std::max(0.0f, 1.0f - drag * h);
    m_force = {0, 0};
    SetPosition(Position() + velocity * h);
}

void Rigidbody2D::OnEnable() { Engine::Current().System<Physics2DSystem>().Add(this); }

void Rigidbody2D::OnDisable() {
    if (auto* sys = Engine::Current().FindSystem<Physics2DSystem>()) sys->Remove(this);
}

void Physics2DSystem::Add(Rigidbody2D* body) {
    if (body->m_slot >= 0) return;
    body->m_slot = static_cast<int>(m_bodies.size());
    m_bodies.push_back(body);
}

void Physics2DSystem::Remove(Rigidbody2D* body) {
    if (body->m_slot < 0) return;
    // Blanks the entry rather than erasing it, so a removal during FixedStep's loop shifts no
    // other body. The loop's end closes the holes and renumbers the slots.
    if (body->m_slot < static_cast<int>(m_bodies.size()) && m_bodies[body->m_slot] == body)
        m_bodies[body->m_slot] = nullptr;
    body->m_slot = -1;
    m_holes = true;
}

void Physics2DSystem::FixedStep(float stepSeconds) {
    for (size_t i = 0; i < m_bodies.size(); ++i)
        if (Rigidbody2D* b = m_bodies[i]) b->Integrate(stepSeconds, gravity);
    if (m_holes) {
        std::erase(m_bodies, nullptr);
        for (size_t i = 0; i < m_bodies.size(); ++i) m_bodies[i]->m_slot = static_cast<int>(i);
        m_holes = false;
    }
}

} // namespace bl
