#pragma once
// The check every screen in every language must pass: each active caption's layout
// stays inside its rect (its lines' width; a wrapped block's height too) and every
// character has a glyph in the shipped fonts. Shared by the headless sweep and the
// rendered screenshots.
#include <sstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace gametest {

// Canvas units a layout may run past its rect: rounding, not a clipped letter.
inline constexpr float kCaptionTolerance = 1.0f;

inline std::string PathOf(const bl::GameObject* go) {
    std::string path = go->name;
    for (const bl::Transform* t = go->transform()->Parent(); t; t = t->Parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

// One line per caption that does not fit, "" when all do.
inline std::string CaptionsThatDoNotFit() {
    std::ostringstream out;
    for (bl::Text* text : bl::GameObject::FindObjectsOfType<bl::Text>()) {
        if (!text->IsActiveAndEnabled() || text->Content.empty()) continue;
        const bl::TextOverflow o = text->Overflow();
        if (o.Fits(kCaptionTolerance)) continue;
        out << "  " << PathOf(text->gameObject()) << " \"" << text->Content << "\": ";
        if (o.Width > kCaptionTolerance) out << o.Width << " too wide; ";
        if (o.Height > kCaptionTolerance) out << o.Height << " too tall; ";
        if (o.MissingGlyphs) out << o.MissingGlyphs << " missing glyphs; ";
        out << "\n";
    }
    return out.str();
}

} // namespace gametest
