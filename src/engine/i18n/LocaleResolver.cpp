/*
 * Picks which of the available language tags serves a user's locale, or an empty string if none
 * does. FromEnvironment reads the variables and passes their values to ResolveList or Resolve;
 * Resolve splits request and tags alike into lower-case parts and compares those, returning the
 * tag as spelled in the list.
 */
#include "engine/i18n/LocaleResolver.h"

#include <cctype>

namespace bl {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Parts {
    std::string Language, Script, Region; // lower case
};

// "zh_Hans_CN.UTF-8@mod" / "zh-Hans-CN" -> zh, hans, cn.
Parts Split(std::string_view locale) {
    if (auto cut = locale.find_first_of(".@"); cut != std::string_view::npos) locale = locale.substr(0, cut);
    Parts p;
    size_t start = 0;
    for (int part = 0; start <= locale.size(); ++part) {
        size_t end = locale.find_first_of("_-", start);
        if (end == std::string_view::npos) end = locale.size();
        const std::string sub = Lower(locale.substr(start, end - start));
        // Later parts are told apart by length: four characters make a script, if no region came
        // before, and two or three a region (CN, 419). Others are skipped, such as the last part
        // of ca-ES-valencia.
        if (part == 0)
            p.Language = sub;
        else if (sub.size() == 4 && p.Script.empty() && p.Region.empty())
            p.Script = sub;
        else if ((sub.size() == 2 || sub.size() == 3) && p.Region.empty())
            p.Region = sub;
        start = end + 1;
    }
    // Old codes some systems still report (Java and Android say "in" for Indonesian).
    if (p.Language == "in") p.Language = "id";
    if (p.Language == "iw") p.Language = "he";
    return p;
}

} // namespace

std::string LocaleResolver::Resolve(std::string_view locale, const std::vector<std::string>& available) {
    const Parts want = Split(locale);
    if (want.Language.empty() || want.Language == "c" || want.Language == "posix") return "";
    const std::string* sameLanguage = nullptr;
    for (const std::string& tag : available) {
        const Parts have = Split(tag);
        if (have.Language != want.Language) continue;
        // A tag may leave parts out but not contradict the request: zh_Hans_CN accepts zh-Hans,
        // not zh-Hant. The first fitting tag wins, so the order of available matters.
        const bool scriptOk = have.Script.empty() || have.Script == want.Script;
        const bool regionOk = have.Region.empty() || have.Region == want.Region;
        if ((!have.Script.empty() || !have.Region.empty()) && scriptOk && regionOk) return tag;
        if (have.Script.empty() && have.Region.empty()) return tag;
        if (!sameLanguage) sameLanguage = &tag;
    }
    // A language we have in one variant only serves its other regions and scripts
    // too (pt_PT reads pt-BR, zh_TW reads zh-Hans) better than English would.
    return sameLanguage ? *sameLanguage : std::string();
}

std::string LocaleResolver::ResolveList(std::string_view list, const std::vector<std::string>& available) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find_first_of(",:; ", start);
        if (end == std::string_view::npos) end = list.size();
        // Skips the gaps between adjacent separators. An early entry that matches by language
        // alone beats a later exact one.
        if (end > start) {
            std::string tag = Resolve(list.substr(start, end - start), available);
            if (!tag.empty()) return tag;
        }
        start = end + 1;
    }
    return "";
}

std::string LocaleResolver::FromEnvironment(const std::vector<std::string>& available,
                                            const std::function<const char*(const char*)>& getenv) {
    std::string locale;
    // The first non-empty variable decides, even if no tag serves its locale.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv(var);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    const std::string lower = Lower(locale);
    // Tested before LANGUAGE, so a C locale switches the preference list off too. With no variable
    // set, locale is empty and LANGUAGE can still choose.
    if (lower == "c" || lower.rfind("c.", 0) == 0 || lower == "posix") return "";
    if (const char* list = getenv("LANGUAGE"); list && *list) {
        std::string tag = ResolveList(list, available);
        if (!tag.empty()) return tag;
    }
    return Resolve(locale, available);
}

} // namespace bl
