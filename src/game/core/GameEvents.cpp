/*
 * Declares the game's events on one shared module and implements the rating event, which builds a
 * store page address from settings and opens it.
 */
#include "game/core/GameEvents.h"

#include <cctype>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "services/settings/Settings.h"

EventModule& GameEventModule() {
    // Built on first call, so it is ready whichever static initialiser asks for it first.
    static EventModule module;
    return module;
}

GEVENT(GameEventModule, StartGameSoloEvent, "StartGameSolo");
GEVENT(GameEventModule, StartGameVersusEvent, "StartGameVersus");
GEVENT(GameEventModule, GotoShopEvent, "GotoShop");
GEVENT(GameEventModule, RateEvent, "Rate");
GEVENT(GameEventModule, ShowRankEvent, "ShowRank");

namespace {

// RFC 3986: unreserved characters stay, everything else is percent-encoded.
std::string UrlEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned matters: a negative char would be invalid for isalnum and would index outside the
    // hex table.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // A slash, byte 2F, becomes %2F.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

} // namespace

std::string RateEvent::StorePageUrl() {
    const auto& app = bl::svc::Settings::Group("app");
    const std::string base = app.String("store_page_url");
    const std::string package = app.String("package_id");
    if (base.empty() || package.empty()) {
        bl::Log::Error(
            "Rate: settings app.store_page_url and app.package_id are required to open the store page");
        return {};
    }
    // Only the package is encoded; the base is used as it stands, so it must already end where the
    // package belongs.
    return base + UrlEncode(package);
}

void RateEvent::Run() {
    const std::string url = StorePageUrl();
    if (!url.empty()) bl::Device::OpenURL(url);
}
