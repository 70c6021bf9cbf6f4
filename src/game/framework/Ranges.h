#pragma once
// Value ranges read from tuning data.
#include <cstddef>
#include <optional>
#include <string_view>

struct IntRange {
    int Min = 0;
    int Max = 0;
    bool In(int v) const { return Min <= v && v <= Max; }
};

struct FloatRange {
    float Min = 0;
    float Max = 0;

    float Midlle() const { return (Min + Max) * 0.5f; }
    float Distance() const { return Max - Min; }
    // Where x lies in the range: 0 at Min, 1 at Max; not clamped.
    float Percent(float x) const { return (x - Min) / (Max - Min); }

    // "0.5-1.5" -> {0.5, 1.5}: split at every '-', the first two pieces are Min and
    // Max. A negative bound cannot be written this way. Empty when there are fewer
    // than two pieces or either is not a number.
    static std::optional<FloatRange> Parse(std::string_view s);
};

// Ranges compare by Min only (to 0.0001); Max is ignored on purpose.
struct FloatRangeCompare {
    bool Equals(const FloatRange& x, const FloatRange& y) const;
    std::size_t GetHashCode(const FloatRange& r) const;
    // For unordered containers.
    bool operator()(const FloatRange& x, const FloatRange& y) const { return Equals(x, y); }
    std::size_t operator()(const FloatRange& r) const { return GetHashCode(r); }
};
