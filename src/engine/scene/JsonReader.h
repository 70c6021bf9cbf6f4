#pragma once
// A quick reader for well-formed JSON, the scene and template files being read at
// every load: it scans the text in place and builds the document directly, where the
// library's lexer goes character by character through a token buffer (a world file is
// a megabyte). It gives the same document the library's parser gives, value for value
// and type for type (unsigned, signed and float numbers, duplicate keys the last one
// kept). It stops at anything it does not take: malformed text, but also what it
// leaves to the library on purpose (\u escapes, a byte-order mark, numbers the library
// turns into other types or refuses, very deep nesting). Callers then parse with the
// library, which reports the error or reads the rare case.
#include <string_view>

#include <nlohmann/json.hpp>

namespace bl {

class JsonReader {
public:
    // The document of `text` in `out` and true; false, with `out` unspecified, when the
    // text is not one the reader takes (see above).
    static bool Read(std::string_view text, nlohmann::json& out);
};

} // namespace bl
