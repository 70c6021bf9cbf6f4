/*
 * Writes whole numbers with a language's digit grouping: digits are collected units first, then
 * appended in reverse with separators between the groups.
 */
#include "engine/i18n/NumberFormat.h"

#include <algorithm>

namespace bl {

void NumberFormat::Append(std::string& out, std::int64_t value, const NumberStyle& style) {
    char digits[24];
    int n = 0;
    // Through the unsigned magnitude so INT64_MIN does not overflow.
    std::uint64_t magnitude = value < 0 ? ~std::uint64_t(value) + 1 : std::uint64_t(value);
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) out.push_back('-');
    // At least 1, since a zero secondary group would make the modulo below divide by zero.
    const int primary = std::max(1, style.PrimaryGroup);
    const int secondary = std::max(1, style.SecondaryGroup);
    // With 3 and 2, four digits stay plain (4 < 5) and five are grouped.
    const bool grouped = n >= primary + std::max(1, style.MinimumGroupingDigits);
    // For 1234567 in 3/2, separators follow the digits at i = 5 and i = 3: 12,34,567.
    for (int i = n - 1; i >= 0; --i) {
        out.push_back(digits[i]);
        if (!grouped || i == 0) continue;
        // i digits remain to the right of this one.
        const bool boundary = i == primary || (i > primary && (i - primary) % secondary == 0);
        if (boundary) out.append(style.GroupSeparator);
    }
}

std::string NumberFormat::Format(std::int64_t value, const NumberStyle& style) {
    std::string out;
    Append(out, value, style);
    return out;
}

} // namespace bl
