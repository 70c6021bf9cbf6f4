/*
 * Builds fonts as ordered chains of faces and picks, per character, the face that draws it.
 * Loading goes through two process-wide caches, one of faces by file path and one of finished
 * fonts, so fonts of the same weight share their fallback faces. A single language hint, also
 * process-wide, is read at each lookup, so changing it affects fonts that are already loaded.
 */
#include "engine/text/Font.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/text/GlyphAtlas.h"

namespace bl {

namespace {
// The fallback chain after the Latin face; tools/fonts/subset_fonts.py writes the same
// files in the same order (a face later in it keeps only what the earlier lack; a face
// with a language only its table's characters).
struct FallbackFace {
    const char* Pattern;
    // Empty serves every hint; otherwise it must equal the hint's primary subtag exactly, so it is
    // written in lower case.
    const char* Language;
};
constexpr FallbackFace FallbackFaces[] = {{"NotoSansArabic-{}.ttf", ""},     {"NotoSansHebrew-{}.ttf", ""},
                                          {"NotoSansDevanagari-{}.ttf", ""}, {"NotoSansThai-{}.ttf", ""},
                                          {"NotoSansCJKjp-{}.otf", "ja"},    {"NotoSansCJKkr-{}.otf", "ko"},
                                          {"NotoSansCJK-{}.otf", ""}};

struct Hint {
    std::string Primary;
    std::uint32_t Revision = 0;
};
Hint& LanguageHintState() {
    static Hint h;
    return h;
}

std::string FaceFile(const char* pattern, bool bold) {
    std::string name = pattern;
    // The pattern must contain "{}": without it find returns npos and replace throws.
    name.replace(name.find("{}"), 2, bold ? "Bold" : "Regular");
    return (Paths::AssetRoot() / "fonts" / name).string();
}

struct Caches {
    std::map<std::string, std::shared_ptr<FontFace>> faces; // null entries: reported failures
    std::map<std::string, std::shared_ptr<Font>> fonts;
};
Caches& Cache() {
    static Caches c;
    return c;
}

std::shared_ptr<FontFace> FaceAt(const std::string& path) {
    auto& faces = Cache().faces;
    if (auto it = faces.find(path); it != faces.end()) return it->second;
    std::string why;
    std::shared_ptr<FontFace> face = FontFace::Load(path, why);
    if (!face) Log::Errorf("Font missing or unreadable: {} ({}; texts using it are not drawn)", path, why);
    // A null is stored too, so a bad path is tried and logged once until ClearCache.
    faces[path] = face;
    return face;
}
} // namespace

Font::~Font() = default;

std::string Font::DefaultPath(bool bold) {
    return FaceFile("NotoSans-{}.ttf", bold);
}

std::shared_ptr<Font> Font::Load(const std::string& path, bool boldFallback) {
    auto& fonts = Cache().fonts;
    // The weight is part of the key because it selects the fallback files: one path can yield two
    // different fonts.
    const std::string key = path + (boldFallback ? "|bold" : "|regular");
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    std::shared_ptr<Font> font;
    if (auto head = FaceAt(path)) {
        font.reset(new Font());
        font->m_faces.push_back(head);
        font->m_languages.emplace_back();
        // A missing fallback face is reported and left out: its script then shows as
        // missing glyphs, the rest still draws.
        for (const FallbackFace& f : FallbackFaces)
            if (auto face = FaceAt(FaceFile(f.Pattern, boldFallback))) {
                font->m_faces.push_back(face);
                font->m_languages.emplace_back(f.Language);
            }
    }
    fonts[key] = font;
    return font;
}

std::shared_ptr<Font> Font::Default(bool bold) {
    return Load(DefaultPath(bold), bold);
}

// Fonts still held by callers stay alive with their old faces; the language hint and its revision
// are kept.
void Font::ClearCache() {
    Cache().fonts.clear();
    Cache().faces.clear();
    GlyphAtlas::Shared().Clear();
}

int Font::FaceFor(uint32_t codepoint) const {
    const std::string& hint = LanguageHintState().Primary;
    for (size_t i = 0; i < m_faces.size(); ++i) {
        // m_languages runs parallel to m_faces. With hint "ja" the "ko" face is skipped; with "zh"
        // both are, leaving such characters to the last face.
        if (!m_languages[i].empty() && m_languages[i] != hint) continue;
        if (m_faces[i]->Has(codepoint)) return int(i);
    }
    return -1;
}

void Font::SetLanguageHint(std::string_view tag) {
    // "zh-Hant" and "zh_TW" both give "zh"; without a separator npos is cut to the tag's length
    // and the whole tag stays.
    std::string primary(tag.substr(0, std::min(tag.find_first_of("-_"), tag.size())));
    for (char& c : primary)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    Hint& h = LanguageHintState();
    if (primary == h.Primary) return;
    h.Primary = std::move(primary);
    // Moves only when the primary subtag changes: going from "ja" to "ja-JP" leaves it alone.
    ++h.Revision;
}

const std::string& Font::LanguageHint() {
    return LanguageHintState().Primary;
}

std::uint32_t Font::LanguageHintRevision() {
    return LanguageHintState().Revision;
}

float Font::Advance(uint32_t codepoint, float size) const {
    // A character no face has gives -1, raised to 0, so it is measured with the head face, which
    // Load guarantees exists.
    const int face = std::max(0, FaceFor(codepoint));
    return float(m_faces[size_t(face)]->Advance(m_faces[size_t(face)]->GlyphFor(codepoint))) *
           UnitScale(face) * size;
}

int Font::ClampPixelSize(int px) {
    return std::clamp(px, 6, 96);
}

} // namespace bl
