#pragma once
// What is left of the notification helper: the reader of the last login time.
// No notification is scheduled anywhere.
#include <chrono>
#include <optional>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class MobileNotifications : public bl::Behaviour {
public:
    static MobileNotifications* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "MobileNotifications"; }

    static constexpr std::string_view LastLoginTimeKey = "LastLoginTime";
    // "yyyy-MM-dd HH:mm:ss", local time.
    static constexpr const char* TimePattern = "%Y-%m-%d %H:%M:%S";

    // Reads the stored last login (defaulting to `now`) and parses it back; stores
    // nothing. A stored text that does not parse gives none (logged) instead of failing.
    static std::optional<std::chrono::system_clock::time_point>
    Test(std::chrono::system_clock::time_point now);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline bl::Ref<MobileNotifications> s_instance;
};
