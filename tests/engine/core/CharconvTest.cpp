/*
 * Runs bl::FromCharsByStrtod and std::from_chars over one table of strings, once as float and once
 * as double, and compares error code, stop position and value. A separate test gives bl::FromChars
 * part of a longer buffer to check that it respects the end pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Charconv.h"

namespace {

// The strtod-based parser stands in for std::from_chars on the web; here it must
// agree with the standard one on every input, in value, error and where it stops.
const char* const kInputs[] = {
    "0",
    "-0",
    "1.5",
    "-2.25",
    "3e2",
    "1E-3",
    ".5",
    "5.",
    "12abc",
    "1.5 ",
    "007",
    "1e",
    "1e+",
    "",
    "-",
    "+1",
    " 1",
    "\t1",
    "abc",
    "0x10",
    "-0x1p3",
    "inf",
    "-inf",
    "nan",
    "infinity",
    "1e400",
    "-1e400",
    "1e-400",
    "340282356779733661637539395458142568448",
    "1.17549435e-38",
    "123456789012345678901234567890",
    "--1",
    "-+1",
    "- 1",
    "1,5",
};

template <typename T> void ExpectSameAsStandard(const std::string& in) {
    SCOPED_TRACE("input \"" + in + "\"");
    const char* first = in.data();
    const char* last = in.data() + in.size();
    // Both outputs start at 42, so a parser that writes its output on a failed parse, where the
    // standard one leaves it alone, shows up as a difference in value.
    T mine = T(42), standard = T(42);
    const auto m = bl::FromCharsByStrtod(first, last, mine);
    const auto s = std::from_chars(first, last, standard);
    EXPECT_EQ(m.ec, s.ec);
    EXPECT_EQ(m.ptr - first, s.ptr - first);
    // NaN is unequal to itself, so EXPECT_EQ would fail here even when both parsers agree.
    if (std::isnan(standard))
        EXPECT_TRUE(std::isnan(mine));
    else
        EXPECT_EQ(mine, standard);
}

TEST(Charconv, StrtodParserMatchesStandardFromCharsForFloat) {
    for (const char* in : kInputs)
        ExpectSameAsStandard<float>(in);
}

TEST(Charconv, StrtodParserMatchesStandardFromCharsForDouble) {
    for (const char* in : kInputs)
        ExpectSameAsStandard<double>(in);
}

TEST(Charconv, ReadsOnlyTheGivenRange) {
    const std::string text = "1.25e3";
    double v = 0;
    // The range ends before "e3"; reading past it would give 1250.
    const auto r = bl::FromChars(text.data(), text.data() + 4, v); // "1.25"
    EXPECT_EQ(r.ec, std::errc());
    EXPECT_EQ(r.ptr, text.data() + 4);
    EXPECT_EQ(v, 1.25);
}

} // namespace
