/*
 * Checks that whole numbers are grouped as a NumberStyle asks, including negative ones.
 */
#include "engine/i18n/NumberFormat.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace bl {
namespace {

TEST(NumberFormatTest, GroupsDigitsInTheStyle) {
    // Separator, size of the last group, size of the groups before it, and the digits needed
    // before the first separator. With 2 as the last value, 1234 stays whole and 12345 becomes
    // 12.345.
    const NumberStyle western{",", 3, 3, 1};
    const NumberStyle indian{",", 3, 2, 1};
    const NumberStyle spanish{".", 3, 3, 2};
    const NumberStyle french{"\u202f", 3, 3, 1};
    struct Case {
        const NumberStyle* style;
        std::int64_t value;
        const char* expected;
    };
    // The smallest value has no positive counterpart in 64 bits, so simply negating it would
    // overflow.
    const Case cases[] = {
        {&western, 0, "0"},
        {&western, 999, "999"},
        {&western, 1000, "1,000"},
        {&western, 1234567, "1,234,567"},
        {&western, -12345, "-12,345"},
        {&western, std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
        {&indian, 1234, "1,234"},
        {&indian, 1234567, "12,34,567"},
        {&indian, 123456789, "12,34,56,789"},
        {&spanish, 1234, "1234"},
        {&spanish, 12345, "12.345"},
        {&spanish, 1234567, "1.234.567"},
        {&french, 12345, "12\u202f345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormat::Format(c.value, *c.style), c.expected) << c.value;
}

} // namespace
} // namespace bl
