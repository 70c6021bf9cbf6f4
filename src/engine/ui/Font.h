#pragma once
// A TrueType font (stb_truetype): metrics for layout in any size, and glyphs baked
// per pixel size on first use into single-channel pages (2048x2048) that the
// overlay batch draws as alpha. The pages are shared by every font: texts in
// different sizes and fonts share a page, so they batch together, and a font with
// few sizes does not hold a page of its own (4 MB here and 4 MB in the driver). Fonts are cached by path; a
// missing or broken file is reported once with its path, and callers skip their text.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

namespace bl {

struct BakedGlyph {
    // Quad relative to the pen on the baseline, pixels of the atlas's size, y down.
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    Vec4 Uv{0}; // u0, v0 (top), u1, v1
};

struct GlyphAtlas {
    int PixelSize = 0;
    TexturePtr Atlas;
    std::array<BakedGlyph, 256> Glyphs{}; // Latin-1
    const BakedGlyph& Get(uint32_t codepoint) const;
};

class Font {
public:
    ~Font();
    // The font at `path`, or null (reported once per path).
    static std::shared_ptr<Font> Load(const std::string& path);
    // DejaVu Sans (or its bold cut) from the system fonts.
    static std::shared_ptr<Font> Default(bool bold = false);
    static const std::string& DefaultPath(bool bold);
    // Drops the cache (tests).
    static void ClearCache();

    const std::string& Path() const { return m_path; }
    // Metrics for a font size in any unit (the size is the line's ascent-to-descent span).
    float Ascent(float size) const;
    float Descent(float size) const; // negative: below the baseline
    float LineHeight(float size) const;
    float Advance(uint32_t codepoint, float size) const;
    float Kerning(uint32_t a, uint32_t b, float size) const;
    // Latin-1 is baked; anything else is drawn as '?'.
    static uint32_t Drawable(uint32_t codepoint) {
        return codepoint < 256 && codepoint >= 32 ? codepoint : '?';
    }

    // The atlas for a pixel size (clamped to 6..96; larger text scales that one up).
    const GlyphAtlas& AtlasFor(int pixelSize);
    static int ClampPixelSize(int px);
    // Pages this font's sizes are baked into (shared with other fonts).
    int PageCount() const { return int(m_pages.size()); }
    static constexpr int PageSize = 2048;

private:
    Font() = default;
    float Scale(float size) const;
    std::string m_path;
    std::vector<unsigned char> m_data;
    std::unique_ptr<struct FontInfoHolder> m_info;
    int m_ascent = 0, m_descent = 0, m_lineGap = 0;
    std::array<float, 256> m_advance{}; // font units, Latin-1
    std::unordered_map<int, std::unique_ptr<GlyphAtlas>> m_atlases;
    std::vector<std::shared_ptr<struct AtlasPage>> m_pages;
};

} // namespace bl
