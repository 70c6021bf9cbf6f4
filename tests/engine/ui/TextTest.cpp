/*
 * Tests text on two levels: the layout alone, and the Text component inside a UI scene. The layout
 * tests measure strings with the real default font and derive their rects from those widths, so
 * the expected line breaks do not depend on fixed glyph sizes. The component tests go through a
 * label to its font, layout and drawn quads, covering fonts that fail to load, overflow and
 * language changes. Asset root, font cache and language are shared beyond a single test, so a test
 * that changes one puts it back before it ends.
 */
#include "engine/ui/Text.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "UiTestScene.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/i18n/Localization.h"
#include "engine/text/Font.h"
#include "engine/ui/TextLayout.h"

namespace bl::test {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default();
        ASSERT_TRUE(font) << "the game's fonts are needed: " << Font::DefaultPath(false);
    }
    // Turns a laid out line back into a string for comparing with the expected one. It relies on
    // the glyphs running left to right and on one-byte characters, as each codepoint is cut down
    // to a char.
    std::string LineText(const TextLayoutResult& r, int line) const {
        // Spaces have no glyphs; rebuild words by gaps wider than a letter's advance.
        std::string s;
        const LaidLine& l = r.Lines[size_t(line)];
        for (int g = l.FirstGlyph; g < l.FirstGlyph + l.GlyphCount; ++g) {
            if (g > l.FirstGlyph) {
                const auto& prev = r.Glyphs[size_t(g - 1)];
                // The distance between two pens less the previous glyph's own advance: close to
                // zero inside a word, about a space's width between words.
                const float gap =
                    r.Glyphs[size_t(g)].Pen.x - prev.Pen.x - font->Advance(prev.Codepoint, r.FontSize);
                // At size 40 a gap has to exceed 8 units to count as a space, which leaves room
                // for small shifts between neighbouring letters.
                if (gap > r.FontSize * 0.2f) s += ' ';
            }
            s += char(r.Glyphs[size_t(g)].Codepoint);
        }
        return s;
    }
    std::shared_ptr<Font> font;
    TextLayout layout;
    // Reused from one Build to the next; the exact line counts asserted in the loops hold only if
    // each Build starts it afresh.
    TextLayoutResult result;
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndKeepsLinesInsideTheRect) {
    // Measures a string on one line. The size has to match the one used in the cases below, or the
    // rects derived from it no longer sit at the edge of a break.
    auto width = [&](const char* str) {
        TextLayoutSettings m;
        m.FontSize = 40;
        m.Wrap = false;
        TextLayoutResult r;
        layout.Build(*font, str, m, r);
        return r.Width;
    };
    struct Case {
        float rectWidth;
        std::vector<std::string> lines;
    };
    // Half a unit on either side of a phrase's width decides the break: with it to spare "cleared
    // now" shares a line, without it "now" moves down to a third. At the width of "cleared" even
    // "level one" is split.
    const Case cases[] = {
        {width("cleared now") + 0.5f, {"level one", "cleared now"}},
        {width("cleared now") - 0.5f, {"level one", "cleared", "now"}},
        {width("cleared") + 0.5f, {"level", "one", "cleared", "now"}},
        {width("level one cleared now") + 0.5f, {"level one cleared now"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rectWidth);
        TextLayoutSettings s;
        s.FontSize = 40;
        s.RectSize = {c.rectWidth, 400};
        layout.Build(*font, "level one cleared now", s, result);
        ASSERT_EQ(result.Lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(LineText(result, int(i)), c.lines[i]);
        for (auto& l : result.Lines)
            EXPECT_LE(l.Width, s.RectSize.x + 0.01f);
    }
    // Lines go down by the font's line height.
    TextLayoutSettings s;
    s.FontSize = 40;
    // Wide enough for "cleared" but not for "level one", which gives the two lines needed to
    // compare baselines.
    s.RectSize = {width("cleared") + 0.5f, 400};
    layout.Build(*font, "level one", s, result);
    ASSERT_EQ(result.Lines.size(), 2u);
    // Y grows upwards in a layout, so the first line has the larger baseline and the difference is
    // positive.
    EXPECT_NEAR(result.Lines[0].Baseline - result.Lines[1].Baseline, font->LineHeight(40), 1e-3f);
}

TEST_F(TextLayoutTest, APathLongerThanTheLineBreaksAfterItsSeparatorsNotInsideANumber) {
    // Same measurement as in the test above, at the 24 units this test lays out with.
    auto width = [&](const char* str) {
        TextLayoutSettings m;
        m.FontSize = 24;
        m.Wrap = false;
        TextLayoutResult r;
        layout.Build(*font, str, m, r);
        return r.Width;
    };
    struct Case {
        const char* text;
        float rectWidth;
        std::vector<std::string> lines;
    };
    // The first rect just holds "/home/pat/Pictures/", so the rest breaks after the underscore and
    // the date moves down whole. In the last case a rect of 4.5 digit widths takes four digits a
    // line, so ten digits come out as 4, 4 and 2.
    const Case cases[] = {
        {"/home/pat/Pictures/busline_level12_2025-01-04.png",
         width("/home/pat/Pictures/") + 0.5f,
         {"/home/pat/Pictures/", "busline_level12_", "2025-01-04.png"}},
        {"saved: /tmp/a/b", width("/tmp/a/b") + 0.5f, {"saved:", "/tmp/a/b"}}, // spaces still come first
        {"1234567890", font->Advance('0', 24) * 4.5f, {"1234", "5678", "90"}}, // nothing to break after
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayoutSettings s;
        s.FontSize = 24;
        s.RectSize = {c.rectWidth, 400};
        layout.Build(*font, c.text, s, result);
        ASSERT_EQ(result.Lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(LineText(result, int(i)), c.lines[i]);
        for (auto& l : result.Lines)
            EXPECT_LE(l.Width, s.RectSize.x + 0.01f);
    }
}

TEST_F(TextLayoutTest, BreaksLongWordsAndHonoursNewlines) {
    TextLayoutSettings s;
    s.FontSize = 30;
    // Room for four and a half digits: the number has no space to break at and is cut after every
    // fourth digit, while the newline starts "ab" on a line of its own.
    s.RectSize = {font->Advance('0', 30) * 4.5f, 400};
    layout.Build(*font, "1234567890\nab", s, result);
    ASSERT_EQ(result.Lines.size(), 4u);
    EXPECT_EQ(LineText(result, 0), "1234");
    EXPECT_EQ(LineText(result, 1), "5678");
    EXPECT_EQ(LineText(result, 2), "90");
    EXPECT_EQ(LineText(result, 3), "ab");
    // With wrapping off the newline still splits the text, but the number stays whole and runs
    // past the rect.
    s.Wrap = false;
    layout.Build(*font, "1234567890\nab", s, result);
    ASSERT_EQ(result.Lines.size(), 2u);
    EXPECT_GT(result.Lines[0].Width, s.RectSize.x);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRect) {
    TextLayoutSettings s;
    s.FontSize = 50;
    s.RectSize = {600, 300};
    s.Wrap = false;
    // Descent is negated to make it a positive distance below the baseline, so that it can be
    // added to the block height.
    const float ascent = font->Ascent(50), descent = -font->Descent(50), lineHeight = font->LineHeight(50);
    // The nine anchors are numbered row by row from the upper left, so a % 3 is the column and a /
    // 3 the row: 5 is column 2, row 1, the right end of the middle row. Reordering the enum breaks
    // this.
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE(testing::Message() << "alignment " << a);
        s.Alignment = static_cast<TextAnchor>(a);
        layout.Build(*font, "LEVEL 12\nGO", s, result);
        ASSERT_EQ(result.Lines.size(), 2u);
        // Two lines take one line step between their baselines, plus the ascent above the first
        // and the descent below the last.
        const float blockHeight = lineHeight + ascent + descent;
        EXPECT_NEAR(result.Height, blockHeight, 1e-3f);
        const float top = result.Lines[0].Baseline + ascent;
        const float bottom = result.Lines[1].Baseline - descent;
        const int col = a % 3, row = a / 3;
        for (auto& l : result.Lines) {
            // Each line is aligned by its own width, so the short "GO" starts further right than
            // "LEVEL 12" when centred or right aligned.
            const float expectX = col == 0 ? 0 : col == 1 ? (600 - l.Width) / 2 : 600 - l.Width;
            EXPECT_NEAR(l.X, expectX, 1e-3f);
        }
        // Heights count from the rect's bottom edge: the top row ends at 300, the middle row is
        // centred on 150, and the bottom row's top is the block's own height.
        const float expectTop = row == 0 ? 300.f : row == 1 ? 150.f + blockHeight / 2 : blockHeight;
        EXPECT_NEAR(top, expectTop, 1e-3f);
        EXPECT_NEAR(top - bottom, blockHeight, 1e-3f);
        // The first glyph starts at its line's left edge.
        EXPECT_NEAR(result.Glyphs[0].Pen.x, result.Lines[0].X, 1e-3f);
    }
}

TEST_F(TextLayoutTest, BestFitPicksTheLargestSizeThatFits) {
    TextLayoutSettings s;
    s.RectSize = {300, 60};
    s.BestFit = true;
    s.MinSize = 8;
    s.MaxSize = 100;
    s.Wrap = false;
    layout.Build(*font, "Best score: 12345", s, result);
    // The cast relies on best fit choosing whole sizes; the check below then tries the very next
    // one.
    const int chosen = int(result.FontSize);
    EXPECT_LT(chosen, 100);
    EXPECT_LE(result.Width, 300.01f);
    EXPECT_LE(result.Height, 60.01f);
    TextLayoutSettings bigger = s;
    bigger.BestFit = false;
    // Fitting alone would also pass for a size that is far too small. One size up has to break the
    // width or the height, which proves the choice is the largest.
    bigger.FontSize = float(chosen + 1);
    TextLayoutResult r2;
    layout.Build(*font, "Best score: 12345", bigger, r2);
    EXPECT_TRUE(r2.Width > 300 || r2.Height > 60) << "size " << chosen + 1 << " would also fit";
}

TEST_F(TextLayoutTest, EllipsisClosesALineTooLongForItsRect) {
    const char* caption = "Sky Courier - sandbox banner, first network";
    TextLayoutSettings s;
    s.FontSize = 30;
    s.Wrap = false;
    s.RectSize = {5000, 50};
    s.Ellipsis = true;
    // The rect is far wider than the caption, so this pass gives the uncut width and glyph count
    // that the cases are measured against.
    layout.Build(*font, caption, s, result);
    const float full = result.Width;
    const size_t fullGlyphs = result.Glyphs.size();
    struct Case {
        float rectWidth;
        bool cut;
    };
    // One unit more than the full width keeps the caption whole and one unit less cuts it; the
    // other two leave half the width and room for barely more than the dots.
    for (const Case c :
         {Case{full + 1, false}, Case{full - 1, true}, Case{full * 0.5f, true}, Case{40, true}}) {
        SCOPED_TRACE(c.rectWidth);
        s.RectSize = {c.rectWidth, 50};
        layout.Build(*font, caption, s, result);
        ASSERT_EQ(result.Lines.size(), 1u);
        // The caption has no full stop of its own: three of them are the cut.
        const size_t n = result.Glyphs.size();
        // The count is checked first, as n - 3 would wrap around for fewer than three glyphs.
        const bool dots = n >= 3 && result.Glyphs[n - 1].Codepoint == '.' &&
                          result.Glyphs[n - 2].Codepoint == '.' && result.Glyphs[n - 3].Codepoint == '.';
        EXPECT_EQ(dots, c.cut);
        // Every glyph, the ellipsis included, ends inside the rect.
        for (const LaidGlyph& g : result.Glyphs)
            EXPECT_LE(g.Pen.x + font->Advance(g.Codepoint, 30), c.rectWidth + 0.01f) << char(g.Codepoint);
        if (c.cut) {
            EXPECT_LE(result.Width, c.rectWidth + 0.01f);
            EXPECT_LT(n - 3, fullGlyphs) << "letters were dropped for the dots";
        }
    }
    // Without it the line runs past the rect, as a wrapped one would not.
    s.Ellipsis = false;
    // The same half width that was cut above, so only the setting makes the difference.
    s.RectSize = {full * 0.5f, 50};
    layout.Build(*font, caption, s, result);
    EXPECT_GT(result.Width, full * 0.5f);
}

using TextComponentTest = UiScene;

TEST_F(TextComponentTest, MissingFontIsReportedOnceAndTheTextSkipped) {
    LogCapture log;
    RectTransform* rt = AddRect("label", {500, 500}, {400, 100});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->FontPath = "/nonexistent/dir/NoSuchFont.ttf";
    text->SetText("LEVEL 1");
    // Two frames, because a report repeated per frame would be counted twice below.
    Frame();
    Frame();
    EXPECT_EQ(text->Layout(), nullptr);
    EXPECT_EQ(log.Count("/nonexistent/dir/NoSuchFont.ttf"), 1);
    // Drawn into a batch of its own to show that a text without a layout adds no quads.
    OverlayBatch batch;
    batch.Begin(W, H);
    ui->DrawOverlay(batch);
    EXPECT_EQ(batch.QuadCount(), 0);
}

TEST_F(TextComponentTest, FontPathsStayInsideTheAssetsAndDamagedFontsAreRefused) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path assets = fs::temp_directory_path() / ("busline_fonts_" + std::to_string(::getpid()));
    fs::create_directories(assets / "fonts");
    std::vector<char> ttf;
    {
        std::ifstream in(Font::DefaultPath(false), std::ios::binary);
        ttf.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure the source font was really read, and that the fixed cuts below are shorter than
    // the whole file.
    ASSERT_GT(ttf.size(), 100000u);
    std::ofstream(assets / "fonts" / "Whole.ttf", std::ios::binary)
        .write(ttf.data(), std::streamsize(ttf.size()));
    // From an empty file to one lacking only its last byte, so damage is tried at the start, in
    // the middle and at the very end.
    const std::size_t cuts[] = {0, 11, 200, 5000, ttf.size() / 2, ttf.size() - 1};
    for (std::size_t cut : cuts)
        std::ofstream(assets / "fonts" / ("Cut" + std::to_string(cut) + ".ttf"), std::ios::binary)
            .write(ttf.data(), std::streamsize(cut));
    // From here to the restore at the end use EXPECT, not ASSERT: an early return would leave
    // later tests with this temporary root.
    Paths::SetAssetRoot(assets);
    // Fonts cached under the previous root must not answer for paths below the new one.
    Font::ClearCache();

    // Adds a new label on each call. The labels stay in the scene, so the Frame further down runs
    // over the refused fonts as well.
    auto fontOf = [&](const std::string& path) {
        RectTransform* rt = AddRect("label", {500, 500}, {400, 100});
        auto* text = rt->gameObject()->AddComponent<Text>();
        text->FontPath = path;
        text->SetText("LEVEL 1");
        return text->GetFont();
    };
    LogCapture log;
    EXPECT_NE(fontOf("fonts/Whole"), nullptr) << "a font under the assets loads (extension optional)";
    EXPECT_EQ(fontOf("../../../../../../etc/passwd"), nullptr) << "a path out of the assets is never read";
    EXPECT_TRUE(log.Contains("etc/passwd"));
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(fontOf("fonts/Cut" + std::to_string(cut) + ".ttf"), nullptr)
            << "a truncated font is refused";
    }
    fs::create_directories(assets / "fonts" / "Folder.ttf");
    EXPECT_EQ(Font::Load((assets / "fonts" / "Folder.ttf").string()), nullptr)
        << "a folder is no font (and has no size to read)";
    Frame(); // the refused texts are skipped, not drawn with garbage
    // The root goes back and the cache is emptied before the folder is deleted, so later tests
    // load from the build's assets again.
    Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
    Font::ClearCache();
    fs::remove_all(assets);
}

TEST_F(TextComponentTest, DrawsOneQuadPerVisibleGlyphFromOneAtlas) {
    RectTransform* rt = AddRect("label", {500, 500}, {600, 100});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetText("LEVEL 12");
    text->FontSize = 48;
    OverlayBatch batch;
    batch.Begin(W, H);
    ui->DrawOverlay(batch);
    // Eight characters, of which the space draws nothing, leave seven quads.
    EXPECT_EQ(batch.QuadCount(), 7);
    EXPECT_EQ(ui->LastDrawCalls(), 1);
    // Glyphs land inside the label's screen rect (y down in the batch).
    for (const OverlayVertex& v : batch.Vertices()) {
        // A 600 by 100 rect centred on (500, 500) covers x 200 to 800 and y 450 to 550. Flipped on
        // the 1080 high screen, y becomes 530 to 630; one pixel of slack is allowed on each side.
        EXPECT_GE(v.Position.x, 200 - 1);
        EXPECT_LE(v.Position.x, 800 + 1);
        EXPECT_GE(v.Position.y, 1080 - 550 - 1);
        EXPECT_LE(v.Position.y, 1080 - 450 + 1);
    }
}

TEST_F(TextComponentTest, OverflowMeasuresTheLayoutAgainstItsRect) {
    // Widths are in canvas units at FontSize 30; "WWWWWWWWWW" is far wider than 60.
    struct Case {
        // The last case splits its literal after \x80, because a B directly behind it would be
        // read as one more hex digit of the escape.
        const char* text;
        Vec2 rect;
        bool wrap, shrink;
        bool wide, tall; // runs past the width, past the height
        int missing;
    } cases[] = {
        {"OK", {400, 60}, false, false, false, false, 0},
        {"WWWWWWWWWW", {60, 60}, false, false, true, false, 0},
        {"WWWWWWWWWW", {60, 60}, false, true, false, false, 0},          // shrunk into it
        {"WWWWWWWWWW", {400, 10}, false, false, false, false, 0},        // one line may stand taller
        {"WORD WORD WORD WORD", {120, 40}, true, false, false, true, 0}, // wrapped lines below the rect
        {"WORD WORD WORD WORD", {120, 40}, true, true, false, false, 0},
        {"A\xEE\x80\x80"
         "B",
         {400, 60},
         false,
         false,
         false,
         false,
         1}, // a private-use char no font has
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RectTransform* rt = AddRect("label", {500, 500}, c.rect);
        auto* text = rt->gameObject()->AddComponent<Text>();
        text->FontSize = 30;
        // Low enough for ten W's to shrink into 60 units; a higher minimum would win over the rect
        // and leave the text too wide.
        text->MinSize = 4;
        text->Wrap = c.wrap;
        text->ShrinkToFit = c.shrink;
        text->SetText(c.text);
        const TextOverflow o = text->Overflow();
        // Half a unit of tolerance keeps rounding in the measured widths from counting as
        // overflow.
        EXPECT_EQ(o.Width > 0.5f, c.wide) << o.Width;
        EXPECT_EQ(o.Height > 0.5f, c.tall) << o.Height;
        EXPECT_EQ(o.MissingGlyphs, c.missing);
        // Fits has to agree with the three values: a missing glyph alone makes it false, even with
        // room to spare.
        EXPECT_EQ(o.Fits(0.5f), !c.wide && !c.tall && c.missing == 0);
    }
}

TEST_F(TextComponentTest, ALanguageChangeRelaysTextInTheFacesOfTheNewLanguage) {
    // A caption set by code keeps its characters across the change; its kanji still
    // take the new language's shapes.
    Localization::SetLanguage("ja");
    RectTransform* rt = AddRect("label", {500, 500}, {400, 100});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetText("画面");
    // Reads the language of the face that the first glyph was taken from. "?" stands for no layout
    // or no glyphs, since an empty string is a valid answer here.
    auto faceLanguage = [&] {
        const TextLayoutResult* r = text->Layout();
        return r && !r->Glyphs.empty() ? text->GetFont()->FaceLanguage(r->Glyphs[0].Face) : std::string("?");
    };
    EXPECT_EQ(faceLanguage(), "ja");
    Localization::SetLanguage("zh-Hans");
    EXPECT_EQ(text->Content, "画面");
    EXPECT_EQ(faceLanguage(), "") << "the Simplified Chinese face, which serves every language";
    Localization::SetLanguage("ja");
    EXPECT_EQ(faceLanguage(), "ja");
    // The language outlives the test, so it goes back to English for the tests that follow.
    Localization::SetLanguage(Localization::kEnglish);
}

} // namespace
} // namespace bl::test
