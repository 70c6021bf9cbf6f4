/*
 * Keeps a single instance across scene loads and reads the stored last login time back as a time
 * point, treating the text as local time.
 */
#include "game/analytics/MobileNotifications.h"

#include <cstdio>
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
    // With nothing stored, the current time comes back as text and is parsed like a stored one,
    // losing only its fraction of a second.
    const std::string text = bl::PersistentStore::Current().GetString(LastLoginTimeKey, out.str());

    // The whole text must be the pattern: a date alone or trailing words do not count.
    std::tm parsed{};
    // Filled by %n, which sscanf reaches only after all six numbers and does not count as a field.
    int consumed = -1;
    const int fields =
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &parsed.tm_year, &parsed.tm_mon,
                    &parsed.tm_mday, &parsed.tm_hour, &parsed.tm_min, &parsed.tm_sec, &consumed);
    if (fields != 6 || consumed != static_cast<int>(text.size())) {
        bl::Log::Warnf("notifications: stored \"{}\" \"{}\" is not a date; ignored", LastLoginTimeKey, text);
        return std::nullopt;
    }
    // tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    parsed.tm_year -= 1900;
    parsed.tm_mon -= 1;
    // Lets mktime work out whether daylight saving applied on that date.
    parsed.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parsed));
}
