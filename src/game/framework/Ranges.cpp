/*
 * Turns text such as "0.5-1.5" into a pair of floats, and supplies equality and hashing for
 * ranges. Parse cuts the text at dashes and hands the first two pieces to ParseNumber; one bad
 * piece rejects the whole range.
 */
#include "game/framework/Ranges.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "engine/core/Charconv.h"

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

std::optional<float> ParseNumber(std::string_view s) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    float v = 0;
    auto [end, ec] = bl::FromChars(s.data(), s.data() + s.size(), v);
    // The number must use up the whole trimmed piece, so " 1.5 " gives 1.5 but "1.5x" gives
    // nothing.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

} // namespace

std::optional<FloatRange> FloatRange::Parse(std::string_view s) {
    const size_t dash = s.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view first = s.substr(0, dash);
    std::string_view rest = s.substr(dash + 1);
    // "1-2-3" leaves "2-3" in rest and yields {1, 2}; "-1-2" has an empty first piece and is
    // rejected.
    std::string_view second = rest.substr(0, rest.find('-'));
    auto mn = ParseNumber(first);
    auto mx = ParseNumber(second);
    if (!mn || !mx) return std::nullopt;
    return FloatRange{*mn, *mx};
}

bool FloatRangeCompare::Equals(const FloatRange& x, const FloatRange& y) const {
    return std::fabs(x.Min - y.Min) < 0.0001f;
}

std::size_t FloatRangeCompare::GetHashCode(const FloatRange& r) const { return std::hash<float>{}(r.Min); }
