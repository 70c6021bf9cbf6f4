/*
 * Content, taken from the string tables when there is a key, is laid out in canvas units by Layout
 * and drawn by Populate as one atlas quad per visible glyph. Two caches keep this cheap: the font,
 * held per path and style, and the layout, held per string, settings and language hint. Both are
 * checked on use, so the public fields can be written directly without any notification.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/i18n/Localization.h"
#include "engine/scene/Resources.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"

namespace bl {

Text::Text() = default;
Text::~Text() = default;

namespace {

// Captions with no letter at all (numbers, "+300", "0%", "1 / 1") read the same in
// every language. Any byte above ASCII counts as a letter: a caption in another
// script is a caption.
bool HasLetter(std::string_view s) {
    // Unsigned, because where plain char is signed a byte above ASCII would be negative and fail
    // the first test.
    for (unsigned char c : s)
        if (c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

} // namespace

void Text::Awake() {
    EnsureRectTransform(*gameObject());
    // Must run before Localize, which overwrites the Content that serves as the key. Text given
    // through SetText before Awake is not taken for a key.
    if (Key.empty() && Translate && !m_setByCode && HasLetter(Content)) Key = Content;
    Localize();
}

void Text::Localize() {
    if (Key.empty() || !Translate) return;
    const std::string_view caption = Localization::Text(Key);
    if (caption != Content) Content.assign(caption.data(), caption.size());
}

Font* Text::GetFont() {
    if (!m_fontResolved || FontPath != m_fontKey || Style != m_fontStyle) {
        m_fontKey = FontPath;
        m_fontStyle = Style;
        m_font = nullptr;
        const bool bold = Style == FontStyle::Bold;
        if (FontPath.empty()) {
            m_font = Font::Default(bold);
        } else {
            // A font named by content is a resource like any other: under the asset
            // folder, never a path that climbs out of it.
            const auto file = Resources::Resolve(FontPath, {".ttf", ".otf"});
            if (file.empty())
                Resources::ReportMissing("Font", FontPath, "no such font under the asset folder");
            else
                m_font = Font::Load(file.string(), bold);
        }
        // Set even when loading failed, so a missing font is reported once and not looked up again
        // until the path or style changes.
        m_fontResolved = true;
        // LayoutIsCurrent does not compare fonts, so a new font has to drop the layout here.
        m_laidOut = false;
    }
    return m_font.get();
}

bool Text::LayoutIsCurrent(const TextLayoutSettings& s) const {
    const auto& o = m_laidSettings;
    // Each setting that Layout fills in needs its comparison here, or changing it would leave the
    // old layout on screen.
    return m_laidOut && m_laidHintRevision == Font::LanguageHintRevision() && m_laidText == Content &&
           o.FontSize == s.FontSize && o.Alignment == s.Alignment && o.Wrap == s.Wrap &&
           o.LineSpacing == s.LineSpacing && o.RectSize == s.RectSize && o.BestFit == s.BestFit &&
           o.MinSize == s.MinSize && o.MaxSize == s.MaxSize && o.Ellipsis == s.Ellipsis &&
           o.ShrinkToFit == s.ShrinkToFit;
}

const TextLayoutResult* Text::Layout() {
    Font* font = GetFont();
    auto* rt = rectTransform();
    if (!font || !rt) return nullptr;
    TextLayoutSettings s;
    s.FontSize = FontSize;
    s.Alignment = Alignment;
    s.Wrap = Wrap;
    s.LineSpacing = LineSpacing;
    s.RectSize = rt->Rect().Size();
    s.BestFit = BestFit;
    s.MinSize = MinSize;
    s.MaxSize = MaxSize;
    s.Ellipsis = Ellipsis;
    s.ShrinkToFit = ShrinkToFit;
    if (!LayoutIsCurrent(s)) {
        m_layouter.Build(*font, Content, s, m_layout);
        m_laidText = Content;
        m_laidSettings = s;
        m_laidHintRevision = Font::LanguageHintRevision();
        m_laidOut = true;
    }
    return &m_layout;
}

TextOverflow Text::Overflow() {
    TextOverflow o;
    const TextLayoutResult* layout = Layout();
    // Layout gives null without a rect transform, so past this check it can be used directly, here
    // and in Populate.
    if (!layout) return o;
    const Vec2 size = rectTransform()->Rect().Size();
    o.Width = std::max(0.0f, layout->Width - size.x);
    if (layout->Lines.size() > 1) o.Height = std::max(0.0f, layout->Height - size.y);
    o.MissingGlyphs = layout->MissingGlyphs;
    return o;
}

void Text::Populate(UiDrawContext& ctx) {
    if (Content.empty()) return;
    const Color color = DrawColor(ctx.Alpha);
    if (color.a <= 0.001f) return;
    const TextLayoutResult* layout = Layout();
    if (!layout) return;
    auto* rt = rectTransform();
    const UiRect r = rt->Rect();
    const Vec3 scale = rt->LossyScale();
    // The mean of both axes picks one raster size for the glyphs; the floor keeps a zero scale
    // from giving zero.
    const float pxScale = std::max(1e-6f, (std::abs(scale.x) + std::abs(scale.y)) * 0.5f);
    const int px = Font::ClampPixelSize(int(std::lround(layout->FontSize * pxScale)));
    const float em = float(px) * Font::EmPerSize;
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    // Atlas pixels to canvas units.
    const float k = layout->FontSize / float(px);
    const Mat4& m = rt->LocalToWorldMatrix();
    for (const LaidGlyph& g : layout->Glyphs) {
        // The Layout call above has resolved m_font, and g.Face is an index into that font's
        // chain.
        const AtlasGlyph& b = atlas.Get(m_font->Face(g.Face), g.Glyph, px, em);
        if (b.Empty()) continue;
        const float x0 = r.X + g.Pen.x + b.X0 * k, x1 = r.X + g.Pen.x + b.X1 * k;
        // Pens count upwards from the rect's Y, glyph boxes downwards from the baseline, hence the
        // minus.
        const float yTop = r.Y + g.Pen.y - b.Y0 * k, yBottom = r.Y + g.Pen.y - b.Y1 * k;
        const Vec2 corners[4] = {
            ctx.ToPixels(m * Vec4(x0, yTop, 0, 1)), ctx.ToPixels(m * Vec4(x1, yTop, 0, 1)),
            ctx.ToPixels(m * Vec4(x1, yBottom, 0, 1)), ctx.ToPixels(m * Vec4(x0, yBottom, 0, 1))};
        ctx.Batch->DrawQuad(corners, atlas.PageTexture(b.Page), color, atlas.Uv(b));
    }
}

} // namespace bl
