/*
 * Funnels all three log operations into one writer, which tests its two flags separately, so a
 * message can reach the log, a toast, both or neither.
 */
#include "game/ads/Logger.h"

#include <string>

#include "engine/core/Log.h"
#include "game/screens/ToastMessage.h"

namespace {

void Write(std::string_view message) {
    if (Logger::Enable) {
        std::string line;
        // Five is the length of the "[ads]" prefix.
        line.reserve(5 + message.size());
        line.append("[ads]").append(message);
        bl::Log::Info(line);
    }
    if (Logger::DEBUG) ToastMessage::Instance().showToastOnUiThread(message);
}

} // namespace

void Logger::Log(std::string_view message) {
    Write(message);
}

void Logger::LogWarning(std::string_view message) {
    Write(message);
}

void Logger::LogError(std::string_view message) {
    Write(message);
}
