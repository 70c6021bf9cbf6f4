/*
 * Checks the lists that OverlayBatch builds on the CPU, without opening a window. Begin starts a
 * batch, draw calls add quads of four vertices and six indices, and Commands splits the indices
 * into runs that share a texture and a clip. The tests read these lists back directly.
 */
#include <gtest/gtest.h>

#include "engine/render/OverlayBatch.h"

using namespace bl;

TEST(OverlayBatch, BreaksBatchesOnlyOnTextureOrClipChange) {
    auto atlas = std::make_shared<Texture>(32, 32, TextureFormat::R8);
    auto icon = Texture::FromColor(Colors::Red, 4);
    auto other = Texture::FromColor(Colors::Blue, 4);
    OverlayBatch b;
    b.Begin(800, 600);
    b.DrawRect({0, 0, 10, 10}, Colors::White);
    b.DrawShape({0, 0, 50, 50}, OverlayShape::RoundedRect, Colors::Blue, 8);
    b.DrawImage({0, 0, 10, 10}, Texture::White().get()); // white counts as untextured
    b.DrawGlyph({5, 5, 8, 8}, atlas.get(), Vec4(0, 0, 0.25f, 0.25f), Colors::Black);
    b.DrawShape({0, 0, 20, 20}, OverlayShape::Circle, Colors::Red); // a panel between two labels
    b.DrawGlyph({13, 5, 8, 8}, atlas.get(), Vec4(0.25f, 0, 0.5f, 0.25f), Colors::Black);
    b.PushClip({0, 0, 100, 100});
    b.DrawGlyph({21, 5, 8, 8}, atlas.get(), Vec4(0.5f, 0, 0.75f, 0.25f), Colors::Black);
    b.PopClip();
    b.DrawImage({0, 0, 10, 10}, icon.get());
    b.DrawRect({0, 0, 10, 10}, Colors::White);
    b.DrawImage({0, 0, 10, 10}, icon.get());
    b.DrawImage({0, 0, 10, 10}, other.get());

    // Untextured quads join the run they fall in (a leading run of them takes on the
    // first texture); a clip or another texture starts a new one.
    struct Expect {
        const Texture* texture;
        bool clipped;
        uint32_t quads;
    };
    // Six quads reach the second glyph, the clip cuts off one, the white rect joins the two icon
    // images, and the last image stands alone: 6 + 1 + 3 + 1 = 11.
    const Expect expected[] = {
        {atlas.get(), false, 6}, {atlas.get(), true, 1}, {icon.get(), false, 3}, {other.get(), false, 1}};
    ASSERT_EQ(b.Commands().size(), std::size(expected));
    EXPECT_EQ(b.QuadCount(), 11);
    // Running start of the next command: 0, 36, 42, 60 and at the end 66. A gap or an overlap
    // between commands would break the chain.
    uint32_t next = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const OverlayCommand& c = b.Commands()[i];
        EXPECT_EQ(c.TextureRef, expected[i].texture) << "command " << i;
        EXPECT_EQ(c.Clipped, expected[i].clipped) << "command " << i;
        EXPECT_EQ(c.IndexCount, 6 * expected[i].quads) << "command " << i;
        EXPECT_EQ(c.FirstIndex, next) << "commands cover the index list in submission order";
        next += c.IndexCount;
    }
    EXPECT_EQ(next, b.Indices().size());
    // Glyphs use the alpha-only mode, SDF shapes their own; untextured quads say so,
    // so the texture of their run does not show on them.
    EXPECT_EQ(b.Vertices()[0].Mode, kOverlayUntextured);
    EXPECT_EQ(b.Vertices()[4].Mode, 2.f + kOverlayUntextured);
    EXPECT_EQ(b.Vertices()[8].Mode, kOverlayUntextured);
    EXPECT_EQ(b.Vertices()[12].Mode, 1.f);
    // Half width, half height and corner radius of the 50 by 50 panel.
    EXPECT_EQ(b.Vertices()[4].Shape, Vec4(25, 25, 8, 0));
    EXPECT_EQ(b.Vertices()[28].Mode, 0.f) << "the icon samples its texture";
}

TEST(OverlayBatch, NestedClipsIntersectAndEmptyClipDropsQuads) {
    OverlayBatch b;
    b.Begin(800, 600);
    b.PushClip({10, 10, 100, 100});
    b.PushClip({50, 0, 100, 30});
    // In x, 10..110 meets 50..150 and leaves 50..110; in y, 10..110 meets 0..30 and leaves 10..30.
    // That is a width of 60 and a height of 20.
    EXPECT_EQ(b.CurrentClip(), (PixelRect{50, 10, 60, 20}));
    // Lies wholly outside the current clip, so the intersection is empty and the rect below adds
    // no quad.
    b.PushClip({500, 500, 10, 10});
    b.DrawRect({0, 0, 10, 10}, Colors::White);
    EXPECT_EQ(b.QuadCount(), 0);
    b.PopClip();
    b.PopClip();
    EXPECT_EQ(b.CurrentClip(), (PixelRect{10, 10, 100, 100}));
    b.PopClip();
    b.PopClip(); // extra pops are harmless
    EXPECT_FALSE(b.HasClip());
    b.Begin(10, 10);
    EXPECT_TRUE(b.Commands().empty());
}

TEST(OverlayBatch, ShapesAndRenderTargetUVs) {
    auto target = Texture::CreateRenderTarget(64, 64);
    OverlayBatch b;
    b.Begin(100, 100);
    b.DrawShape({0, 0, 40, 20}, OverlayShape::Circle, Colors::White);
    b.DrawShape({0, 0, 40, 40}, OverlayShape::Ring, Colors::White, 0, 3);
    b.DrawShape({0, 0, 40, 40}, OverlayShape::RoundedRect, Colors::White, 99);
    b.DrawImage({0, 0, 10, 10}, target.get());
    const auto& v = b.Vertices();
    EXPECT_EQ(v[0].Shape, Vec4(20, 10, 10, 0)) << "circle radius is the smaller half size";
    // The fourth component carries the ring's thickness, given as the last argument.
    EXPECT_EQ(v[4].Shape, Vec4(20, 20, 20, 3));
    EXPECT_EQ(v[8].Shape.z, 20.f) << "corner radius clamped to half the size";
    EXPECT_EQ(v[12].UV, Vec2(0, 1)) << "render targets are flipped to show upright";
    // Red sits in the lowest byte and alpha in the highest; an alpha of 0.5 is 127.5 of 255 and
    // rounds up to 0x80.
    EXPECT_EQ(OverlayBatch::Pack(Color(1, 0, 0, 0.5f)), 0x800000FFu);
}
