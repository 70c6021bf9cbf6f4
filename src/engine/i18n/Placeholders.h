#pragma once
// Numbered placeholders in captions: "LEVEL {0}", "{1} of {0}". A translation may
// reorder them; "{{" and "}}" write a literal brace.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace bl::Placeholders {

// Indices used by text as a bit set (bit i for {i}, i < 32). False with a reason
// for a brace that opens no placeholder ("{name}", "{", "{40}").
bool Scan(std::string_view text, unsigned& used, std::string& why);

// text with {i} replaced by args[i]; a placeholder without an argument stays as written.
std::string Format(std::string_view text, const std::string_view* args, size_t count);
inline std::string Format(std::string_view text, std::initializer_list<std::string_view> args) {
    return Format(text, args.begin(), args.size());
}

// "{0}, {2}" for a bit set, for messages.
std::string Describe(unsigned used);

} // namespace bl::Placeholders
