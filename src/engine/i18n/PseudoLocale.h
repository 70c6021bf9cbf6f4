#pragma once
// The pseudo-language: every English caption with accented letters and made 40 %
// longer, in brackets, so a layout that cannot take a longer translation, a caption
// that skips the tables and a clipped first or last letter all show on screen.
// Made at load time from the English table, so it never falls out of date.
#include <map>
#include <string>
#include <string_view>

#include "engine/i18n/StringTable.h"

namespace bl {

class PseudoLocale {
public:
    // "[Ĥóĺð ţó ðŕíṽé ~~~]" from "Hold to drive"; placeholders, escaped braces and
    // line breaks stay as they are.
    static std::string Transform(std::string_view english, const std::map<char, std::string>& accents);
    // spec's captions made from source's (spec names the accents; its name, tag,
    // direction and number style are kept).
    static void Derive(StringTable& spec, const StringTable& source);
    // Characters (code points) in UTF-8 text.
    static size_t CodePoints(std::string_view text);
};

} // namespace bl
