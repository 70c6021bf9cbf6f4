#include "engine/ui/Font.h"

#include <gtest/gtest.h>

#include <vector>

namespace bl::test {
namespace {

struct Baked {
    const GlyphAtlas* atlas;
    uint32_t codepoint;
};

// A glyph's rectangle on its page, in texels.
struct TexelRect {
    int x0, y0, x1, y1;
};

TexelRect RectOf(const BakedGlyph& g) {
    const float side = float(Font::PageSize);
    return {int(g.Uv.x * side + 0.5f), int(g.Uv.y * side + 0.5f), int(g.Uv.z * side + 0.5f),
            int(g.Uv.w * side + 0.5f)};
}

TEST(FontAtlas, SizesOfBothFontsShareOnePageAndKeepTheirOwnGlyphs) {
    Font::ClearCache();
    auto regular = Font::Default(false);
    auto bold = Font::Default(true);
    ASSERT_TRUE(regular && bold) << "DejaVu Sans and its bold cut are needed";
    // Interleaved, as screens ask for them.
    const struct {
        Font* font;
        int px;
    } sizes[] = {
        {bold.get(), 36}, {regular.get(), 20}, {bold.get(), 58}, {regular.get(), 30}, {bold.get(), 96}};
    std::vector<Baked> glyphs;
    for (const auto& s : sizes)
        for (uint32_t c : {uint32_t('A'), uint32_t('g'), uint32_t('W')})
            glyphs.push_back({&s.font->AtlasFor(s.px), c});

    const Texture* page = glyphs.front().atlas->Atlas.get();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Width(), Font::PageSize);
    EXPECT_EQ(regular->PageCount(), 1);
    EXPECT_EQ(bold->PageCount(), 1);
    for (const Baked& b : glyphs)
        EXPECT_EQ(b.atlas->Atlas.get(), page) << "every size on one page";

    // No glyph is packed over another, and each still has its ink: a second font packed
    // from a fresh start over the same page would land on the first one's glyphs.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const TexelRect a = RectOf(glyphs[i].atlas->Get(glyphs[i].codepoint));
        ASSERT_LT(a.x0, a.x1);
        ASSERT_LT(a.y0, a.y1);
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            const TexelRect b = RectOf(glyphs[j].atlas->Get(glyphs[j].codepoint));
            const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
            EXPECT_TRUE(apart) << "glyphs " << i << " and " << j << " overlap on the page";
        }
        int ink = 0;
        for (int y = a.y0; y < a.y1; ++y)
            for (int x = a.x0; x < a.x1; ++x)
                ink += page->Pixels()[size_t(y) * size_t(page->Width()) + size_t(x)] > 128;
        EXPECT_GT(ink, 0) << "glyph " << i << " has no ink on the page";
    }
    Font::ClearCache();
}

} // namespace
} // namespace bl::test
