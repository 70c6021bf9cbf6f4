/*
 * Reads a float or double from a character range, through std::from_chars or, where that is chosen
 * at compile time, through a template over strtof and strtod. That template turns away or cuts off
 * what from_chars would not accept, converts a private copy and translates the end position back
 * to the caller's range.
 */
#include "engine/core/Charconv.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace bl {

namespace {

template <typename T> std::from_chars_result Parse(const char* first, const char* last, T& value) {
    const auto fail = std::from_chars_result{first, std::errc::invalid_argument};
    // strtod also takes blanks, '+' and hexadecimal; from_chars takes none of them.
    if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+') return fail;
    const char* digits = first + (*first == '-' ? 1 : 0);
    if (digits == last) return fail;
    // The strto functions read up to a terminating zero, which the range need not have, so they
    // get a copy.
    std::string text(first, last);
    const std::size_t digitsAt = static_cast<std::size_t>(digits - first);
    if (text.size() > digitsAt + 1 && text[digitsAt] == '0' &&
        (text[digitsAt + 1] == 'x' || text[digitsAt + 1] == 'X'))
        text.resize(digitsAt + 1); // "0x1p3" reads as 0, stopping at the 'x'
    if (std::isspace(static_cast<unsigned char>(text[digitsAt])) || text[digitsAt] == '+' ||
        text[digitsAt] == '-')
        return fail;
    char* end = nullptr;
    // A successful conversion does not reset errno, so an ERANGE left by earlier code would be
    // taken for this number's.
    errno = 0;
    const T v = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.c_str(), &end))
                                           : static_cast<T>(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return fail;
    // For "-1.5abc" the end is 4 characters into the copy, so ptr becomes first + 4.
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    value = v;
    return {ptr, std::errc()};
}

} // namespace

std::from_chars_result FromCharsByStrtod(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}

#if defined(_LIBCPP_VERSION)
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}
#else
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
#endif

} // namespace bl
