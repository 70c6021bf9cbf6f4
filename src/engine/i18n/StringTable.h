#pragma once
// One language's captions, read from assets/strings/<tag>.json (docs/TRANSLATING.md
// describes the format for translators):
//   {"language": "de", "name": "Deutsch", "direction": "ltr",
//    "numbers": {"groupSeparator": ".", "primaryGroup": 3, "secondaryGroup": 3,
//                "minimumGroupingDigits": 1},
//    "notes": {"<key>": "a hint for the translator"},
//    "strings": {"<key>": "<caption>", ...}}
// Keys are the English caption or an id. A pseudo-language names its source table
// and an accent for each letter instead of "strings": {"pseudo": {"from": "en",
// "accents": {"a": "á", ...}}}; its captions are made at load time (PseudoLocale).
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/i18n/NumberFormat.h"

namespace bl {

struct StringTable {
    std::string File; // as named in messages
    std::string Language;
    std::string Name; // the language's name in itself ("Deutsch")
    bool RightToLeft = false;
    NumberStyle Numbers;
    std::map<std::string, std::string, std::less<>> Strings;
    // Set for a pseudo-language: the table its captions come from and the accent
    // (UTF-8) that replaces each ASCII letter.
    std::string PseudoFrom;
    std::map<char, std::string> PseudoAccents;

    const std::string* Find(std::string_view key) const {
        auto it = Strings.find(key);
        return it == Strings.end() ? nullptr : &it->second;
    }
};

struct StringTableLoad {
    bool Ok = false;
    std::string Error; // "<file>: <field>: <what>"
    StringTable Table;
};

class StringTableReader {
public:
    // file names the table in errors (and becomes StringTable::File).
    static StringTableLoad Parse(std::string_view text, const std::string& file);
    static StringTableLoad Load(const std::filesystem::path& file);

    // What a translation gets wrong against the English table, one line each, naming
    // the file and the field: a key English does not have, a placeholder of the
    // English caption missing from the translation or one English does not have.
    // Keys English has and the translation lacks are listed by MissingKeys: they
    // fall back to English and are no error at run time.
    static std::vector<std::string> Mismatches(const StringTable& translation, const StringTable& english);
    static std::vector<std::string> MissingKeys(const StringTable& translation, const StringTable& english);
};

} // namespace bl
