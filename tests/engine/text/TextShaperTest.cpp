// Shaping, bidi levels, fallback between faces and break opportunities on the game's
// shipped fonts (the build's fonts/), with one sentence per script from the fixture
// table beside this file.
#include "engine/text/TextShaper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "engine/text/Bidi.h"
#include "engine/text/Font.h"
#include "engine/text/LineBreak.h"

namespace bl::test {
namespace {

std::vector<uint32_t> U32(const std::string& utf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < len; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

class TextShaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default(true);
        ASSERT_TRUE(font) << "the game's fonts are needed: " << Font::DefaultPath(true);
        ASSERT_EQ(font->FaceCount(), 8) << "every fallback face is built";
    }
    const ShapedText& Shape(const std::string& s) {
        cps = U32(s);
        shaper.Shape(*font, cps, shaped);
        return shaped;
    }
    std::shared_ptr<Font> font;
    TextShaper shaper;
    ShapedText shaped;
    std::vector<uint32_t> cps;
};

TEST_F(TextShaperTest, ArabicLettersTakeTheirJoinedFormsInsideAWord) {
    // beh, yeh, teh: alone each is its isolated form; in the word the first is initial,
    // the second medial, the last final.
    const std::string letters[] = {"ب", "ي", "ت"};
    std::vector<uint32_t> isolated;
    for (const auto& l : letters) {
        Shape(l);
        ASSERT_EQ(shaped.Glyphs.size(), 1u);
        isolated.push_back(shaped.Glyphs[0].Glyph);
    }
    Shape("بيت");
    ASSERT_EQ(shaped.Runs.size(), 1u);
    EXPECT_EQ(shaped.Runs[0].Level, 1) << "Arabic runs right to left";
    EXPECT_EQ(shaped.MissingGlyphs, 0);
    ASSERT_EQ(shaped.Glyphs.size(), 3u);
    for (const ShapedGlyph& g : shaped.Glyphs) {
        SCOPED_TRACE(g.Cluster);
        EXPECT_NE(g.Glyph, isolated[g.Cluster]) << "joined form differs from the isolated one";
    }
    // Visual order within the run: the last letter comes first.
    EXPECT_EQ(shaped.Glyphs.front().Cluster, 2u);
    EXPECT_EQ(shaped.Glyphs.back().Cluster, 0u);
}

TEST_F(TextShaperTest, ClustersOfIndicAndThaiStayWhole) {
    struct Case {
        const char* text;
        std::vector<int> starts; // 1 where a grapheme cluster starts
    };
    const Case cases[] = {
        {"कि", {1, 0}},             // ka + vowel sign i (drawn before the consonant)
        {"क्षा", {1, 0, 0, 0}},      // ka + virama + ssa + vowel sign aa: one conjunct
        {"ที่นี่", {1, 0, 0, 1, 0, 0}}, // tho thahan + sara ii + mai ek, twice
        {"ab", {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Shape(c.text);
        EXPECT_EQ(shaped.MissingGlyphs, 0);
        ASSERT_EQ(shaped.ClusterStart.size(), c.starts.size());
        std::vector<BreakKind> breaks;
        FindBreaks(cps, shaped.ClusterStart, breaks);
        for (size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_EQ(int(shaped.ClusterStart[i]), c.starts[i]) << "codepoint " << i;
            if (!c.starts[i]) {
                EXPECT_EQ(breaks[i], BreakKind::None) << "no break inside a cluster, at " << i;
            }
        }
    }
    // The vowel sign i is shaped in front of its consonant: the first glyph belongs to
    // the cluster and the whole cluster has one advance.
    Shape("कि");
    ASSERT_GE(shaped.Glyphs.size(), 2u);
    EXPECT_GT(shaped.ClusterAdvance[0], 0.f);
    EXPECT_EQ(shaped.ClusterAdvance[1], 0.f);
    // Thai marks sit on their consonant: no advance of their own.
    Shape("ที่");
    float markAdvance = 0;
    for (const ShapedGlyph& g : shaped.Glyphs)
        if (&g != &shaped.Glyphs.front()) markAdvance += g.Advance;
    EXPECT_LT(markAdvance, 0.05f);
}

TEST_F(TextShaperTest, EachCharacterComesFromTheFirstFaceThatHasIt) {
    struct Case {
        const char* text;
        const char* face; // file name part of the face expected
    };
    const Case cases[] = {{"A", "NotoSans-Bold"},  {"Ж", "NotoSans-Bold"},      {"ب", "NotoSansArabic"},
                          {"ש", "NotoSansHebrew"}, {"क", "NotoSansDevanagari"}, {"ก", "NotoSansThai"},
                          {"あ", "NotoSansCJK"},   {"한", "NotoSansCJK"},       {"驾", "NotoSansCJK"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Shape(c.text);
        ASSERT_EQ(shaped.Runs.size(), 1u);
        EXPECT_NE(font->Face(shaped.Runs[0].Face).Path().find(c.face), std::string::npos)
            << font->Face(shaped.Runs[0].Face).Path();
        EXPECT_EQ(shaped.MissingGlyphs, 0);
        EXPECT_NE(shaped.Glyphs[0].Glyph, 0u);
    }
    // A mixed caption splits into runs by face; the space between two Arabic words
    // stays in the Arabic run.
    Shape("Bus ب ب");
    ASSERT_EQ(shaped.Runs.size(), 2u);
    EXPECT_EQ(shaped.Runs[1].Begin, 4u);
    EXPECT_EQ(shaped.Runs[1].End, 7u);
    // A character no face has is counted, not silently dropped.
    Shape("A\xF0\x9F\x9A\x8C"); // U+1F68C bus emoji: no face of ours draws it
    EXPECT_EQ(shaped.MissingGlyphs, 1);
}

TEST_F(TextShaperTest, HanAndHangulTakeTheFaceOfTheLanguageHint) {
    // 画 is drawn differently in Japan and China; the Japanese face holds only what the
    // Japanese table writes, so hangul under "ja" falls through to the Chinese face.
    struct Case {
        const char* hint;
        const char* text;
        const char* face; // file name part of the face expected
    };
    const Case cases[] = {{"ja", "画", "NotoSansCJKjp-"},     {"ja-JP", "画", "NotoSansCJKjp-"},
                          {"zh-Hans", "画", "NotoSansCJK-"},  {"en", "画", "NotoSansCJK-"},
                          {"ko", "画", "NotoSansCJK-"},       {"ko", "한", "NotoSansCJKkr-"},
                          {"ja", "한", "NotoSansCJK-"},       {"ja", "A", "NotoSans-Bold"},
                          {"ja", "タップ", "NotoSansCJKjp-"}, {"", "タップ", "NotoSansCJK-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hint) + " " + c.text);
        const std::string before = Font::LanguageHint();
        const uint32_t revision = Font::LanguageHintRevision();
        Font::SetLanguageHint(c.hint);
        // Layouts are redone when the hint's language changed, and only then.
        EXPECT_EQ(Font::LanguageHintRevision() != revision, Font::LanguageHint() != before);
        Shape(c.text);
        ASSERT_EQ(shaped.Runs.size(), 1u);
        EXPECT_NE(font->Face(shaped.Runs[0].Face).Path().find(c.face), std::string::npos)
            << font->Face(shaped.Runs[0].Face).Path();
        EXPECT_EQ(shaped.MissingGlyphs, 0);
        EXPECT_EQ(font->FaceFor(cps[0]), shaped.Runs[0].Face);
    }
    Font::SetLanguageHint("en");
}

TEST(BidiTest, LevelsOfMixedParagraphs) {
    // Levels per codepoint; a right-to-left paragraph with numbers and Latin inside
    // and the other way round.
    struct Case {
        const char* text;
        int base;           // expected paragraph level
        const char* levels; // one digit per codepoint
    };
    const Case cases[] = {
        {"abc", 0, "000"},
        {"אב 12", 1, "11122"},
        {"אב 12.5%", 1, "11122222"}, // separator and terminator join the number
        {"أب ١٢", 1, "11122"},       // Arabic-Indic digits: AN, level 2
        {"أب 12", 1, "11122"},       // European digits after Arabic letters are Arabic numbers
        {"אב Bus 7 גד", 1, "11122222111"},
        {"Go אב!", 0, "000110"},
        {"אב. ", 1, "1111"}, // trailing punctuation and space take the paragraph's
    };
    Bidi bidi;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto cps = U32(c.text);
        std::vector<uint8_t> levels(cps.size());
        EXPECT_EQ(bidi.Resolve(cps.data(), cps.size(), -1, levels.data()), c.base);
        std::string got;
        for (uint8_t l : levels)
            got += char('0' + l);
        EXPECT_EQ(got, c.levels);
    }
    // Visual order: reversed at odd levels, numbers inside kept left to right.
    const uint8_t levels[] = {1, 1, 1, 2, 2};
    int order[5];
    Bidi::Reorder(levels, 5, order);
    EXPECT_EQ(std::vector<int>(order, order + 5), (std::vector<int>{3, 4, 2, 1, 0}));
}

TEST_F(TextShaperTest, BreaksBetweenCjkCharactersAndAtSpacesElsewhere) {
    struct Case {
        const char* text;
        const char* kinds; // per codepoint: . none, w word, j joint, c cluster
    };
    const Case cases[] = {
        {"go on", ".c.wc"},   {"运输车", ".ww"},
        {"バス、駅", ".w.w"}, // no line starts with the ideographic comma
        {"「駅」", "..."},    // nor after an opening bracket, nor before a closing one
        {"go!", ".c."},       // nor with a closing mark in any script
        {"a/b", ".cj"},       {"가나 다", ".w.w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Shape(c.text);
        std::vector<BreakKind> kinds;
        FindBreaks(cps, shaped.ClusterStart, kinds);
        std::string got;
        for (BreakKind k : kinds)
            got += ".wjc"[int(k)];
        EXPECT_EQ(got, c.kinds);
    }
}

TEST_F(TextShaperTest, KerningTightensPairsThatHaveIt) {
    // "AV" is kerned in Noto Sans: narrower than A and V alone.
    Shape("AV");
    const float pair = shaped.ClusterAdvance[0] + shaped.ClusterAdvance[1];
    EXPECT_LT(pair, font->Advance('A', 1) + font->Advance('V', 1) - 0.01f);
}

} // namespace
} // namespace bl::test
