/*
 * Builds the pseudo-language's captions from another table's by swapping letters, padding and
 * bracketing, while keeping placeholders usable by Placeholders::Format.
 */
#include "engine/i18n/PseudoLocale.h"

namespace bl {

// Skips UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts once.
size_t PseudoLocale::CodePoints(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string PseudoLocale::Transform(std::string_view english, const std::map<char, std::string>& accents) {
    std::string out = "[";
    out.reserve(english.size() * 2 + 8);
    bool inPlaceholder = false;
    for (size_t i = 0; i < english.size(); ++i) {
        const char c = english[i];
        if ((c == '{' || c == '}') && i + 1 < english.size() && english[i + 1] == c) {
            // Kept doubled, since the result is formatted later and a single brace could open a
            // placeholder.
            out.append(2, c);
            ++i;
            continue;
        }
        if (c == '{') inPlaceholder = true;
        if (c == '}') inPlaceholder = false;
        auto it = inPlaceholder ? accents.end() : accents.find(c);
        if (it != accents.end())
            out += it->second;
        else
            out.push_back(c);
    }
    // 40 % longer than English counts the brackets; at least one pad keeps the
    // closing bracket apart from the caption's last letter.
    const size_t n = CodePoints(english);
    // 1.4 times n, rounded up. "Hold to drive" has 13, so the target is 19: 16 with brackets and
    // space, then three pads.
    const size_t target = (n * 14 + 9) / 10;
    size_t have = CodePoints(out) + 1;
    out.push_back(' ');
    ++have;
    while (have < target) {
        out.push_back('~');
        ++have;
    }
    out.push_back(']');
    return out;
}

// The two tables must differ, because clearing spec first would empty the source.
void PseudoLocale::Derive(StringTable& spec, const StringTable& source) {
    spec.Strings.clear();
    for (const auto& [key, value] : source.Strings)
        spec.Strings.emplace(key, Transform(value, spec.PseudoAccents));
}

} // namespace bl
