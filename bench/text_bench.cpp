// Cost of text: shaping and laying out a caption (English, Arabic, Hindi, Japanese),
// a counter caption that changes every call, rasterising glyphs into the atlas, and
// uploading a changed atlas page to GL.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/render/OverlayBatch.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/ui/TextLayout.h"
#include "support/OffscreenGl.h"

using namespace bl;

namespace {
// The first benchmark argument indexes this array, so its order must match the script numbers
// passed to Args: 0 English, 1 Arabic, 2 Hindi, 3 Japanese.
const char* const Captions[] = {
    "The bus fell off the road!",
    "سقطت الحافلة عن الطريق، المستوى 12",
    "गाड़ी चलाने के लिए दबाएँ, स्तर 12 पूरा हुआ",
    "タップして運転、レベル12をクリア！",
};
} // namespace

static void BM_TextLayout(benchmark::State& state) {
    auto font = Font::Default(true);
    TextLayout layout;
    TextLayoutResult result;
    TextLayoutSettings s;
    s.FontSize = 40;
    s.RectSize = {600, 200};
    s.Alignment = TextAnchor::MiddleCenter;
    s.ShrinkToFit = state.range(1) != 0;
    // The shrink case swaps the 600x200 box for a 300x60 one at the same font size of 40, so its
    // times are not comparable with the plain case as the cost of shrinking alone.
    if (s.ShrinkToFit) s.RectSize = {300, 60};
    const char* text = Captions[state.range(0)];
    for (auto _ : state) {
        layout.Build(*font, text, s, result);
        benchmark::DoNotOptimize(result.Glyphs.data());
    }
    // Text and settings are the same in every iteration, so the last result stands for them all.
    state.counters["glyphs"] = double(result.Glyphs.size());
    state.counters["lines"] = double(result.Lines.size());
}
BENCHMARK(BM_TextLayout)
    ->ArgNames({"script", "shrink"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({0, 1})
    ->Args({3, 1})
    ->Unit(benchmark::kMicrosecond);

static void BM_TextCounterCaption(benchmark::State& state) {
    auto font = Font::Default(true);
    TextLayout layout;
    TextLayoutResult result;
    TextLayoutSettings s;
    s.FontSize = 48;
    s.RectSize = {400, 80};
    s.Wrap = false;
    std::string caption;
    caption.reserve(32);
    int n = 0;
    for (auto _ : state) {
        caption = "Coins: ";
        // The number runs from 1000 to 9999 and then wraps, so it keeps four digits: the caption
        // is always 11 characters, within the reserved 32, and differs from the one before.
        caption += std::to_string(1000 + (n++ % 9000));
        layout.Build(*font, caption, s, result);
        benchmark::DoNotOptimize(result.Glyphs.data());
    }
}
BENCHMARK(BM_TextCounterCaption)->Unit(benchmark::kMicrosecond);

// A new glyph: FreeType rasterises it and it is packed and copied into its page.
static void BM_TextRasteriseGlyph(benchmark::State& state) {
    auto font = Font::Default(true);
    FontFace& face = font->Face(0);
    const int px = int(state.range(0));
    GlyphAtlas atlas;
    uint32_t g = 1;
    for (auto _ : state) {
        // Once each glyph index of the face has been used, the atlas is emptied with the clock
        // stopped and the count restarts at 1. Without the clear, later calls would ask for glyphs
        // already requested at this size.
        if (g >= uint32_t(face.GlyphCount())) {
            state.PauseTiming();
            atlas.Clear();
            g = 1;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(atlas.Get(face, g++, px, float(px) * Font::EmPerSize));
    }
}
BENCHMARK(BM_TextRasteriseGlyph)->Arg(32)->Arg(96)->Unit(benchmark::kMicrosecond);

// A page changed by a new glyph is uploaded whole with the next frame that draws it.
static void BM_TextAtlasPageUpload(benchmark::State& state) {
    Engine engine;
    test::OffscreenGl gl;
    if (!gl.Open(256, 256)) {
        state.SkipWithError(gl.error.c_str());
        return;
    }
    auto page = Texture::FromPixels(int(state.range(0)), int(state.range(0)), TextureFormat::R8, nullptr);
    OverlayBatch batch;
    const Vec2 quad[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    for (auto _ : state) {
        // Marked in every iteration, since an unchanged page would not need uploading again after
        // the first frame.
        page->MarkChanged();
        batch.Begin(256, 256);
        batch.DrawQuad(quad, page.get(), Color(1, 1, 1, 1));
        gl.renderer->BeginFrame(256, 256);
        gl.renderer->RenderOverlay(batch);
        gl.renderer->EndFrame();
    }
    // R8 holds one byte per texel, so a page of side 512 counts as 512 * 512 = 262144 bytes an
    // iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0));
}
BENCHMARK(BM_TextAtlasPageUpload)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
