#pragma once
// A text label in a rect, drawn with the game's fonts (Noto Sans and its fallbacks for
// other scripts, engine/text/Font.h) or a font file of choice at the head of that
// chain. The layout is redone only when the string, the settings or the rect change.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiTypes.h"

namespace bl {

class Font;

// How far a text's layout runs past its rect, in canvas units (0 = inside).
struct TextOverflow {
    float Width = 0;  // the widest line against the rect's width
    float Height = 0; // a block of two or more lines against the rect's height
    int MissingGlyphs = 0;
    bool Fits(float tolerance) const {
        return Width <= tolerance && Height <= tolerance && MissingGlyphs == 0;
    }
};

enum class FontStyle : int { Normal = 0, Bold = 1 };

class Text : public Graphic {
public:
    Text();
    ~Text() override;
    std::string_view TypeName() const override { return "Text"; }

    std::string Content;
    float FontSize = 32; // canvas units
    FontStyle Style = FontStyle::Normal;
    std::string FontPath; // empty = the game's font in the chosen style; else a font under the assets
                          // ("fonts/Title" = fonts/Title.ttf)
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool Wrap = true;
    float LineSpacing = 1;
    bool BestFit = false;
    int MinSize = 10;
    int MaxSize = 64;
    // An unwrapped line longer than the rect ends in "..." inside it (a caption that
    // must not run under its neighbour).
    bool Ellipsis = false;
    // A caption too big for its rect at FontSize is drawn at the largest smaller size
    // that fits, down to MinSize (a translation longer than the English never overflows
    // its button).
    bool ShrinkToFit = false;

    // The caption's key in the string tables; empty in the scene file means "text"
    // is the key (its English caption). A caption without a letter ("+300", "1 / 1")
    // and one marked "translate": false (a player's name, the game's name) keep
    // their text in every language.
    std::string Key;
    bool Translate = true;

    // Text set by code is shown as given: code looks its captions up itself
    // (Localization::Text / Format), so a language change does not overwrite it.
    void SetText(std::string_view text) {
        Content.assign(text.data(), text.size());
        Key.clear();
        m_setByCode = true;
    }
    // A caption from the string tables for text built by code: shown in the current
    // language and kept in it when the language changes.
    void SetCaptionKey(std::string_view key) {
        Key.assign(key.data(), key.size());
        Localize();
    }
    // Content from Key in the current language (the scene loader, templates and a
    // language change call it; a text without a key is left alone).
    void Localize();

    // The layout for the current settings (rebuilt when something changed); null
    // when the font cannot be loaded.
    const TextLayoutResult* Layout();
    Font* GetFont();
    // The current layout against the rect: what a caption checker asks ("does this
    // translation fit its button?"). A single line may stand taller than its rect, as
    // designed, so only a wrapped block's height counts. Nothing when there is no layout.
    TextOverflow Overflow();

    void Populate(UiDrawContext& ctx) override;

protected:
    void Awake() override;

private:
    bool LayoutIsCurrent(const TextLayoutSettings& s) const;

    std::shared_ptr<Font> m_font;
    std::string m_fontKey;
    FontStyle m_fontStyle = FontStyle::Normal;
    bool m_fontResolved = false;
    TextLayout m_layouter;
    TextLayoutResult m_layout;
    std::string m_laidText;
    TextLayoutSettings m_laidSettings;
    bool m_laidOut = false;
    std::uint32_t m_laidHintRevision = 0; // a new language hint may pick other faces
    bool m_setByCode = false;
};

} // namespace bl
