#pragma once
// Component's forwarding templates need GameObject; included at the end of GameObject.h.

namespace bl {
template <class T> T* Component::GetComponent() const { return m_gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return m_gameObject->GetComponentInParent<T>(); }
} // namespace bl
