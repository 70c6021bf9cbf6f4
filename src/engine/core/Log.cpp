/*
 * Passes each log line to the registered observers and then, if its level reaches the minimum, to
 * an spdlog logger on stderr. The observers, the minimum level and the logger live in one static
 * struct whose mutex is held during writes and changes. LogCapture builds on this as an observer
 * that stores lines until it is destroyed.
 */
#include "engine/core/Log.h"

#include <map>
#include <mutex>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace bl {
namespace {

struct LogState {
    std::mutex mutex; // the uploader and HTTP threads log too
    std::map<int, Log::Observer> observers;
    int nextId = 1;
    LogLevel minLevel = LogLevel::Info;
    std::shared_ptr<spdlog::logger> logger;
};

LogState& State() {
    static LogState s;
    if (!s.logger) {
        s.logger = spdlog::stderr_color_mt("busline");
        s.logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        // Opened fully, so minLevel alone decides what is printed.
        s.logger->set_level(spdlog::level::trace);
    }
    return s;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

void Log::Write(LogLevel level, std::string_view line) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Observers also get lines below the minimum level. They run with the non-recursive mutex
    // held, so they must not log or add or remove observers.
    for (auto& [id, obs] : s.observers) obs(level, line);
    // The line goes in as an argument, so braces in it are not read as format fields.
    if (level >= s.minLevel) s.logger->log(ToSpd(level), "{}", line);
}

void Log::SetMinLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.minLevel = level;
}

int Log::AddObserver(Observer observer) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.observers.emplace(id, std::move(observer));
    return id;
}

void Log::RemoveObserver(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.observers.erase(id);
}

LogCapture::LogCapture() {
    m_id = Log::AddObserver([this](LogLevel l, std::string_view t) { lines.push_back({l, std::string(t)}); });
}
LogCapture::~LogCapture() { Log::RemoveObserver(m_id); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts matching lines, not occurrences; an empty fragment matches every line.
int LogCapture::Count(std::string_view fragment) const {
    int n = 0;
    for (auto& l : lines)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

} // namespace bl
