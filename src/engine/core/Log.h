#pragma once
// Platform log with levels, written through spdlog. Game-defined lines are passed
// through verbatim, so callers format them exactly as the game defines them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/fmt/fmt.h>

namespace bl {

enum class LogLevel { Debug, Info, Warn, Error };

namespace Log {

void Write(LogLevel level, std::string_view line);
inline void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
inline void Info(std::string_view line) { Write(LogLevel::Info, line); }
inline void Warn(std::string_view line) { Write(LogLevel::Warn, line); }
inline void Error(std::string_view line) { Write(LogLevel::Error, line); }

template <class... A> void Debugf(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Infof(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Warnf(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Errorf(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}

// Lines below this level are dropped (default Info; --verbose lowers it to Debug).
void SetMinLevel(LogLevel level);

// Extra observers of every line (tests assert on log lines through this). The
// returned id removes the observer again.
using Observer = std::function<void(LogLevel, std::string_view)>;
int AddObserver(Observer observer);
void RemoveObserver(int id);

} // namespace Log

// Collects log lines for the lifetime of the object; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;

private:
    int m_id;
};

} // namespace bl
