/*
 * Checks how locale names from systems and browsers are matched to the tags the game has tables
 * for. Resolve takes one name, ResolveList tries a list in order, and FromEnvironment picks the
 * variables to read and gets them through a callback, so the tests never touch the real process
 * environment.
 */
#include "engine/i18n/LocaleResolver.h"

#include <map>

#include <gtest/gtest.h>

namespace bl {
namespace {

// Portuguese and Chinese exist in one variant each, so pt_PT and zh_TW have to settle for pt-BR
// and zh-Hans.
const std::vector<std::string> kTags = {"en", "ar", "de",    "es", "fr", "hi",      "id",
                                        "ja", "ko", "pt-BR", "ru", "tr", "zh-Hans", "qps"};

TEST(LocaleResolverTest, LocaleStringsAndBrowserTags) {
    // The encoding after the dot and the modifier after the @ play no part, underscore and hyphen
    // count the same, and so does letter case. "in" is the old code for Indonesian and must lead
    // to "id".
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"},  {"de-AT", "de"},
        {"en_US", "en"},        {"pt_BR.UTF-8", "pt-BR"},
        {"pt-BR", "pt-BR"},     {"pt_PT", "pt-BR"},
        {"pt", "pt-BR"},        {"zh_CN.UTF-8", "zh-Hans"},
        {"zh-Hans", "zh-Hans"}, {"zh-Hans-SG", "zh-Hans"},
        {"zh", "zh-Hans"},      {"zh_TW", "zh-Hans"},
        {"ar_EG.UTF-8", "ar"},  {"hi_IN", "hi"},
        {"in_ID", "id"},        {"ja_JP.eucJP", "ja"},
        {"ko-KR", "ko"},        {"fr_CA@euro", "fr"},
        {"TR_tr", "tr"},        {"qps-ploc", "qps"},
        {"nl_NL.UTF-8", ""},    {"C", ""},
        {"POSIX", ""},          {"", ""},
    };
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(LocaleResolver::Resolve(locale, kTags), expected) << locale;
    // The first entry with a table wins: nl-NL has none, so de-DE decides and en is not reached.
    // Colons separate entries as well as commas.
    EXPECT_EQ(LocaleResolver::ResolveList("nl-NL,de-DE,en", kTags), "de");
    EXPECT_EQ(LocaleResolver::ResolveList("sv:nb", kTags), "");
}

TEST(LocaleResolverTest, EnvironmentAsGettextReadsIt) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        const char* expected;
    };
    // LANGUAGE goes first, then LC_ALL, LC_MESSAGES and LANG. A LANGUAGE list without a match
    // falls through, as sv:nb does to ko_KR, but a C or POSIX locale switches LANGUAGE off
    // altogether.
    const Case cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "ru_RU"}, {"LANG", "de_DE"}}, "fr"},
        {{{"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "ru"},
        {{{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}}, "ja"},
        {{{"LANGUAGE", "sv:tr:de"}, {"LANG", "en_US.UTF-8"}}, "tr"},
        {{{"LANGUAGE", "sv:nb"}, {"LANG", "ko_KR.UTF-8"}}, "ko"},
        {{{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, ""},
        {{{"LANGUAGE", "de"}, {"LC_ALL", "POSIX"}}, ""},
        {{{"LANGUAGE", "pt_BR"}}, "pt-BR"},
        {{{"LANG", "nl_NL.UTF-8"}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // Answers as getenv does, with null for a variable that is not set. The pointer leads into
        // the case's own map, which outlives the call.
        auto get = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        std::string described;
        for (const auto& [k, v] : c.env)
            described += k + "=" + v + " ";
        EXPECT_EQ(LocaleResolver::FromEnvironment(kTags, get), c.expected) << described;
    }
}

} // namespace
} // namespace bl
