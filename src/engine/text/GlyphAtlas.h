#pragma once
// Every rasterised glyph of every face, in single-channel pages the overlay batch
// draws as alpha. A glyph is rasterised the first time a layout needs it at a pixel
// size and stays. The first page starts small and doubles (its contents copied, so
// glyphs keep their pixel places) up to PageMax; past that a new page opens. A changed
// page is uploaded whole with the next frame that draws it. Looking up a glyph that is
// already there allocates nothing.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/text/FontFace.h"

namespace bl {

struct AtlasGlyph {
    // Quad relative to the pen on the baseline, pixels of the glyph's size, y down.
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    int Page = -1;         // -1: nothing to draw (a space, a failed glyph)
    uint16_t X = 0, Y = 0; // top-left of its pixels in the page
    uint16_t W = 0, H = 0;
    bool Empty() const { return Page < 0; }
};

class GlyphAtlas {
public:
    static GlyphAtlas& Shared();
    GlyphAtlas();

    // The glyph at `pixelSize` (drawn at an em of `emPixels`), rasterised on first use.
    const AtlasGlyph& Get(FontFace& face, uint32_t glyph, int pixelSize, float emPixels);
    // Normalised u0, v0 (top), u1, v1 of a glyph in its page.
    Vec4 Uv(const AtlasGlyph& g) const;
    Texture* PageTexture(int page) const { return m_pages[size_t(page)].texture.get(); }
    int PageCount() const { return int(m_pages.size()); }
    size_t GlyphCount() const { return m_glyphs.size(); }
    // Drops every glyph and page (tests).
    void Clear();

    static constexpr int PageStart = 512;
    static constexpr int PageMax = 2048;

private:
    struct Shelf {
        int Y = 0, Height = 0, X = 0;
    };
    struct Page {
        TexturePtr texture;
        std::vector<Shelf> shelves;
        int bottom = 0; // first free row under the shelves
    };
    bool Place(int w, int h, int& page, int& x, int& y);
    bool PlaceIn(Page& p, int w, int h, int& x, int& y);
    void Grow(Page& p);
    void OpenPage(int side);

    std::unordered_map<uint64_t, AtlasGlyph> m_glyphs;
    std::vector<Page> m_pages;
    // Pages replaced by a grown copy stay alive to the end of the frame that grew them:
    // quads of that frame already in the overlay batch point at them.
    std::vector<TexturePtr> m_retired;
    uint64_t m_retiredFrame = 0;
    GlyphBitmap m_scratch;
};

} // namespace bl
