#pragma once
// Base of everything that lives in a scene. Each object shares a small life record
// with every Ref that points at it; destruction clears the record, so a Ref reads
// as none afterwards without any registry lookup.
#include <cstdint>
#include <memory>
#include <string>

namespace bl {

class Object;

struct ObjectLife {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<ObjectLife>& Life() const { return m_life; }
    std::uint64_t InstanceId() const { return m_id; }
    // True from the Destroy request until the object is gone at the end of the frame.
    bool IsDestroying() const { return m_destroying; }

    std::string name;

protected:
    friend class Engine;
    friend class GameObject;
    bool m_destroying = false;

private:
    std::shared_ptr<ObjectLife> m_life;
    std::uint64_t m_id;
};

// A checked, non-owning handle: `if (ref)` is the one test for "is there a live X".
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : m_life(p ? p->Life() : nullptr), m_ptr(p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(o.Get()) {}

    T* Get() const { return (m_life && m_life->object) ? m_ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); }
    void Reset() {
        m_life.reset();
        m_ptr = nullptr;
    }
    // Same target (both none counts as equal).
    template <class U> bool operator==(const Ref<U>& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    std::shared_ptr<ObjectLife> m_life;
    T* m_ptr = nullptr;
};

} // namespace bl
