#pragma once
// Where a line may break, by script: between words at spaces (Latin, Cyrillic,
// Arabic, Hindi, Korean...), between any two characters of Chinese and Japanese (and
// Hangul syllables) except before closing punctuation or after an opening bracket, after a
// slash, hyphen or underscore inside a long word, and as a last resort between any
// two grapheme clusters. Never inside a cluster: a consonant keeps its vowel signs, a
// base its marks. Thai, written without spaces, breaks at its spaces and else between
// clusters.
#include <cstdint>
#include <vector>

namespace bl {

enum class BreakKind : uint8_t {
    None,    // inside a cluster, or before a space (spaces hang at the line's end)
    Word,    // after spaces, or between CJK characters
    Joint,   // after '/', '-' or '_'
    Cluster, // anywhere else a cluster starts
};

// Fills `kinds[i]` with the kind of break before codepoint i (kinds[0] is None).
// `clusterStart` marks the codepoints that start a grapheme cluster.
void FindBreaks(const std::vector<uint32_t>& codepoints, const std::vector<uint8_t>& clusterStart,
                std::vector<BreakKind>& kinds);

bool IsBreakingSpace(uint32_t cp);

} // namespace bl
