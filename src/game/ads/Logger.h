#pragma once
// The ad layer's own log channel. Silent unless Enable is on: then each message is
// written to the platform log as "[ads]" directly followed by its text (one level
// for all three operations). DEBUG additionally shows each message as a toast.
#include <string_view>

class Logger {
public:
    static inline bool DEBUG = false;
    static inline bool Enable = false;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
};
