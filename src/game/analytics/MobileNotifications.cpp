#include "game/analytics/MobileNotifications.h"

#include <ctime>
#include <iomanip>
#include <sstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/store/PersistentStore.h"

void MobileNotifications::Awake() {
    if (s_instance && s_instance.Get() != this) {
        bl::GameObject::Destroy(gameObject());
        return;
    }
    s_instance = bl::Ref<MobileNotifications>(this);
    bl::GameObject::DontDestroyOnLoad(gameObject());
}

void MobileNotifications::OnDestroy() {
    if (s_instance.Get() == this) s_instance.Reset();
}

std::optional<std::chrono::system_clock::time_point>
MobileNotifications::Test(std::chrono::system_clock::time_point now) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    std::ostringstream out;
    out << std::put_time(&local, TimePattern);
    const std::string text = bl::PersistentStore::Current().GetString(LastLoginTimeKey, out.str());

    std::tm parsed{};
    std::istringstream in(text);
    in >> std::get_time(&parsed, TimePattern);
    if (in.fail() || (in >> std::ws, !in.eof())) {
        bl::Log::Warnf("notifications: stored \"{}\" \"{}\" is not a date; ignored", LastLoginTimeKey, text);
        return std::nullopt;
    }
    parsed.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parsed));
}
