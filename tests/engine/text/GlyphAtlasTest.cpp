// The glyph atlas grows on demand: glyphs keep their pixels when their page doubles,
// a full page opens the next, and a glyph seen before costs nothing.
#include "engine/text/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/text/Font.h"
#include "support/AllocationCounter.h"

namespace bl::test {
namespace {

std::vector<uint8_t> PixelsOf(const GlyphAtlas& atlas, const AtlasGlyph& g) {
    std::vector<uint8_t> out;
    const Texture& t = *atlas.PageTexture(g.Page);
    for (int y = g.Y; y < g.Y + g.H; ++y)
        for (int x = g.X; x < g.X + g.W; ++x)
            out.push_back(t.Pixels()[size_t(y) * size_t(t.Width()) + size_t(x)]);
    return out;
}

TEST(GlyphAtlasTest, GrowsItsPageThenOpensAnotherAndKeepsEveryGlyph) {
    auto font = Font::Default(true);
    ASSERT_TRUE(font);
    FontFace& latin = font->Face(0);
    GlyphAtlas atlas;
    const AtlasGlyph first = atlas.Get(latin, latin.GlyphFor('A'), 96, 96 * Font::EmPerSize);
    ASSERT_FALSE(first.Empty());
    const std::vector<uint8_t> firstPixels = PixelsOf(atlas, first);
    ASSERT_EQ(atlas.PageTexture(0)->Width(), GlyphAtlas::PageStart);
    int sum = 0;
    for (uint8_t p : firstPixels)
        sum += p;
    EXPECT_GT(sum, 0) << "the glyph was rasterised";

    // Every glyph of the Latin face at 96 and at 95 px: more than the largest page holds.
    struct Seen {
        AtlasGlyph glyph;
        uint32_t id;
        int px;
    };
    std::vector<Seen> seen;
    for (int px : {96, 95})
        for (uint32_t g = 1; g < uint32_t(latin.GlyphCount()); ++g) {
            const AtlasGlyph& a = atlas.Get(latin, g, px, float(px) * Font::EmPerSize);
            if (!a.Empty()) seen.push_back({a, g, px});
        }
    ASSERT_GT(seen.size(), 1000u);
    EXPECT_EQ(atlas.PageTexture(0)->Width(), GlyphAtlas::PageMax) << "the first page grew";
    EXPECT_GE(atlas.PageCount(), 2) << "a full page opens the next";
    // The first glyph survived both growths where it was, and every glyph lies in its page.
    const AtlasGlyph& again = atlas.Get(latin, latin.GlyphFor('A'), 96, 96 * Font::EmPerSize);
    EXPECT_EQ(again.X, first.X);
    EXPECT_EQ(again.Y, first.Y);
    EXPECT_EQ(PixelsOf(atlas, again), firstPixels);
    for (const Seen& s : seen) {
        const Texture& t = *atlas.PageTexture(s.glyph.Page);
        ASSERT_LE(s.glyph.X + s.glyph.W, t.Width()) << s.id;
        ASSERT_LE(s.glyph.Y + s.glyph.H, t.Height()) << s.id;
        const Vec4 uv = atlas.Uv(s.glyph);
        EXPECT_TRUE(uv.x >= 0 && uv.z <= 1 && uv.y >= 0 && uv.w <= 1 && uv.x < uv.z && uv.y < uv.w) << s.id;
    }
    // No two glyphs of a page overlap (sampled: each against its neighbours in order).
    for (size_t i = 1; i < seen.size(); ++i) {
        const AtlasGlyph &a = seen[i - 1].glyph, &b = seen[i].glyph;
        if (a.Page != b.Page) continue;
        const bool apart = a.X + a.W <= b.X || b.X + b.W <= a.X || a.Y + a.H <= b.Y || b.Y + b.H <= a.Y;
        EXPECT_TRUE(apart) << seen[i - 1].id << " and " << seen[i].id;
    }
    // Known glyphs are looked up without touching the heap.
    AllocationCounter allocs;
    for (const Seen& s : seen)
        (void)atlas.Get(latin, s.id, s.px, float(s.px) * Font::EmPerSize);
    EXPECT_EQ(allocs.Stop(), 0);
}

} // namespace
} // namespace bl::test
