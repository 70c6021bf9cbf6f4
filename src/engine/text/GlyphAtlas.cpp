/*
 * Hands out glyph bitmaps packed into texture pages, keyed by face, glyph and pixel size. A miss
 * in `Get` rasterises into a shared scratch bitmap, finds room through `Place` and copies the
 * pixels into the page. Places are kept in pixels and `Uv` divides by the page's present size, so
 * a glyph's place survives a page's growth but UVs worked out earlier do not.
 */
#include "engine/text/GlyphAtlas.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Time.h"

namespace bl {

namespace {
constexpr int Padding = 1; // empty pixels around each glyph, so linear filtering never bleeds
// Size in the low 8 bits, glyph from bit 8, face from bit 40, so sizes must stay under 256 to be
// distinct. `emPixels` is not part of the key: the first em asked for at a size is the one kept.
uint64_t Key(uint16_t face, uint32_t glyph, int pixelSize) {
    return uint64_t(face) << 40 | uint64_t(glyph) << 8 | uint64_t(pixelSize & 0xFF);
}
} // namespace

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas atlas;
    return atlas;
}

GlyphAtlas::GlyphAtlas() {
    m_glyphs.reserve(1024);
}

void GlyphAtlas::Clear() {
    m_glyphs.clear();
    m_pages.clear();
    m_retired.clear();
}

void GlyphAtlas::OpenPage(int side) {
    Page p;
    p.texture = Texture::FromPixels(side, side, TextureFormat::R8, nullptr);
    p.texture->Name = "glyph page " + std::to_string(m_pages.size());
    p.texture->SetWrap(TextureWrap::Clamp);
    m_pages.push_back(std::move(p));
}

void GlyphAtlas::Grow(Page& p) {
    const Texture& old = *p.texture;
    const int side = old.Width() * 2;
    TexturePtr grown = Texture::FromPixels(side, side, TextureFormat::R8, nullptr);
    grown->Name = old.Name;
    grown->SetWrap(TextureWrap::Clamp);
    for (int y = 0; y < old.Height(); ++y)
        std::memcpy(grown->Pixels().data() + size_t(y) * size_t(side),
                    old.Pixels().data() + size_t(y) * size_t(old.Width()), size_t(old.Width()));
    // Moving the pointer keeps the old texture alive, and with it the `old` reference.
    m_retired.push_back(std::move(p.texture));
    m_retiredFrame = Time::FrameCount();
    p.texture = std::move(grown);
}

bool GlyphAtlas::PlaceIn(Page& p, int w, int h, int& x, int& y) {
    const int side = p.texture->Width();
    // The lowest shelf that takes the glyph without wasting much of its height.
    for (Shelf& s : p.shelves) {
        // A shelf takes glyphs from three quarters of its height up to all of it: one 20 high
        // takes 15 to 20. The page's side is read afresh, so shelves gain room at their right end
        // when the page has grown.
        if (h <= s.Height && h * 4 >= s.Height * 3 && s.X + w <= side) {
            x = s.X;
            y = s.Y;
            s.X += w;
            return true;
        }
    }
    if (p.bottom + h > side || w > side) return false;
    p.shelves.push_back({p.bottom, h, w});
    x = 0;
    y = p.bottom;
    p.bottom += h;
    return true;
}

// Tries the last page only, growing it from 512 through 1024 to 2048 before opening another. False
// means the glyph is larger than a whole page.
bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
    if (w > PageMax || h > PageMax) return false;
    if (m_pages.empty()) OpenPage(PageStart);
    Page& last = m_pages.back();
    while (true) {
        if (PlaceIn(last, w, h, x, y)) {
            page = int(m_pages.size()) - 1;
            return true;
        }
        if (last.texture->Width() >= PageMax) break;
        Grow(last);
    }
    // This may reallocate `m_pages` and leave `last` dangling, hence the fresh `back()` below.
    OpenPage(PageMax);
    page = int(m_pages.size()) - 1;
    return PlaceIn(m_pages.back(), w, h, x, y);
}

const AtlasGlyph& GlyphAtlas::Get(FontFace& face, uint32_t glyph, int pixelSize, float emPixels) {
    const uint64_t key = Key(face.Id(), glyph, pixelSize);
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second;
    if (!m_retired.empty() && Time::FrameCount() != m_retiredFrame) m_retired.clear();
    AtlasGlyph g;
    if (face.Rasterise(glyph, emPixels, m_scratch) && m_scratch.Width > 0 && m_scratch.Height > 0) {
        const int w = m_scratch.Width + 2 * Padding, h = m_scratch.Height + 2 * Padding;
        int page = 0, x = 0, y = 0;
        if (Place(w, h, page, x, y)) {
            g.Page = page;
            g.X = uint16_t(x + Padding);
            g.Y = uint16_t(y + Padding);
            g.W = uint16_t(m_scratch.Width);
            g.H = uint16_t(m_scratch.Height);
            g.X0 = float(m_scratch.Left);
            // `Top` counts upwards and the quad's y downwards: a top of 9 and a height of 12 give
            // Y0 = -9 and Y1 = 3.
            g.Y0 = float(-m_scratch.Top);
            g.X1 = g.X0 + float(m_scratch.Width);
            g.Y1 = g.Y0 + float(m_scratch.Height);
            m_pages[size_t(page)].texture->UpdateRegion(g.X, g.Y, g.W, g.H, m_scratch.Pixels.data());
        }
    }
    // Blank and failed glyphs are stored too, with page -1, so they are not rasterised again. The
    // reference stays valid through later insertions, until `Clear`.
    return m_glyphs.emplace(key, g).first->second;
}

// Needs a glyph that is not `Empty()`, since the page number is used as an index.
Vec4 GlyphAtlas::Uv(const AtlasGlyph& g) const {
    const Texture& t = *m_pages[size_t(g.Page)].texture;
    const float iw = 1.f / float(t.Width()), ih = 1.f / float(t.Height());
    return Vec4(float(g.X) * iw, float(g.Y) * ih, float(g.X + g.W) * iw, float(g.Y + g.H) * ih);
}

} // namespace bl
