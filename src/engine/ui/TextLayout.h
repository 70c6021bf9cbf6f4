#pragma once
// Lays a UTF-8 string out in a rect: explicit line breaks, word wrapping at spaces
// (a word longer than the line is broken after its last slash, hyphen or underscore
// that fits, else between letters), horizontal and vertical
// alignment, optional best fit (the largest whole size from a range that fits) and
// optional ellipsis (an unwrapped line too long for the rect ends in "..." inside it).
// Positions are in the rect's units with (0,0) at its lower-left corner, y up.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

namespace bl {

class Font;

struct TextLayoutSettings {
    float FontSize = 32;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool Wrap = true;
    float LineSpacing = 1; // multiple of the font's line height
    Vec2 RectSize{100, 100};
    bool BestFit = false;
    int MinSize = 10;
    int MaxSize = 64;
    bool Ellipsis = false;
};

struct LaidGlyph {
    uint32_t Codepoint = 0;
    Vec2 Pen{0}; // left end of the glyph on its baseline
    int Line = 0;
};

struct LaidLine {
    int FirstGlyph = 0;
    int GlyphCount = 0;
    float Width = 0;    // without trailing spaces
    float X = 0;        // left edge after alignment
    float Baseline = 0; // y of the baseline
};

struct TextLayoutResult {
    std::vector<LaidGlyph> Glyphs;
    std::vector<LaidLine> Lines;
    float FontSize = 0; // the size used (best fit may lower it)
    float Height = 0;   // of the whole block
    float Width = 0;    // of the widest line
};

class TextLayout {
public:
    // Fills `out` (its vectors are reused). Spaces produce no glyph.
    void Build(const Font& font, std::string_view utf8, const TextLayoutSettings& settings,
               TextLayoutResult& out);

private:
    void BuildAtSize(const Font& font, float size, const TextLayoutSettings& s, TextLayoutResult& out);
    std::vector<uint32_t> m_codepoints;
};

// Decodes UTF-8; invalid bytes become U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

} // namespace bl
