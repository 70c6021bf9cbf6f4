#pragma once
// The boot object of the first scene: after a short wait it replaces the boot
// scene by "Main" and then removes itself. Only the first boot object runs; any
// later one destroys itself when it is created.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

class Launch : public bl::Behaviour {
public:
    static Launch* Instance() { return s_instance.Get(); }

    // Clears Instance and destroys the boot object.
    void Close();

    std::string_view TypeName() const override { return "Launch"; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bl::Task Boot();

    bool m_duplicate = false;
    static inline bl::Ref<Launch> s_instance;
};
