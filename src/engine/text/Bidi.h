#pragma once
// Right-to-left text in visual order: the embedding levels of one paragraph and the
// reordering of a line's runs by them.
//
// This is the Unicode bidirectional algorithm for paragraphs without explicit
// embedding controls (rules P2-P3, W1-W7, N1-N2, I1-I2, L1 for trailing whitespace,
// L2), with the character classes taken from the Unicode data HarfBuzz carries.
// Captions are plain sentences: right-to-left words with numbers and Latin names
// inside, or the reverse; none carries embeddings, overrides or isolates (those
// controls are dropped as boundary neutrals), and bracket pairs (N0) resolve as
// neutrals. A library (FriBidi) would cover the rest, but its resolver allocates its
// run lists on every call, and a caption that changes each frame (a counter, a timer)
// must lay out without touching the heap; this subset is ~150 lines with a test per
// rule it uses, and spares the web build one more library.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bl {

class Bidi {
public:
    // Levels for `n` codepoints of one paragraph into `levels`. `baseLevel` 0 or 1
    // forces the paragraph's direction; -1 takes it from its first strong letter
    // (left to right when there is none). Returns the paragraph's level.
    int Resolve(const uint32_t* codepoints, size_t n, int baseLevel, uint8_t* levels);
    // True when no codepoint is right to left (the levels are then all 0 for an
    // automatic paragraph): the common case skips the rules.
    static bool AllLeftToRight(const uint32_t* codepoints, size_t n);

    // Visual order of `n` items with the given levels (rule L2): `order[v]` is the
    // logical index shown at visual position v.
    static void Reorder(const uint8_t* levels, size_t n, int* order);

private:
    std::vector<uint8_t> m_types;
};

} // namespace bl
