#pragma once
// One font file: HarfBuzz shapes with it, FreeType rasterises its glyphs. The bytes
// stay in memory for both. Faces are numbered in load order (Id), which keys their
// glyphs in the shared atlas.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct hb_font_t;

namespace bl {

struct GlyphBitmap {
    int Width = 0, Height = 0;
    int Left = 0, Top = 0;       // of the bitmap relative to the pen, pixels, y up
    std::vector<uint8_t> Pixels; // Width x Height coverage, rows top down
};

class FontFace {
public:
    ~FontFace();
    // The face in `path` (a .ttf or .otf), or null with the reason in `why`. The file
    // is checked for a sound structure before either library reads it.
    static std::unique_ptr<FontFace> Load(const std::string& path, std::string& why);

    const std::string& Path() const { return m_path; }
    uint16_t Id() const { return m_id; }
    hb_font_t* Hb() const { return m_hb; }
    int UnitsPerEm() const { return m_upem; }
    int GlyphCount() const;
    // The glyph for a character, 0 (.notdef) when the face has none.
    uint32_t GlyphFor(uint32_t codepoint) const;
    bool Has(uint32_t codepoint) const { return GlyphFor(codepoint) != 0; }
    // Horizontal advance of a glyph in font units.
    int Advance(uint32_t glyph) const;
    // Rasterises a glyph at an em size in pixels into `out` (its pixels reused).
    bool Rasterise(uint32_t glyph, float emPixels, GlyphBitmap& out);

private:
    FontFace() = default;
    std::string m_path;
    std::vector<unsigned char> m_data;
    uint16_t m_id = 0;
    int m_upem = 1000;
    hb_font_t* m_hb = nullptr;
    struct FreeTypeFace;
    std::unique_ptr<FreeTypeFace> m_ft;
};

} // namespace bl
