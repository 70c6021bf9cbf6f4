/*
 * Keeps the loaded string tables and the current language in one shared State and answers caption,
 * number and direction queries from it. Load gathers and checks tables on the side and moves them
 * into State only once English is among them. Text and Numbers load the assets on first use
 * through EnsureLoaded; Text tries the current table, then English, then hands back the key.
 * SetLanguage repoints Current, bumps Revision and then emits Changed. Captions and language
 * entries are handed out as views, references or pointers into State, so a later Load or Reset
 * ends their life.
 */
#include "engine/i18n/Localization.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/i18n/LocaleResolver.h"
#include "engine/i18n/PseudoLocale.h"
#include "engine/i18n/StringTable.h"
#include "engine/text/Font.h"

namespace bl {

namespace {

// Tables owns each StringTable; English and Current only borrow from it and are null while nothing
// is loaded, which callers must allow for.
struct State {
    bool Loaded = false;
    std::vector<std::unique_ptr<StringTable>> Tables; // same order as Infos
    std::vector<LanguageInfo> Infos;
    const StringTable* English = nullptr;
    const StringTable* Current = nullptr;
    std::string Language = Localization::kEnglish;
    std::uint32_t Revision = 1;
    Signal<> Changed;
    // Default style, used by Numbers() when no table could be loaded.
    NumberStyle EnglishNumbers;
    // Empty means the platform reported no list, and the environment is asked instead.
    std::string SystemList;
};

// Built on first call, so code running during static initialization can use it too.
State& S() {
    static State s;
    return s;
}

// Relies on Infos[i] describing Tables[i]; whoever changes one vector must rebuild the other.
// Matches the exact tag only, with no fallback from "pt-BR" to "pt".
const StringTable* TableFor(std::string_view tag) {
    State& s = S();
    for (size_t i = 0; i < s.Infos.size(); ++i)
        if (s.Infos[i].Tag == tag) return s.Tables[i].get();
    return nullptr;
}

} // namespace

bool Localization::Load(const std::filesystem::path& dir, std::vector<std::string>* errors) {
    State& s = S();
    auto report = [&](const std::string& e) {
        if (errors)
            errors->push_back(e);
        else
            Log::Warn(e);
    };
    // Filled apart from State, so a Load that fails leaves the earlier tables and language in use.
    std::vector<std::unique_ptr<StringTable>> tables;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With ec passed, a folder that cannot be opened gives an empty loop, not an exception, and
    // ends in the missing-English report below.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the language list and the order of messages
    // the same on every run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        StringTableLoad load = StringTableReader::Load(file);
        if (!load.Ok) {
            report(load.Error);
            continue;
        }
        // The file name and the tag must agree, as in pt-BR.json with "pt-BR". Since one folder
        // cannot hold two files of the same name, this also keeps tags unique.
        if (load.Table.Language != file.stem().string()) {
            report(file.string() + ": language: \"" + load.Table.Language +
                   "\" but the file is named for \"" + file.stem().string() + "\"");
            continue;
        }
        tables.push_back(std::make_unique<StringTable>(std::move(load.Table)));
    }
    auto english =
        std::find_if(tables.begin(), tables.end(), [](auto& t) { return t->Language == kEnglish; });
    if (english == tables.end()) {
        report((dir / "en.json").string() +
               ": the English table is missing or broken; captions stay as written");
        return false;
    }
    // Refers to the table itself, not its slot in the vector, so it outlives the moving of the
    // pointers.
    const StringTable& en = **english;
    for (auto& t : tables) {
        if (t.get() == &en) continue;
        if (!t->PseudoFrom.empty()) {
            // Only a table with captions of its own can be a source; a pseudo-language cannot be
            // built on another.
            const StringTable* from = nullptr;
            for (auto& o : tables)
                if (o->Language == t->PseudoFrom && o->PseudoFrom.empty()) from = o.get();
            if (!from) {
                report(t->File + ": pseudo.from: no table \"" + t->PseudoFrom + "\"");
                t.reset();
                continue;
            }
            // Derived first, so that the made captions pass through the same checks as translated
            // ones.
            PseudoLocale::Derive(*t, *from);
        }
        // Must run before the loop below, which erases the very entries these messages are about.
        for (const std::string& problem : StringTableReader::Mismatches(*t, en))
            report(problem);
        // A caption that would lose or invent a number must not be shown: English instead.
        for (auto it = t->Strings.begin(); it != t->Strings.end();) {
            const std::string* e = en.Find(it->first);
            unsigned want = 0, have = 0;
            std::string why;
            if (e) Placeholders::Scan(*e, want, why);
            Placeholders::Scan(it->second, have, why);
            // The sets are compared, not the order: "{1} of {0}" matches "{0} / {1}" (both 3),
            // while "{0}" alone (1) is erased. A key English lacks goes as well.
            it = (!e || want != have) ? t->Strings.erase(it) : std::next(it);
        }
    }
    std::erase_if(tables, [](auto& t) { return !t; });
    // Stable, so file order survives within each rank: de, en, fr become en, de, fr, with
    // pseudo-languages after them.
    std::stable_sort(tables.begin(), tables.end(), [](auto& a, auto& b) {
        auto rank = [](const StringTable& t) {
            return t.Language == kEnglish ? 0 : t.PseudoFrom.empty() ? 1 : 2;
        };
        return rank(*a) < rank(*b);
    });

    const std::string keep = s.Language;
    // The old tables die here, leaving English and Current dangling until they are set again
    // below; nothing in between may look up a caption.
    s.Tables = std::move(tables);
    s.Infos.clear();
    for (auto& t : s.Tables)
        s.Infos.push_back({t->Language, t->Name, !t->PseudoFrom.empty()});
    s.English = TableFor(kEnglish);
    s.Loaded = true;
    // The language may have gone from the folder, in which case English takes over.
    s.Current = TableFor(keep);
    if (!s.Current) {
        s.Current = s.English;
        s.Language = kEnglish;
    }
    // Tells callers that cache by Revision to refetch; Changed is emitted by SetLanguage alone.
    ++s.Revision;
    return true;
}

void Localization::EnsureLoaded() {
    State& s = S();
    if (s.Loaded) return;
    s.Loaded = true; // once, even when it fails: the game runs on in English
    Load(Paths::AssetRoot() / "strings");
}

// Listeners and the system language list survive. Revision goes up instead of back to 1, so a
// value cached earlier cannot match by accident.
void Localization::Reset() {
    State& s = S();
    s.Loaded = false;
    s.Tables.clear();
    s.Infos.clear();
    s.English = s.Current = nullptr;
    s.Language = kEnglish;
    ++s.Revision;
    Font::SetLanguageHint(s.Language);
}

const std::vector<LanguageInfo>& Localization::Languages() {
    EnsureLoaded();
    return S().Infos;
}

std::vector<std::string> Localization::Tags() {
    std::vector<std::string> out;
    for (const LanguageInfo& l : Languages())
        out.push_back(l.Tag);
    return out;
}

const LanguageInfo* Localization::Find(std::string_view tag) {
    for (const LanguageInfo& l : Languages())
        if (l.Tag == tag) return &l;
    return nullptr;
}

// Tags() comes first because it loads the tables. A reported list that matches no table gives ""
// without falling back to the environment.
std::string Localization::SystemLanguage() {
    const std::vector<std::string> tags = Tags();
    const State& s = S();
    if (!s.SystemList.empty()) return LocaleResolver::ResolveList(s.SystemList, tags);
    return LocaleResolver::FromEnvironment(tags, [](const char* name) { return std::getenv(name); });
}

void Localization::SetSystemLanguages(std::string list) {
    S().SystemList = std::move(list);
}

// With German current, an unknown "xx" switches to English, notifies the listeners and returns
// false. Choosing the language already in use does nothing, so listeners are not made to lay out
// again.
bool Localization::SetLanguage(std::string_view tag) {
    EnsureLoaded();
    State& s = S();
    const StringTable* t = TableFor(tag);
    const bool known = t != nullptr;
    if (!t) t = s.English;
    const std::string chosen = t ? t->Language : std::string(kEnglish);
    if (chosen != s.Language || t != s.Current) {
        s.Language = chosen;
        s.Current = t;
        // Language, table and revision are all in place before Emit, so a listener that calls
        // Text() gets the new captions.
        ++s.Revision;
        Font::SetLanguageHint(s.Language); // before the listeners lay their captions out again
        s.Changed.Emit();
    }
    return known;
}

const std::string& Localization::Language() {
    return S().Language;
}

bool Localization::IsRightToLeft() {
    const StringTable* t = S().Current;
    return t && t->RightToLeft;
}

std::uint32_t Localization::Revision() {
    return S().Revision;
}

Connection Localization::OnChanged(std::function<void()> listener) {
    return S().Changed.Connect(std::move(listener));
}

// When no table has the key, the result is a view of the caller's own text and lasts only as long
// as that does.
std::string_view Localization::Text(std::string_view key) {
    EnsureLoaded();
    State& s = S();
    if (s.Current)
        if (const std::string* v = s.Current->Find(key)) return *v;
    if (s.English && s.English != s.Current)
        if (const std::string* v = s.English->Find(key)) return *v;
    return key;
}

const NumberStyle& Localization::Numbers() {
    EnsureLoaded();
    const StringTable* t = S().Current;
    return t ? t->Numbers : S().EnglishNumbers;
}

void Localization::AppendNumber(std::string& out, std::int64_t value) {
    NumberFormat::Append(out, value, Numbers());
}

std::string Localization::Number(std::int64_t value) {
    std::string out;
    AppendNumber(out, value);
    return out;
}

// Uses at most eight arguments; {8} and above stay as written. The views borrow from args, which
// must live until Format returns.
std::string Localization::FormatWith(std::string_view key, const std::string* args, size_t count) {
    std::string_view views[8];
    count = std::min(count, std::size(views));
    for (size_t i = 0; i < count; ++i)
        views[i] = args[i];
    return Placeholders::Format(Text(key), views, count);
}

} // namespace bl
