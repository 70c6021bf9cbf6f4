/*
 * Settles which language is shown and passes it to Localization. SetOverride only stores its tag,
 * so Apply has to follow before it shows, while Choose saves the tag and applies it itself.
 */
#include "game/core/GameLanguage.h"

#include "engine/i18n/Localization.h"
#include "game/core/Game.h"
#include "game/core/User.h"

namespace {

std::string& OverrideTag() {
    static std::string tag;
    return tag;
}

} // namespace

void GameLanguage::SetOverride(std::string tag) {
    OverrideTag() = std::move(tag);
}

const std::string& GameLanguage::Override() {
    return OverrideTag();
}

std::string GameLanguage::Effective() {
    if (!Override().empty()) return Override();
    const std::string chosen = Chosen();
    // A saved tag that Localization does not know falls through to the system's language. The
    // override above is returned unchecked.
    if (!chosen.empty() && bl::Localization::Find(chosen)) return chosen;
    const std::string system = bl::Localization::SystemLanguage();
    return system.empty() ? std::string(bl::Localization::kEnglish) : system;
}

void GameLanguage::Apply() {
    bl::Localization::SetLanguage(Effective());
}

std::string GameLanguage::Chosen() {
    return GGame::Game::User().Language.Value();
}

void GameLanguage::Choose(std::string_view tag) {
    OverrideTag().clear(); // the player picked one: that is what they want to read now
    GGame::Game::User().Language.SetValue(std::string(tag));
    Apply();
}

// With languages en and de, "" gives en, en gives de, and de gives "". An unknown tag also gives
// "".
std::string GameLanguage::NextChoice(std::string_view current) {
    bool take = current.empty();
    for (const bl::LanguageInfo& l : bl::Localization::Languages()) {
        if (l.Pseudo) continue;
        if (take) return l.Tag;
        if (l.Tag == current) take = true;
    }
    return "";
}
