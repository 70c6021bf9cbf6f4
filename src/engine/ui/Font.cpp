#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include "engine/core/Log.h"

namespace bl {

struct FontInfoHolder {
    stbtt_fontinfo info;
};

struct AtlasPage {
    TexturePtr texture;
    stbtt_pack_context pack{};
    bool open = false;
    ~AtlasPage() {
        if (open) stbtt_PackEnd(&pack);
    }
};

namespace {
std::map<std::string, std::shared_ptr<Font>>& Cache() {
    static std::map<std::string, std::shared_ptr<Font>> cache; // null entries = reported failures
    return cache;
}
} // namespace

const BakedGlyph& GlyphAtlas::Get(uint32_t codepoint) const {
    return Glyphs[Font::Drawable(codepoint)];
}

Font::~Font() = default;

const std::string& Font::DefaultPath(bool bold) {
    static const std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static const std::string boldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    return bold ? boldPath : regular;
}

std::shared_ptr<Font> Font::Default(bool bold) {
    return Load(DefaultPath(bold));
}

void Font::ClearCache() {
    Cache().clear();
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<Font> font(new Font());
    font->m_path = path;
    std::ifstream in(path, std::ios::binary);
    if (in) font->m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font->m_info = std::make_unique<FontInfoHolder>();
    const bool ok =
        !font->m_data.empty() && stbtt_InitFont(&font->m_info->info, font->m_data.data(),
                                                stbtt_GetFontOffsetForIndex(font->m_data.data(), 0)) != 0;
    if (!ok) {
        Log::Errorf("Font missing or unreadable: {} (texts using it are not drawn)", path);
        cache[path] = nullptr;
        return nullptr;
    }
    stbtt_GetFontVMetrics(&font->m_info->info, &font->m_ascent, &font->m_descent, &font->m_lineGap);
    for (uint32_t c = 0; c < 256; ++c) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&font->m_info->info, int(Drawable(c)), &adv, &lsb);
        font->m_advance[c] = float(adv);
    }
    cache[path] = font;
    return font;
}

float Font::Scale(float size) const {
    return size / float(std::max(1, m_ascent - m_descent));
}
float Font::Ascent(float size) const {
    return float(m_ascent) * Scale(size);
}
float Font::Descent(float size) const {
    return float(m_descent) * Scale(size);
}
float Font::LineHeight(float size) const {
    return float(m_ascent - m_descent + m_lineGap) * Scale(size);
}

float Font::Advance(uint32_t codepoint, float size) const {
    return m_advance[Drawable(codepoint)] * Scale(size);
}

float Font::Kerning(uint32_t a, uint32_t b, float size) const {
    return float(stbtt_GetCodepointKernAdvance(&m_info->info, int(Drawable(a)), int(Drawable(b)))) *
           Scale(size);
}

int Font::ClampPixelSize(int px) {
    return std::clamp(px, 6, 96);
}

const GlyphAtlas& Font::AtlasFor(int pixelSize) {
    pixelSize = ClampPixelSize(pixelSize);
    auto& slot = m_atlases[pixelSize];
    if (slot) return *slot;
    slot = std::make_unique<GlyphAtlas>();
    GlyphAtlas& atlas = *slot;
    atlas.PixelSize = pixelSize;
    stbtt_packedchar chars[256] = {};
    stbtt_pack_range ranges[2] = {};
    // A positive size is the ascent-to-descent height, the same sizing as Scale().
    for (auto& r : ranges) r.font_size = float(pixelSize);
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = 95;
    ranges[0].chardata_for_range = chars + 32;
    ranges[1].first_unicode_codepoint_in_range = 160;
    ranges[1].num_chars = 96;
    ranges[1].chardata_for_range = chars + 160;
    AtlasPage* page = nullptr;
    // The newest page first; a fresh one when this size does not fit there any more
    // (the largest size fits an empty page).
    for (int attempt = 0; attempt < 2 && !page; ++attempt) {
        if (attempt == 1 || m_pages.empty()) {
            auto fresh = std::make_unique<AtlasPage>();
            fresh->texture = Texture::FromPixels(PageSize, PageSize, TextureFormat::R8, nullptr);
            fresh->texture->Name = "font " + m_path + " page " + std::to_string(m_pages.size());
            fresh->texture->SetWrap(TextureWrap::Clamp);
            fresh->open = stbtt_PackBegin(&fresh->pack, fresh->texture->Pixels().data(), PageSize, PageSize, 0, 1,
                                          nullptr) != 0;
            if (!fresh->open) break;
            stbtt_PackSetOversampling(&fresh->pack, 1, 1);
            m_pages.push_back(std::move(fresh));
        }
        AtlasPage* candidate = m_pages.back().get();
        std::fill(std::begin(chars), std::end(chars), stbtt_packedchar{});
        if (stbtt_PackFontRanges(&candidate->pack, m_data.data(), 0, ranges, 2)) page = candidate;
    }
    if (!page) {
        Log::Errorf("Font {}: glyphs of {} px do not fit an atlas page", m_path, pixelSize);
        page = m_pages.empty() ? nullptr : m_pages.back().get();
    }
    if (page) page->texture->MarkChanged();
    atlas.Atlas = page ? page->texture : Texture::White();
    const int side = PageSize;
    const float inv = 1.f / float(side);
    for (int c = 0; c < 256; ++c) {
        const stbtt_packedchar& pc = chars[c];
        BakedGlyph& g = atlas.Glyphs[c];
        g.X0 = pc.xoff;
        g.Y0 = pc.yoff;
        g.X1 = pc.xoff2;
        g.Y1 = pc.yoff2;
        g.Uv = Vec4(float(pc.x0) * inv, float(pc.y0) * inv, float(pc.x1) * inv, float(pc.y1) * inv);
    }
    for (int c = 0; c < 32; ++c)
        atlas.Glyphs[c] = atlas.Glyphs['?'];
    for (int c = 127; c < 160; ++c)
        atlas.Glyphs[c] = atlas.Glyphs['?'];
    return atlas;
}

} // namespace bl
