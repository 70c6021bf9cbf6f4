#pragma once
// Lays a UTF-8 string out in a rect: shaped (engine/text: HarfBuzz, fallback faces,
// right-to-left runs in visual order), explicit line breaks, wrapping where the script
// allows a break (at spaces; between CJK characters; a word longer than the line after
// its last slash, hyphen or underscore that fits, else between grapheme clusters),
// horizontal and vertical alignment, optional best fit (the largest whole size from a
// range that fits), optional shrink to fit (the set size, or a smaller one down to the
// minimum, so the text fits) and optional ellipsis (an unwrapped line too long for the
// rect ends in "..." inside it). Positions are in the rect's units with (0,0) at its
// lower-left corner, y up. Shaping is done once per Build; sizes are tried on it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/text/LineBreak.h"
#include "engine/text/TextShaper.h"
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
    // Too big for the rect at FontSize: the largest smaller size down to MinSize that
    // fits (an unwrapped line: the rect's width; wrapped lines: the whole rect).
    bool ShrinkToFit = false;
};

struct LaidGlyph {
    uint32_t Codepoint = 0; // the first of its cluster
    Vec2 Pen{0};            // left end of the glyph on its baseline (shaping offsets included)
    int Line = 0;
    uint32_t Glyph = 0; // in its face
    uint16_t Face = 0;  // index in the font's chain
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
    float FontSize = 0;    // the size used (best fit may lower it)
    float Height = 0;      // of the whole block
    float Width = 0;       // of the widest line
    int MissingGlyphs = 0; // characters no face has (drawn as .notdef)
};

class TextLayout {
public:
    // Fills `out` (its vectors are reused). Spaces produce no glyph.
    void Build(const Font& font, std::string_view utf8, const TextLayoutSettings& settings,
               TextLayoutResult& out);

private:
    // The advance of clusters [b, e) of the shaped text at `size`.
    float WidthOf(size_t b, size_t e, float size) const;
    void BuildAtSize(const Font& font, float size, const TextLayoutSettings& s, TextLayoutResult& out);
    void EmitLine(const Font& font, size_t b, size_t e, float size, const TextLayoutSettings& s,
                  TextLayoutResult& out);
    bool Fits(const TextLayoutResult& r, const TextLayoutSettings& s) const;
    std::vector<uint32_t> m_codepoints;
    TextShaper m_shaper;
    ShapedText m_shaped;
    std::vector<BreakKind> m_breaks;
    struct Piece {
        uint32_t Run, Begin, End;
    };
    std::vector<Piece> m_pieces;
    std::vector<uint8_t> m_pieceLevels;
    std::vector<int> m_order;
};

// Decodes UTF-8; invalid bytes become U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

} // namespace bl
