/*
 * Checks on the CPU, without a GL context, how property blocks store values, how a block and a
 * material combine into the surface that is drawn, and how textures are made and updated.
 * ResolveSurface takes each value from the block if it is there and otherwise from the material.
 * Version numbers on blocks and textures rise when their content changes.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"

using namespace bl;

TEST(PropertyBlock, SetGetOverwriteAndFallbacks) {
    PropertyBlock b;
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetVector("_MainTex_ST", Vec4(1, 1, 0, 0)), Vec4(1, 1, 0, 0));
    b.SetVector("_MainTex_ST", Vec4(2, 1, 0.25f, 0));
    b.SetFloat("_EnableDither", 1);
    const uint32_t v = b.Version();
    // Overwriting raises the version although the count stays at 2, so a change can't be detected
    // by the count.
    b.SetVector("_MainTex_ST", Vec4(2, 1, -0.5f, 0));
    EXPECT_GT(b.Version(), v);
    EXPECT_EQ(b.Count(), 2) << "same name overwrites";
    EXPECT_EQ(b.GetVector("_MainTex_ST"), Vec4(2, 1, -0.5f, 0));
    EXPECT_EQ(b.GetFloat("_EnableDither"), 1.f);
    EXPECT_TRUE(b.Has(ShaderProperty::EnableDither()));
    EXPECT_FALSE(b.Has("_Offset"));
    // A name and its built-in accessor must give the same id, or values set by name would be
    // missed when read by id.
    EXPECT_EQ(ShaderProperty::ToId("_Offset"), ShaderProperty::Offset());
    EXPECT_EQ(ShaderProperty::Name(ShaderProperty::Offset()), "_Offset");
    b.Clear();
    EXPECT_FALSE(b.Has("_MainTex_ST"));
}

TEST(Material, BlockOverridesMaterialWhichOverridesDefaults) {
    auto shared = Material::Create(Color(1, 0, 0, 1));
    shared->SetMainTextureST(Vec4(4, 1, 0.5f, 0));
    // The material's own values without a block.
    ResolvedSurface s = ResolveSurface(*shared, nullptr);
    EXPECT_EQ(s.BaseColor, Color(1, 0, 0, 1));
    EXPECT_EQ(s.MainTexST, Vec4(4, 1, 0.5f, 0));
    EXPECT_FALSE(s.Dither);

    PropertyBlock block;
    block.SetVector("_Offset", Vec4(0.3f, 0, 0, 0));
    block.SetFloat("_EnableDither", 1);
    s = ResolveSurface(*shared, &block);
    EXPECT_EQ(s.MainTexST, Vec4(4, 1, 0.5f, 0)) << "not in the block: the material's";
    EXPECT_EQ(s.Offset.x, 0.3f);
    EXPECT_TRUE(s.Dither);
    EXPECT_FALSE(shared->DitherEnabled()) << "a block never writes through to the shared material";

    block.SetColor("_Color", Color(0, 1, 0, 0.5f));
    // The block's colour replaces the material's whole, alpha included; the two aren't multiplied.
    EXPECT_EQ(ResolveSurface(*shared, &block).BaseColor, Color(0, 1, 0, 0.5f));
}

TEST(Material, CloneIsIndependentAndQueueFollowsBlend) {
    auto a = Material::Create(Colors::White);
    auto b = a->Clone();
    b->SetColor(Color(1, 1, 1, 0.2f));
    EXPECT_EQ(a->Color().a, 1.f);
    EXPECT_FALSE(a->IsTransparent());
    b->Blend = BlendMode::AlphaBlend;
    EXPECT_TRUE(b->IsTransparent());
    // An explicit queue outweighs the blend mode: the material still blends but no longer counts
    // as transparent.
    b->RenderQueue = 1000;
    EXPECT_FALSE(b->IsTransparent());
}

TEST(Texture, GeneratedAndUpdatedPixels) {
    // The 2 is the number of squares per side, so each is 4 pixels wide and x 4 starts the second
    // one.
    auto t = Texture::Checker(8, 2, Colors::Black, Colors::White);
    EXPECT_EQ(t->GetPixel(0, 0), Colors::Black);
    EXPECT_EQ(t->GetPixel(4, 0), Colors::White);
    auto atlas = std::make_shared<Texture>(16, 16, TextureFormat::R8);
    const uint32_t v = atlas->Version();
    const uint8_t glyph[4] = {10, 20, 30, 40};
    atlas->UpdateRegion(14, 14, 2, 2, glyph);
    EXPECT_GT(atlas->Version(), v);
    // Pixel 15, 15 is the last of the 256 and takes the last of the four bytes.
    EXPECT_EQ(atlas->Pixels()[15 * 16 + 15], 40);
    atlas->UpdateRegion(15, 15, 2, 2, glyph); // partly outside: clipped, no overflow
    // Only the region's top left pixel still lies inside, so the first byte, 10, lands there.
    EXPECT_EQ(atlas->Pixels()[15 * 16 + 15], 10);
}

TEST(Texture, LoadPngReportsFileOnError) {
    std::string error;
    // A failed load gives null, and the message names the file.
    EXPECT_EQ(Texture::LoadPng("/nonexistent/dir/missing.png", &error), nullptr);
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
}
