#pragma once
// std::from_chars for float and double, also where the standard library has only
// the integer overloads (the web toolchain's libc++). Same contract: no leading
// blanks or '+', decimal or exponent form (and inf/nan), `ptr` at the first
// character not taken, `value` untouched on failure, result_out_of_range when the
// number does not fit.
#include <charconv>
#include <string_view>

namespace bl {

std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);

// The implementation over strtof/strtod that FromChars uses where the library has
// no floating from_chars; compiled everywhere so the desktop tests hold it to the
// standard one.
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, float& value);
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, double& value);

} // namespace bl
