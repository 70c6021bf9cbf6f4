#pragma once
// Holder of one plain service per type. Create builds a fresh T (its parameterless
// constructor may be private if T befriends Singleton<T>) and replaces any earlier
// one; Destroy only drops the holder's reference, so whoever still holds the
// service (the registry does) keeps it alive.
#include <memory>

namespace GGame {

template <class T> class Singleton {
public:
    Singleton() = delete;

    static void Create() { s_instance = std::shared_ptr<T>(new T()); }
    static T* Instance() { return s_instance.get(); }
    static std::shared_ptr<T> SharedInstance() { return s_instance; }
    static void Destroy() { s_instance.reset(); }

private:
    static inline std::shared_ptr<T> s_instance;
};

} // namespace GGame
