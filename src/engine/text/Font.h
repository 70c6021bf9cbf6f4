#pragma once
// A font as the text renderer sees it: a chain of faces, the first of which has the
// look (Noto Sans) and the rest of which fill in the scripts it lacks (Arabic, Hebrew,
// Devanagari, Thai, CJK). Each character is drawn from the first face that has it.
// The faces are the game's own, subset at build time into the asset folder's fonts/;
// nothing is read from the system's fonts.
//
// Han characters take a different shape in Japanese, Korean and Chinese text, so the
// chain holds a CJK face per language: one made for a language is asked only while the
// language hint names it (Localization sets the hint with the language); the Simplified
// Chinese face serves every other language and anything the hinted face lacks.
//
// Sizes: a font size is the height of the line box the layout reserves (ascent plus
// descent), the measure the game's captions were designed in. Its glyphs are drawn at
// an em of EmPerSize of it, which gives Noto Sans the cap height the captions had.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/FontFace.h"

namespace bl {

class Font {
public:
    ~Font();
    // A chain headed by the face at `path`, with the game's faces (in the bold or the
    // regular cut) behind it for the scripts it lacks; null when that face cannot be
    // loaded (reported once per path).
    static std::shared_ptr<Font> Load(const std::string& path, bool boldFallback = true);
    // The game's chain in the regular or the bold cut, from the asset folder.
    static std::shared_ptr<Font> Default(bool bold = false);
    // The file of the chain's first face (the asset folder's fonts/NotoSans-*.ttf).
    static std::string DefaultPath(bool bold);
    // Drops the cache and the glyph atlas (tests).
    static void ClearCache();

    const std::string& Path() const { return m_faces.front()->Path(); }
    int FaceCount() const { return int(m_faces.size()); }
    FontFace& Face(int i) const { return *m_faces[size_t(i)]; }
    // The first face with a glyph for the character, -1 when none has one (a face made
    // for another language than the hint's is passed over).
    int FaceFor(uint32_t codepoint) const;
    // The language face `i` is made for ("ja"), "" when it serves every language.
    const std::string& FaceLanguage(int i) const { return m_languages[size_t(i)]; }

    // The language of the text being laid out, a tag ("ja", "zh-Hans", "pt-BR"); only its
    // primary subtag counts. Empty or unknown: no language face is asked.
    static void SetLanguageHint(std::string_view tag);
    static const std::string& LanguageHint(); // the primary subtag, lower case
    // Changes with every change of the hint: a layout made before may use other faces.
    static std::uint32_t LanguageHintRevision();

    static constexpr float EmPerSize = 0.877f;
    float Ascent(float size) const { return 0.7974f * size; }
    float Descent(float size) const { return -0.2026f * size; } // negative: below the baseline
    float LineHeight(float size) const { return size; }
    // The advance of a character alone (no shaping) from the face that has it.
    float Advance(uint32_t codepoint, float size) const;
    // Font units of face `face` to units of a size-1 font.
    float UnitScale(int face) const { return EmPerSize / float(m_faces[size_t(face)]->UnitsPerEm()); }

    // Glyphs are rasterised at whole pixel sizes 6..96; larger text scales the largest.
    static int ClampPixelSize(int px);

private:
    Font() = default;
    std::vector<std::shared_ptr<FontFace>> m_faces;
    std::vector<std::string> m_languages; // per face
};

} // namespace bl
