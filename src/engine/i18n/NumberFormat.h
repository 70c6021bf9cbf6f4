#pragma once
// How a language writes whole numbers players read (coin counts, prices, levels):
// the digit-group separator and the group sizes, from the language's string table.
#include <cstdint>
#include <string>
#include <string_view>

namespace bl {

struct NumberStyle {
    std::string GroupSeparator = ",";
    // Digits in the group next to the units, then in every group further left:
    // 3/3 gives 1,234,567; the Indian 3/2 gives 12,34,567.
    int PrimaryGroup = 3;
    int SecondaryGroup = 3;
    // Fewer digits than PrimaryGroup + this stay ungrouped: 2 keeps Spanish "1234"
    // but writes "12.345".
    int MinimumGroupingDigits = 1;
};

class NumberFormat {
public:
    // Appends value in the style to out (no allocation once out has the capacity).
    static void Append(std::string& out, std::int64_t value, const NumberStyle& style);
    static std::string Format(std::int64_t value, const NumberStyle& style);
};

} // namespace bl
