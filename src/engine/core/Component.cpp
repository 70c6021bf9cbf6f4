/*
 * Ties a component to its object's state: a real change of the enable switch goes through
 * Lifecycle::UpdateLive, and a component without an object has no transform and never counts as
 * active.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"

namespace bl {

Component::~Component() = default;

Transform* Component::transform() const { return m_gameObject ? m_gameObject->transform() : nullptr; }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Lifecycle::UpdateLive(*this);
}

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_gameObject && m_gameObject->ActiveInHierarchy();
}

} // namespace bl
