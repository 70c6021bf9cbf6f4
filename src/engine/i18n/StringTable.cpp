/*
 * Turns a language's JSON file into a StringTable, or into an error naming the file and, where
 * there is one, the field. Load reads the file and hands its text to Parse, which stops at the
 * first problem; DuplicateFinder watches the parser for repeated keys on the way. A
 * pseudo-language leaves Parse with no captions, and Localization::Load derives them later.
 * Mismatches and MissingKeys compare a finished table with the English one and only report,
 * changing neither.
 */
#include "engine/i18n/StringTable.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/i18n/Placeholders.h"
#include "engine/scene/Resources.h"

namespace bl {

namespace {

using nlohmann::json;

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// Worded to fit before "where a string was expected". The default branch stands for strings, the
// one kind of JSON value not listed.
const char* KindOf(const json& v) {
    switch (v.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return "a number";
    case json::value_t::object:
        return "an object";
    case json::value_t::array:
        return "an array";
    default:
        return "a string";
    }
}

// An empty field leaves out its part of the message, for errors about the whole file or reasons
// that already name the field.
StringTableLoad Fail(const std::string& file, const std::string& field, const std::string& what) {
    StringTableLoad r;
    r.Error = file + ": " + (field.empty() ? "" : field + ": ") + what;
    return r;
}

// nlohmann keeps the last of two equal keys without a word; a translator who pastes
// a key twice must hear which one.
struct DuplicateFinder {
    // One set per open object, so the same key may appear in two different objects without
    // counting as a duplicate.
    std::vector<std::set<std::string>> Seen;
    std::vector<std::string> Path; // the key being read at each open object
    std::string Duplicate;         // field of the first duplicate, "" when none

    // Called by the parser at each event. Returning true keeps every value, so watching does not
    // alter the document.
    bool operator()(int, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
            Seen.emplace_back();
            Path.emplace_back();
            break;
        case json::parse_event_t::object_end:
            if (!Seen.empty()) Seen.pop_back();
            if (!Path.empty()) Path.pop_back();
            break;
        case json::parse_event_t::key: {
            if (Seen.empty() || !parsed.is_string()) break;
            const std::string key = parsed.get<std::string>();
            // Only the first duplicate is kept, since Parse reports a single error.
            if (!Seen.back().insert(key).second && Duplicate.empty()) {
                std::string field;
                // Leaves out the innermost entry, which belongs to the object holding the
                // duplicate. For a repeated "PLAY" in strings, Path is {"strings", previous key}
                // and the field becomes strings."PLAY".
                for (size_t i = 0; i + 1 < Path.size(); ++i)
                    field += Path[i] + ".";
                Duplicate = field + Quoted(key);
            }
            Path.back() = key;
            break;
        }
        default:
            break;
        }
        return true;
    }
};

// A missing field is fine and leaves out at its default; out is written only when the value
// passes. The bounds are inclusive.
bool ReadInt(const json& obj, const char* name, int lo, int hi, int& out, std::string& why) {
    auto it = obj.find(name);
    if (it == obj.end()) return true;
    // The type is tested first, so get<int> is not reached for a string, which would throw. A
    // value written as 3.0 is a float and is refused.
    if (!it->is_number_integer() || it->get<int>() < lo || it->get<int>() > hi) {
        why = std::string("numbers.") + name + ": " + KindOf(*it) + " where a whole number " +
              std::to_string(lo) + " to " + std::to_string(hi) + " was expected";
        return false;
    }
    out = it->get<int>();
    return true;
}

} // namespace

StringTableLoad StringTableReader::Parse(std::string_view text, const std::string& file) {
    DuplicateFinder dup;
    json doc;
    try {
        // std::ref makes the parser call this very object; a copy would collect the duplicate and
        // be thrown away with it.
        doc = json::parse(text.begin(), text.end(), std::ref(dup));
    } catch (const json::parse_error& e) {
        return Fail(file, "", std::string("not valid JSON (") + e.what() + ")");
    }
    // Has to be asked here, because doc itself no longer shows that a key came twice.
    if (!dup.Duplicate.empty()) return Fail(file, dup.Duplicate, "appears twice");
    if (!doc.is_object())
        return Fail(file, "", "the table is " + std::string(KindOf(doc)) + ", not an object");

    StringTableLoad r;
    StringTable& t = r.Table;
    t.File = file;
    // Both are required: the tag identifies the table and the name goes into the language list.
    for (const char* field : {"language", "name"}) {
        auto it = doc.find(field);
        if (it == doc.end()) return Fail(file, field, "missing");
        if (!it->is_string() || it->get<std::string>().empty())
            return Fail(file, field, std::string(KindOf(*it)) + " where a non-empty string was expected");
    }
    // operator[] would insert a null for a missing key; the loop above has made sure that both
    // exist.
    t.Language = doc["language"].get<std::string>();
    t.Name = doc["name"].get<std::string>();
    // Optional, like numbers below: when absent, the table keeps its default.
    if (auto it = doc.find("direction"); it != doc.end()) {
        if (!it->is_string() || (*it != "ltr" && *it != "rtl"))
            return Fail(file, "direction", "must be \"ltr\" or \"rtl\"");
        t.RightToLeft = *it == "rtl";
    }
    if (auto it = doc.find("numbers"); it != doc.end()) {
        if (!it->is_object())
            return Fail(file, "numbers", std::string(KindOf(*it)) + " where an object was expected");
        if (auto g = it->find("groupSeparator"); g != it->end()) {
            if (!g->is_string())
                return Fail(file, "numbers.groupSeparator",
                            std::string(KindOf(*g)) + " where a string was expected");
            // May be several bytes long, or empty, in which case grouped digits simply run
            // together.
            t.Numbers.GroupSeparator = g->get<std::string>();
        }
        std::string why;
        // Stops at the first bad field. The reason already begins with "numbers." and the name,
        // hence the empty field passed to Fail.
        if (!ReadInt(*it, "primaryGroup", 1, 9, t.Numbers.PrimaryGroup, why) ||
            !ReadInt(*it, "secondaryGroup", 1, 9, t.Numbers.SecondaryGroup, why) ||
            !ReadInt(*it, "minimumGroupingDigits", 1, 9, t.Numbers.MinimumGroupingDigits, why))
            return Fail(file, "", why);
    }
    // Only the type is checked; the notes are not copied into the table.
    if (auto it = doc.find("notes"); it != doc.end() && !it->is_object())
        return Fail(file, "notes", std::string(KindOf(*it)) + " where an object was expected");

    const auto pseudo = doc.find("pseudo");
    const auto strings = doc.find("strings");
    if (pseudo != doc.end()) {
        if (!pseudo->is_object())
            return Fail(file, "pseudo", std::string(KindOf(*pseudo)) + " where an object was expected");
        auto from = pseudo->find("from");
        if (from == pseudo->end() || !from->is_string() || from->get<std::string>().empty())
            return Fail(file, "pseudo.from", "the tag of the table to derive from is missing");
        // Whether such a table exists cannot be told from one file; Localization::Load looks for
        // it once all are read.
        t.PseudoFrom = from->get<std::string>();
        if (auto acc = pseudo->find("accents"); acc != pseudo->end()) {
            if (!acc->is_object())
                return Fail(file, "pseudo.accents",
                            std::string(KindOf(*acc)) + " where an object was expected");
            for (auto& [letter, accent] : acc->items()) {
                // Transform looks accents up by a single char, so a key of several bytes could
                // never match.
                if (letter.size() != 1 ||
                    !((letter[0] >= 'a' && letter[0] <= 'z') || (letter[0] >= 'A' && letter[0] <= 'Z')))
                    return Fail(file, "pseudo.accents." + Quoted(letter), "keys are single ASCII letters");
                if (!accent.is_string() || accent.get<std::string>().empty())
                    return Fail(file, "pseudo.accents." + Quoted(letter),
                                std::string(KindOf(accent)) + " where a non-empty string was expected");
                t.PseudoAccents[letter[0]] = accent.get<std::string>();
            }
        }
        // Derive clears the captions before making its own, so any written here would be lost
        // without a word.
        if (strings != doc.end()) return Fail(file, "strings", "a pseudo-language makes its own strings");
        r.Ok = true;
        return r;
    }
    if (strings == doc.end()) return Fail(file, "strings", "missing");
    if (!strings->is_object())
        return Fail(file, "strings", std::string(KindOf(*strings)) + " where an object was expected");
    // The JSON object iterates in key order, so with several bad captions the one reported is the
    // first by key, not by place in the file.
    for (auto& [key, value] : strings->items()) {
        const std::string field = "strings." + Quoted(key);
        if (key.empty()) return Fail(file, field, "empty key");
        if (!value.is_string())
            return Fail(file, field, std::string(KindOf(value)) + " where a string was expected");
        const std::string& s = value.get_ref<const std::string&>();
        if (s.empty()) return Fail(file, field, "empty caption (leave the key out to show the English one)");
        unsigned used = 0;
        std::string why;
        // Captions with malformed placeholders stop here, which is why later Scan calls on table
        // strings can ignore the result.
        if (!Placeholders::Scan(s, used, why)) return Fail(file, field, why);
        t.Strings.emplace(key, s);
    }
    // Set only after every check has passed; Localization::Load skips a table without it.
    r.Ok = true;
    return r;
}

// The path given here ends up in the table's File, which later messages from Mismatches begin
// with.
StringTableLoad StringTableReader::Load(const std::filesystem::path& file) {
    std::string text;
    if (!Resources::ReadFile(file, text)) return Fail(file.string(), "", "cannot be read");
    return Parse(text, file.string());
}

// Gives one message for a key unknown to English, otherwise up to two for a caption, as it can
// both lack and add placeholders. Order and repetition do not matter.
std::vector<std::string> StringTableReader::Mismatches(const StringTable& translation,
                                                       const StringTable& english) {
    std::vector<std::string> out;
    for (const auto& [key, value] : translation.Strings) {
        const std::string where = translation.File + ": strings." + Quoted(key) + ": ";
        const std::string* en = english.Find(key);
        if (!en) {
            out.push_back(where + "not a key of " + english.File);
            continue;
        }
        unsigned want = 0, have = 0;
        std::string why;
        Placeholders::Scan(*en, want, why);
        Placeholders::Scan(value, have, why);
        // With {0} and {1} wanted (3) and {0} and {2} found (5), 3 & ~5 is 2, so {1} is lacking; 5
        // & ~3 is 4, so {2} is extra.
        if (want & ~have) out.push_back(where + "lacks placeholder " + Placeholders::Describe(want & ~have));
        if (have & ~want)
            out.push_back(where + "has placeholder " + Placeholders::Describe(have & ~want) +
                          ", which English has not");
    }
    return out;
}

// The opposite direction to Mismatches: English keys the translation has no caption for. Text()
// shows English for these, so they are gaps to fill and not load errors.
std::vector<std::string> StringTableReader::MissingKeys(const StringTable& translation,
                                                        const StringTable& english) {
    std::vector<std::string> out;
    for (const auto& [key, value] : english.Strings)
        if (!translation.Find(key)) out.push_back(key);
    return out;
}

} // namespace bl
