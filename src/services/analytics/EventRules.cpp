/*
 * Tests events before they are queued and reports the first fault found as text. Fields of game
 * events go through CheckPart, names and values of the event log through CheckLogEvent and
 * CheckLogParam, and both ways end in Printable and ValidUtf8. Lengths are compared in bytes, so a
 * letter of two UTF-8 bytes uses up two.
 */
#include "services/analytics/EventRules.h"

#include <cmath>
#include <cstdint>

namespace bl::svc {

namespace {

// Reads unsigned char because bytes from 0x80 up could be negative in a plain char and count as
// below 0x20; this way multi-byte text passes and is left to ValidUtf8.
bool Printable(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// A field that becomes one part of a ":"-joined event id.
std::string CheckPart(const char* what, std::string_view part, std::size_t maxLength) {
    if (part.empty()) return std::string(what) + " is empty";
    if (part.size() > maxLength)
        return std::string(what) + " is longer than " + std::to_string(maxLength) + " characters";
    if (part.find(':') != std::string_view::npos) return std::string(what) + " contains ':'";
    if (!Printable(part)) return std::string(what) + " contains a control character";
    if (!EventRules::ValidUtf8(part)) return std::string(what) + " is not valid UTF-8";
    return {};
}

} // namespace

// Decodes one character per round. The lead byte gives the number of continuation bytes and the
// top bits of cp, then each continuation byte adds six bits: c3 a9 starts with cp 3 and becomes (3
// << 6) | 0x29 = 0xe9.
bool EventRules::ValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            extra = 1, cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2, cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3, cp = c & 0x07;
        } else {
            return false; // a continuation byte first, an overlong lead (c0, c1) or beyond f4
        }
        // The lead byte is part of end - p, hence <=: with extra 2, three bytes must be left. This
        // has to precede the reads of p[i].
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3f);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        p += extra + 1;
    }
    return true;
}

// Cuts the id at its colons and checks the pieces in turn. "a::b" fails on its empty second part,
// and "a:" fails as well, because the search after the last colon yields one more, empty part.
std::string EventRules::CheckDesign(std::string_view eventId, std::optional<double> value) {
    if (eventId.empty()) return "design event id is empty";
    std::size_t parts = 0, start = 0;
    while (true) {
        std::size_t colon = eventId.find(':', start);
        std::string_view part =
            eventId.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (++parts > MaxDesignParts) return "design event id has more than 5 parts";
        if (auto err = CheckPart("design event id part", part, MaxDesignPartLength); !err.empty()) return err;
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    // An absent value passes; NaN and infinity have no notation in JSON.
    if (value && !std::isfinite(*value)) return "design event value is not a finite number";
    return {};
}

std::string EventRules::CheckProgression(std::string_view part1, std::string_view part2,
                                         std::string_view part3) {
    if (part1.empty()) return "progression part 1 is missing";
    // Tested before the field checks so that a gap gets its own message.
    if (part2.empty() && !part3.empty()) return "progression part 3 given without part 2";
    if (auto err = CheckPart("progression part 1", part1, MaxFieldLength); !err.empty()) return err;
    if (!part2.empty())
        if (auto err = CheckPart("progression part 2", part2, MaxFieldLength); !err.empty()) return err;
    if (!part3.empty())
        if (auto err = CheckPart("progression part 3", part3, MaxFieldLength); !err.empty()) return err;
    return {};
}

std::string EventRules::CheckResource(std::string_view currency, double amount, std::string_view itemType,
                                      std::string_view itemId) {
    // NaN compares false with <= 0, so it takes isfinite to stop it. Zero is refused too.
    if (!std::isfinite(amount) || amount <= 0) return "resource amount must be a positive number";
    if (auto err = CheckPart("resource currency", currency, MaxFieldLength); !err.empty()) return err;
    if (auto err = CheckPart("resource item type", itemType, MaxFieldLength); !err.empty()) return err;
    if (auto err = CheckPart("resource item id", itemId, MaxFieldLength); !err.empty()) return err;
    return {};
}

std::string EventRules::CheckAd(std::string_view networkName, std::string_view placement,
                                std::optional<long long> durationMs) {
    if (auto err = CheckPart("ad network name", networkName, MaxFieldLength); !err.empty()) return err;
    if (auto err = CheckPart("ad placement", placement, MaxFieldLength); !err.empty()) return err;
    // A missing duration and a duration of 0 both pass.
    if (durationMs && *durationMs < 0) return "ad duration is negative";
    return {};
}

std::string EventRules::CheckLogEvent(std::string_view name) {
    if (name.empty()) return "event name is empty";
    if (name.size() > MaxLogNameLength) return "event name is longer than 40 characters";
    if (!Printable(name)) return "event name contains a control character";
    if (!ValidUtf8(name)) return "event name is not valid UTF-8";
    return {};
}

std::string EventRules::CheckLogParam(std::string_view name, std::string_view value) {
    // Cuts off the six characters of "event ", turning "event name is empty" into "parameter name
    // is empty"; messages of CheckLogEvent must keep that start.
    if (auto err = CheckLogEvent(name); !err.empty()) return "parameter " + err.substr(6);
    // An empty value is accepted, unlike an empty name.
    if (value.size() > MaxLogValueLength) return "parameter value is longer than 100 characters";
    if (!Printable(value)) return "parameter value contains a control character";
    if (!ValidUtf8(value)) return "parameter value is not valid UTF-8";
    return {};
}

} // namespace bl::svc
