#pragma once
// Text to positioned glyphs with HarfBuzz. A text is cut into runs of one bidi level,
// one script and one face (each character from the first face of the chain that has
// it; spaces, digits and marks stay with the run around them when its face has them),
// and each run is shaped with its face, in the context of its paragraph. Positions are
// for a font of size 1 (multiply by the size), so a layout tries sizes without
// reshaping. Every buffer is kept between calls: reshaping a text made of glyphs seen
// before allocates nothing.
#include <cstdint>
#include <vector>

#include "engine/text/Bidi.h"

struct hb_buffer_t;

namespace bl {

class Font;

struct ShapedGlyph {
    uint32_t Glyph = 0;              // in its face
    uint16_t Face = 0;               // index in the font's chain
    uint32_t Cluster = 0;            // index of the first codepoint of its cluster
    float Advance = 0, X = 0, Y = 0; // size-1 units; X, Y offset from the pen, y up
};

struct ShapedRun {
    uint32_t Begin = 0, End = 0;             // codepoints [Begin, End)
    uint32_t FirstGlyph = 0, GlyphCount = 0; // glyphs in visual order within the run
    uint8_t Level = 0;                       // bidi level (odd: right to left)
    uint16_t Face = 0;
};

struct ShapedText {
    std::vector<ShapedGlyph> Glyphs;
    std::vector<ShapedRun> Runs;         // in logical order
    std::vector<uint8_t> Levels;         // per codepoint
    std::vector<uint8_t> ParagraphLevel; // per codepoint: its paragraph's base level
    // Per codepoint: the advance of the cluster that starts here (0 inside one), and
    // whether one starts here (lines break only there).
    std::vector<float> ClusterAdvance;
    std::vector<uint8_t> ClusterStart;
    int MissingGlyphs = 0; // characters no face of the chain has (drawn as .notdef)
};

class TextShaper {
public:
    TextShaper();
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // Shapes `codepoints`; '\n' separates paragraphs (it and '\r' get no glyph).
    // `baseLevel` -1 finds each paragraph's direction from its text; 0 or 1 forces it.
    void Shape(const Font& font, const std::vector<uint32_t>& codepoints, ShapedText& out,
               int baseLevel = -1);

private:
    void ShapeRun(const Font& font, const std::vector<uint32_t>& cps, ShapedRun& run, uint32_t script,
                  ShapedText& out);
    hb_buffer_t* m_buffer = nullptr;
    Bidi m_bidi;
    std::vector<uint32_t> m_scripts;
    std::vector<int16_t> m_faces;
};

} // namespace bl
