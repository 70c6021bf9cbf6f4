#pragma once
// The player's language: every caption the player reads is looked up here by key
// (its English text or an id), with English for a key a table lacks. Tables load
// from <assets>/strings/<tag>.json once; changing the language bumps Revision() and
// tells Changed() listeners (the UI re-translates its captions then).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/i18n/NumberFormat.h"
#include "engine/i18n/Placeholders.h"

namespace bl {

struct LanguageInfo {
    std::string Tag;  // "pt-BR"
    std::string Name; // "Português (Brasil)"
    bool Pseudo = false;
};

class Localization {
public:
    static constexpr const char* kEnglish = "en";

    // Reads every table in dir (English must be there). Broken tables are left out
    // with an error naming the file and the field; a caption whose placeholders do
    // not match English's is left out (English shows). False when English itself
    // cannot be read. Keeps the current language when it is still there.
    static bool Load(const std::filesystem::path& dir, std::vector<std::string>* errors = nullptr);
    // Loads <assets>/strings unless loaded, logging errors; every lookup calls it.
    static void EnsureLoaded();
    // Back to nothing loaded and English (tests).
    static void Reset();

    // The loaded languages: English first, then by tag; the pseudo-language last.
    static const std::vector<LanguageInfo>& Languages();
    static std::vector<std::string> Tags();
    static const LanguageInfo* Find(std::string_view tag);

    // The language the system asks for, "" when none of ours: the list the platform
    // reported (the browser's navigator.languages) when set, else the desktop's
    // LANGUAGE / LC_ALL / LC_MESSAGES / LANG.
    static std::string SystemLanguage();
    // "de-DE,en-US": the system's preferred languages, most wanted first ("" forgets them).
    static void SetSystemLanguages(std::string list);

    // Switches the language; an unknown tag gives English (and false).
    static bool SetLanguage(std::string_view tag);
    static const std::string& Language();
    static bool IsRightToLeft();
    // Changes with every SetLanguage that changed the language.
    static std::uint32_t Revision();
    [[nodiscard]] static Connection OnChanged(std::function<void()> listener);

    // The caption for key in the current language; key itself when no table has it.
    static std::string_view Text(std::string_view key);
    // The caption for key with {0}, {1}... replaced; numbers are written in the
    // language's digit grouping, strings as they are.
    template <class... A> static std::string Format(std::string_view key, const A&... args) {
        std::string storage[sizeof...(A) > 0 ? sizeof...(A) : 1];
        size_t i = 0;
        ((storage[i++] = ToArg(args)), ...);
        return FormatWith(key, storage, sizeof...(A));
    }
    // A whole number in the current language's grouping ("12,345", "12.345", "12,34,567").
    static std::string Number(std::int64_t value);
    static void AppendNumber(std::string& out, std::int64_t value);
    static const NumberStyle& Numbers();

private:
    template <class T> static std::string ToArg(const T& v) {
        if constexpr (std::is_integral_v<T>)
            return Number(static_cast<std::int64_t>(v));
        else
            return std::string(std::string_view(v));
    }
    static std::string FormatWith(std::string_view key, const std::string* args, size_t count);
};

} // namespace bl
