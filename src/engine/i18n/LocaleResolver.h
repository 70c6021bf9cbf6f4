#pragma once
// Which of our languages a system locale or a browser language asks for:
// "pt_BR.UTF-8" -> "pt-BR", "zh_CN" / "zh-Hans" / "zh" -> "zh-Hans", "de-AT" -> "de".
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

class LocaleResolver {
public:
    // The tag of `available` a locale names, "" when none: an exact match of
    // language and script or region first, then the first available tag of the
    // same language. "C", "POSIX" and "" name none.
    static std::string Resolve(std::string_view locale, const std::vector<std::string>& available);

    // The first of a list ("de-DE,en-US" or GNU's "de:en") that resolves, "" when none.
    static std::string ResolveList(std::string_view list, const std::vector<std::string>& available);

    // The desktop's language as gettext finds it: LANGUAGE (a ':' list) unless the
    // locale is "C"/"POSIX", else the first set of LC_ALL, LC_MESSAGES and LANG.
    // getenv is injectable for tests.
    static std::string FromEnvironment(const std::vector<std::string>& available,
                                       const std::function<const char*(const char*)>& getenv);
};

} // namespace bl
