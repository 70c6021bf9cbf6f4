// Text in every script the game ships: visual order of right-to-left captions,
// wrapping by script, shrink to fit, and every string of every table and scene laid
// out with no missing glyph in the shipped fonts. The fixture table beside the text
// tests holds one sentence per script.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "UiTestScene.h"
#include "engine/core/Paths.h"
#include "engine/render/IRenderer.h"
#include "engine/text/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "support/OffscreenGl.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

fs::path FixtureTable() {
    return Paths::SourceAssetRoot().parent_path() / "tests/engine/text/fixtures/strings.json";
}

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

void StringsOf(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_string())
        out.push_back(j.get<std::string>());
    else if (j.is_structured())
        for (const auto& v : j)
            StringsOf(v, out);
}

// Captions of scene files: the "text" field of their components, at any depth.
void CaptionsOf(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "text" && it->is_string())
                out.push_back(it->get<std::string>());
            else
                CaptionsOf(*it, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j)
            CaptionsOf(v, out);
    }
}

class TextScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default(true);
        ASSERT_TRUE(font);
        fixture = ReadJson(FixtureTable());
        ASSERT_TRUE(fixture.is_object()) << FixtureTable();
    }
    std::string Fixture(const char* lang) const { return fixture.at(lang).get<std::string>(); }
    std::shared_ptr<Font> font;
    nlohmann::json fixture;
    TextLayout layout;
    TextLayoutResult result;
};

TEST_F(TextScriptsTest, RightToLeftCaptionsComeOutInVisualOrder) {
    // "Level 12" in Arabic: the number reads left to right at the left end of the
    // line, the words right to left from the right end.
    TextLayoutSettings s;
    s.FontSize = 40;
    s.Wrap = false;
    s.RectSize = {1000, 100};
    layout.Build(*font, "المستوى 12", s, result);
    ASSERT_EQ(result.Lines.size(), 1u);
    EXPECT_EQ(result.MissingGlyphs, 0);
    auto xOf = [&](uint32_t cp) {
        for (const LaidGlyph& g : result.Glyphs)
            if (g.Codepoint == cp) return g.Pen.x;
        ADD_FAILURE() << "no glyph for U+" << std::hex << cp;
        return 0.f;
    };
    const float one = xOf('1'), two = xOf('2');
    EXPECT_LT(one, two) << "digits keep their order";
    float arabicLeft = 1e9f, arabicRight = -1e9f;
    for (const LaidGlyph& g : result.Glyphs)
        if (g.Codepoint >= 0x600 && g.Codepoint < 0x700) {
            arabicLeft = std::min(arabicLeft, g.Pen.x);
            arabicRight = std::max(arabicRight, g.Pen.x);
        }
    EXPECT_LT(two, arabicLeft) << "the number is left of the words";
    EXPECT_FLOAT_EQ(xOf(0x627), arabicRight) << "the first letter (alef) is the rightmost";
    // Glyphs run left to right on the line with no overlap of whole clusters: the
    // laid out order is the visual one.
    for (size_t i = 1; i < result.Glyphs.size(); ++i)
        EXPECT_LE(result.Glyphs[i - 1].Pen.x, result.Glyphs[i].Pen.x + 0.01f) << i;
    // Hebrew with a Latin name and a number after it: the name and its number read left
    // to right as one, left of the Hebrew word that starts the line at the right.
    layout.Build(*font, "שלב Bus 7", s, result);
    EXPECT_EQ(result.MissingGlyphs, 0);
    EXPECT_LT(xOf('B'), xOf('u'));
    EXPECT_LT(xOf('s'), xOf('7'));
    EXPECT_LT(xOf('7'), xOf(0x5D1)) << "bet, the Hebrew word's last letter, comes after the number";
    EXPECT_LT(xOf(0x5D1), xOf(0x5E9)) << "shin, the first letter, is at the right end";
}

TEST_F(TextScriptsTest, WrapsEachScriptWhereItMayBreak) {
    struct Case {
        const char* lang;
        float width; // of the rect, in font sizes
    };
    for (const Case c : {Case{"ja", 4}, Case{"zh", 4}, Case{"hi", 5}, Case{"th", 4}, Case{"ar", 5},
                         Case{"ru", 5}, Case{"ko", 4}}) {
        SCOPED_TRACE(c.lang);
        const std::string text = Fixture(c.lang);
        TextLayoutSettings s;
        s.FontSize = 30;
        s.RectSize = {c.width * 30, 1000};
        layout.Build(*font, text, s, result);
        EXPECT_EQ(result.MissingGlyphs, 0);
        EXPECT_GE(result.Lines.size(), 2u);
        for (const LaidLine& l : result.Lines) {
            EXPECT_LE(l.Width, s.RectSize.x + 0.01f);
            ASSERT_GT(l.GlyphCount, 0);
        }
        // No line starts with a mark or vowel sign (a broken cluster), nor with CJK
        // closing punctuation.
        std::vector<uint32_t> cps;
        DecodeUtf8(text, cps);
        for (size_t li = 1; li < result.Lines.size(); ++li) {
            uint32_t firstCp = 0;
            for (int g = result.Lines[li].FirstGlyph;
                 g < result.Lines[li].FirstGlyph + result.Lines[li].GlyphCount; ++g)
                firstCp = firstCp ? firstCp : result.Glyphs[size_t(g)].Codepoint;
            const bool mark = (firstCp >= 0x93E && firstCp <= 0x94D) ||
                              (firstCp >= 0xE31 && firstCp <= 0xE3A) ||
                              (firstCp >= 0xE47 && firstCp <= 0xE4E);
            EXPECT_FALSE(mark) << "line " << li << " starts with U+" << std::hex << firstCp;
            EXPECT_TRUE(firstCp != 0x3001 && firstCp != 0xFF01 && firstCp != 0xFF0C) << "line " << li;
        }
        if (std::string(c.lang) == "ja" || std::string(c.lang) == "zh") {
            // Text without spaces still fills its lines: CJK breaks between characters.
            for (size_t li = 0; li + 1 < result.Lines.size(); ++li)
                EXPECT_GT(result.Lines[li].Width, s.RectSize.x - 2.5f * 30) << "line " << li;
        }
    }
}

TEST_F(TextScriptsTest, ShrinkToFitKeepsTheCaptionInsideItsRect) {
    struct Case {
        const char* text;
        Vec2 rect;
        bool wrap;
        bool shrinks;
    };
    const std::string ru = Fixture("ru"), hi = Fixture("hi");
    const Case cases[] = {
        {"NO THANKS", {400, 60}, false, false}, // fits: drawn at its size
        {ru.c_str(), {300, 60}, false, true},   // a long translation on a button
        {hi.c_str(), {200, 50}, false, true},
        {ru.c_str(), {260, 120}, true, true}, // wrapped and still too tall
        {"Sürmek için dokun", {120, 40}, false, true},
        {"5", {120, 30}, false, false}, // one line taller than its rect stays as designed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayoutSettings s;
        s.FontSize = 40;
        s.MinSize = 8;
        s.Wrap = c.wrap;
        s.RectSize = c.rect;
        s.ShrinkToFit = true;
        layout.Build(*font, c.text, s, result);
        EXPECT_LE(result.Width, c.rect.x + 0.01f);
        if (c.wrap || c.shrinks) {
            EXPECT_LE(result.Height, c.rect.y + 0.01f);
        }
        if (!c.shrinks) {
            EXPECT_EQ(result.FontSize, 40.f);
            continue;
        }
        EXPECT_LT(result.FontSize, 40.f);
        EXPECT_GE(result.FontSize, 8.f);
        // As large as fits: a size a little larger no longer does.
        TextLayoutSettings larger = s;
        larger.ShrinkToFit = false;
        larger.FontSize = result.FontSize * 1.05f;
        TextLayoutResult r2;
        layout.Build(*font, c.text, larger, r2);
        EXPECT_TRUE(r2.Width > c.rect.x || (c.wrap && r2.Height > c.rect.y))
            << "size " << larger.FontSize << " fits too";
    }
    // The minimum wins over the rect: the caption then runs over, at the minimum.
    TextLayoutSettings s;
    s.FontSize = 40;
    s.MinSize = 30;
    s.Wrap = false;
    s.RectSize = {100, 60};
    s.ShrinkToFit = true;
    layout.Build(*font, ru, s, result);
    EXPECT_FLOAT_EQ(result.FontSize, 30.f);
}

TEST_F(TextScriptsTest, EveryStringOfEveryTableAndSceneHasAllItsGlyphs) {
    std::vector<std::pair<std::string, std::string>> strings; // source, text
    std::vector<fs::path> tables = {FixtureTable()};
    const fs::path tableDir = Paths::SourceAssetRoot() / "strings";
    if (fs::is_directory(tableDir))
        for (const auto& e : fs::directory_iterator(tableDir))
            if (e.path().extension() == ".json") tables.push_back(e.path());
    for (const fs::path& t : tables) {
        const nlohmann::json j = ReadJson(t);
        ASSERT_FALSE(j.is_discarded()) << t;
        std::vector<std::string> texts;
        StringsOf(j, texts);
        for (auto& s : texts)
            strings.emplace_back(t.filename().string(), s);
    }
    size_t captions = 0;
    for (const auto& e : fs::recursive_directory_iterator(Paths::SourceAssetRoot())) {
        if (e.path().extension() != ".json") continue;
        const nlohmann::json j = ReadJson(e.path());
        if (j.is_discarded()) continue;
        std::vector<std::string> texts;
        CaptionsOf(j, texts);
        captions += texts.size();
        for (auto& s : texts)
            strings.emplace_back(e.path().filename().string(), s);
    }
    EXPECT_GT(captions, 20u) << "the scenes' captions were found";
    for (bool bold : {true, false}) {
        auto f = Font::Default(bold);
        ASSERT_TRUE(f);
        for (const auto& [source, text] : strings) {
            TextLayoutSettings s;
            s.RectSize = {400, 400};
            layout.Build(*f, text, s, result);
            EXPECT_EQ(result.MissingGlyphs, 0) << source << ": \"" << text << "\"" << (bold ? " (bold)" : "");
        }
    }
}

class TextScriptsScreenshot : public UiScene {};

TEST_F(TextScriptsScreenshot, ArabicHindiAndJapaneseCaptionsDrawTheirGlyphs) {
    OffscreenGl gl;
    if (!gl.Open(W, H)) {
        ASSERT_TRUE(gl.window.IsOpen()) << gl.error; // a context without a renderer is a fault
        GTEST_SKIP() << gl.error;
    }
    ui->SetScreenSizeOverride(gl.w, gl.h);
    const nlohmann::json fixture = ReadJson(FixtureTable());
    AddImage("bg", {960, 540}, {1920, 1080})->Colour = Color(0.17f, 0.23f, 0.33f, 1);
    const char* langs[] = {"ar", "hi", "ja", "th", "he", "ko"};
    std::vector<Text*> labels;
    for (int i = 0; i < 6; ++i) {
        auto* t =
            AddRect(langs[i], {960, 940 - 160.f * float(i)}, {1800, 140})->gameObject()->AddComponent<Text>();
        t->SetText(fixture.at(langs[i]).get<std::string>());
        t->FontSize = 72;
        t->Style = FontStyle::Bold;
        t->Wrap = false;
        t->Alignment = TextAnchor::MiddleCenter;
        labels.push_back(t);
    }
    Frame();
    Frame();
    const auto dir = fs::current_path() / "screenshots";
    fs::create_directories(dir);
    ASSERT_TRUE(SaveScreenshot(*gl.renderer, dir / "text_scripts.png"));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(gl.renderer->ReadPixels(rgba, w, h));
    // Each caption's ink (white on the dark ground) spans the width its layout says,
    // centred where its rect is: every glyph was rasterised and drawn in its place.
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(langs[i]);
        const TextLayoutResult* r = labels[i]->Layout();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->MissingGlyphs, 0);
        const int yMid = int(940 - 160.f * float(i));
        int left = w, right = -1;
        for (int y = yMid - 60; y < yMid + 60; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t p = (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
                if (rgba[p] > 200 && rgba[p + 1] > 200 && rgba[p + 2] > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_GE(right, 0) << "no text drawn";
        EXPECT_NEAR(float(right - left), r->Width, 0.06f * r->Width + 6);
        // (A full-width mark's ink sits at the left of its advance: a little off centre.)
        EXPECT_NEAR(float(left + right) * 0.5f, 960.f, 24.f);
    }
}

} // namespace
} // namespace bl::test
