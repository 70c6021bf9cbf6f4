#pragma once
// Which language the game shows: --language (tests, screenshots) over the player's
// choice in the settings (the profile's "Language"; "" follows the system) over
// the system's language, English when none of them is one of ours.
#include <string>
#include <string_view>

class GameLanguage {
public:
    // --language: wins for this run and is never written to the profile.
    static void SetOverride(std::string tag);
    static const std::string& Override();

    // The tag that Apply shows.
    static std::string Effective();
    // Shows Effective() (captions of loaded screens change at once).
    static void Apply();

    // The settings screen's choice: "" for the system's language, else a tag.
    static std::string Chosen();
    static void Choose(std::string_view tag);
    // The choice after `current` in the settings' cycle: "" (System), then every
    // language but the pseudo-language, then "" again.
    static std::string NextChoice(std::string_view current);
};
