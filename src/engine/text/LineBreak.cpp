/*
 * Classifies the gap before each codepoint by looking at that codepoint and the one before it. The
 * rules run from strongest to weakest and the first that fits wins, so their order is part of the
 * behaviour.
 */
#include "engine/text/LineBreak.h"

#include <cstddef>

namespace bl {

namespace {
bool IsCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || // radicals, CJK punctuation, kana, ideographs
           (c >= 0xAC00 && c <= 0xD7AF) || // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) || // compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) || // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF); // supplementary ideographs
}
// Characters no line may start with (closing punctuation, small kana, the long-vowel
// mark) and characters no line may end with (opening brackets).
bool NoBreakBefore(uint32_t c) {
    switch (c) {
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF01:
    case 0xFF1F:
    case 0xFF1A:
    case 0xFF1B:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0xFF09:
    case 0x3009:
    case 0x300B:
    case 0x30FC:
    case 0x30FB:
    case 0x3041:
    case 0x3043:
    case 0x3045:
    case 0x3047:
    case 0x3049:
    case 0x3063:
    case 0x3083:
    case 0x3085:
    case 0x3087:
    case 0x30A1:
    case 0x30A3:
    case 0x30A5:
    case 0x30A7:
    case 0x30A9:
    case 0x30C3:
    case 0x30E3:
    case 0x30E5:
    case 0x30E7:
    case '!':
    case '?':
    case '.':
    case ',':
    case ':':
    case ';':
    case ')':
    case ']':
    case '}':
    case '%':
    case 0x2026:
        return true;
    default:
        return false;
    }
}
bool NoBreakAfter(uint32_t c) {
    return c == 0x300C || c == 0x300E || c == 0x3010 || c == 0xFF08 || c == 0x3008 || c == 0x300A ||
           c == '(' || c == '[' || c == '{';
}
} // namespace

bool IsBreakingSpace(uint32_t c) {
    // U+2007, the figure space, is left out because it is non-breaking, as is U+00A0, which no
    // range here covers.
    return c == ' ' || c == '\t' || c == 0x3000 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x205F;
}

void FindBreaks(const std::vector<uint32_t>& cps, const std::vector<uint8_t>& clusterStart,
                std::vector<BreakKind>& kinds) {
    const size_t n = cps.size();
    kinds.assign(n, BreakKind::None);
    // Starts at 1, so the first codepoint keeps None and empty input gives an empty result. For "a
    // b-c" the kinds are None, None, Word, Cluster, Joint.
    for (size_t i = 1; i < n; ++i) {
        // Leaves None inside a cluster and before a space, so in a row of spaces the break falls
        // after the last one.
        if (!clusterStart[i] || IsBreakingSpace(cps[i])) continue;
        const uint32_t prev = cps[i - 1], c = cps[i];
        // Tested ahead of the punctuation rules, so a space allows a break even before a closing
        // bracket. Without a space those rules give None, which rules out even the last-resort
        // Cluster break.
        if (IsBreakingSpace(prev))
            kinds[i] = BreakKind::Word;
        else if (NoBreakBefore(c) || NoBreakAfter(prev))
            kinds[i] = BreakKind::None;
        else if (IsCjk(prev) || IsCjk(c))
            kinds[i] = BreakKind::Word;
        else if (prev == '/' || prev == '-' || prev == '_')
            kinds[i] = BreakKind::Joint;
        else
            kinds[i] = BreakKind::Cluster;
    }
}

} // namespace bl
