/*
 * Finds and fills numbered placeholders in captions. Scan is the strict check that reports which
 * indices a text uses, while Format is lenient and copies what it cannot fill. Both treat doubled
 * braces first and share ReadIndex, so they agree on what a placeholder is.
 */
#include "engine/i18n/Placeholders.h"

namespace bl::Placeholders {

namespace {

// The highest bit of a 32-bit set; Scan shifts by the index, so a larger one must never get
// through.
constexpr int kMaxIndex = 31;

// At text[i] == '{': the index of a placeholder "{N}" and its length, or -1.
int ReadIndex(std::string_view text, size_t i, size_t& length) {
    size_t j = i + 1;
    int index = 0;
    // Stops once the index passes the limit, so a long run of digits cannot overflow: "{99999}"
    // ends at 99 and is refused.
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && index <= kMaxIndex) {
        index = index * 10 + (text[j] - '0');
        ++j;
    }
    if (j == i + 1 || j >= text.size() || text[j] != '}' || index > kMaxIndex) return -1;
    length = j - i + 1;
    return index;
}

} // namespace

bool Scan(std::string_view text, unsigned& used, std::string& why) {
    used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Tested before placeholders, so "{{0}" is a literal brace followed by "0}". A lone
        // closing brace is accepted.
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            ++i;
            continue;
        }
        if (c != '{') continue;
        size_t length = 0;
        const int index = ReadIndex(text, i, length);
        if (index < 0) {
            const size_t end = text.find('}', i);
            why = "bad placeholder \"" +
                  std::string(text.substr(i, end == std::string_view::npos ? 8 : end - i + 1)) +
                  "\" (placeholders are {0} to {31}; write {{ for a brace)";
            return false;
        }
        used |= 1u << index;
        // One less than the length, because the loop adds the last step.
        i += length - 1;
    }
    return true;
}

std::string Format(std::string_view text, const std::string_view* args, size_t count) {
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t length = 0;
        const int index = c == '{' ? ReadIndex(text, i, length) : -1;
        if (index >= 0 && size_t(index) < count) {
            // Appended without another scan, so braces inside an argument stay plain text.
            out.append(args[index]);
            i += length - 1;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string Describe(unsigned used) {
    std::string out;
    for (int i = 0; i <= kMaxIndex; ++i) {
        if (!(used & (1u << i))) continue;
        if (!out.empty()) out += ", ";
        out += "{" + std::to_string(i) + "}";
    }
    return out.empty() ? "none" : out;
}

} // namespace bl::Placeholders
