/*
 * A one-pass recursive-descent JSON reader that builds the nlohmann value in place. Read runs a
 * Scanner over the text; Value picks a method by the first character, and Object and Array call
 * back into Value for their children. All of them share the cursor m_p, which only moves forward.
 * False means either malformed text or valid JSON this reader leaves to the library, so a caller
 * cannot take it as proof of a syntax error.
 */
#include "engine/scene/JsonReader.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "engine/core/Charconv.h"

namespace bl {

namespace {

using json = nlohmann::json;

// Deeper documents go to the library, which does not recurse.
constexpr int MaxDepth = 256;

// The text need not end in a null character: each read through the cursor comes after a check
// against m_end. A method that returns false may leave the cursor mid-token, so the failure has to
// go all the way up.
class Scanner {
public:
    Scanner(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    bool Document(json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        // Anything left after the first value fails the document, so "1 2" and "truex" are refused
        // here although their first token was read.
        return m_p == m_end;
    }

private:
    void SkipSpace() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool Literal(std::string_view word) {
        if (std::size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    // Expects leading space to be skipped already. `depth` counts the containers around this
    // value, 0 at the top.
    bool Value(json& out, int depth) {
        if (m_p == m_end) return false;
        switch (*m_p) {
        case '{':
            return Object(out, depth + 1);
        case '[':
            return Array(out, depth + 1);
        case '"': {
            // Makes `out` a string first, then decodes straight into its storage, which saves a
            // temporary and a copy.
            out = json::string_t();
            return String(*out.get_ptr<json::string_t*>());
        }
        case 't':
            return Literal("true") ? (out = true, true) : false;
        case 'f':
            return Literal("false") ? (out = false, true) : false;
        case 'n':
            return Literal("null") ? (out = nullptr, true) : false;
        default:
            // Whatever starts no other value lands here, and Number refuses it unless it begins
            // with a minus or a digit. That is also how the trailing comma in "[1,]" fails.
            return Number(out);
        }
    }

    bool Object(json& out, int depth) {
        // The outermost container has depth 1, so 256 nested levels pass and the 257th is refused,
        // which bounds the stack used.
        if (depth > MaxDepth) return false;
        ++m_p; // '{'
        out = json::object();
        // The reference stays valid while children are parsed, because they write only to their
        // own elements and never reassign `out`.
        auto& object = *out.get_ptr<json::object_t*>();
        SkipSpace();
        if (m_p != m_end && *m_p == '}') return ++m_p, true;
        std::string key;
        for (;;) {
            // Also reached after a comma, so a closing brace there fails: {"a":1,} is refused.
            if (m_p == m_end || *m_p != '"') return false;
            // String appends, so the previous key must be cleared; reusing one buffer keeps its
            // capacity.
            key.clear();
            if (!String(key)) return false;
            SkipSpace();
            if (m_p == m_end || *m_p != ':') return false;
            ++m_p;
            SkipSpace();
            // A repeated key keeps its last value, as the library's parser does.
            if (!Value(object[key], depth)) return false;
            SkipSpace();
            if (m_p == m_end) return false;
            if (*m_p == '}') return ++m_p, true;
            if (*m_p != ',') return false;
            ++m_p;
            SkipSpace();
        }
    }

    bool Array(json& out, int depth) {
        if (depth > MaxDepth) return false;
        ++m_p; // '['
        out = json::array();
        auto& array = *out.get_ptr<json::array_t*>();
        SkipSpace();
        if (m_p != m_end && *m_p == ']') return ++m_p, true;
        for (;;) {
            // Adds a null and parses into it in place. Growing the vector may move earlier
            // elements, but those are finished and no reference to them is still held.
            array.emplace_back();
            if (!Value(array.back(), depth)) return false;
            SkipSpace();
            if (m_p == m_end) return false;
            if (*m_p == ']') return ++m_p, true;
            if (*m_p != ',') return false;
            ++m_p;
            SkipSpace();
        }
    }

    // Plain ASCII with the short escapes; \u escapes and other bytes (whose UTF-8 the
    // library checks) are left to the library.
    bool String(std::string& out) {
        ++m_p; // '"'
        // `run` marks the start of plain characters not yet copied. They are appended in one go at
        // an escape or the closing quote: for ab\ncd, "ab" is copied, then the newline, then "cd".
        const char* run = m_p;
        for (;;) {
            if (m_p == m_end) return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                out.append(run, m_p);
                ++m_p;
                return true;
            }
            if (c < 0x20 || c >= 0x80) return false;
            if (c != '\\') {
                ++m_p;
                continue;
            }
            out.append(run, m_p);
            if (++m_p == m_end) return false;
            switch (*m_p) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            default:
                return false;
            }
            // Steps past the escape letter and starts the next run there, so the backslash and its
            // letter are never copied raw.
            run = ++m_p;
        }
    }

    static bool Digit(const char* p, const char* end) { return p != end && *p >= '0' && *p <= '9'; }

    // The library's types: no fraction or exponent is an unsigned number, or a signed
    // one with a minus; anything else a double. Integers out of range (the library
    // makes them doubles) and doubles out of range (it refuses them) go to the library.
    bool Number(json& out) {
        // Checks the JSON grammar with `p` first, then converts exactly that span. After a leading
        // 0 no more digits are taken, so "01" stops at the 1 and the caller fails on it.
        const char* begin = m_p;
        const char* p = m_p;
        const bool negative = p != m_end && *p == '-';
        if (negative) ++p;
        if (p != m_end && *p == '0')
            ++p;
        else if (Digit(p, m_end))
            while (Digit(p, m_end))
                ++p;
        else
            return false;
        bool real = false;
        if (p != m_end && *p == '.') {
            ++p;
            if (!Digit(p, m_end)) return false;
            while (Digit(p, m_end))
                ++p;
            real = true;
        }
        if (p != m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != m_end && (*p == '+' || *p == '-')) ++p;
            if (!Digit(p, m_end)) return false;
            while (Digit(p, m_end))
                ++p;
            real = true;
        }
        // The cursor moves before conversion, so an out-of-range number fails with it already past
        // the token.
        m_p = p;
        if (real) {
            double v = 0;
            const auto r = FromChars(begin, p, v); // the web's libc++ has no floating from_chars
            if (r.ec != std::errc() || r.ptr != p) return false;
            out = v;
        } else if (negative) {
            // The sign alone picks the signed type, so "-0" becomes a signed 0 while "0" is
            // unsigned.
            std::int64_t v = 0;
            const auto r = std::from_chars(begin, p, v);
            if (r.ec != std::errc() || r.ptr != p) return false;
            out = json::number_integer_t(v);
        } else {
            // Takes values up to 18446744073709551615; one more makes from_chars report out of
            // range and the read fails.
            std::uint64_t v = 0;
            const auto r = std::from_chars(begin, p, v);
            if (r.ec != std::errc() || r.ptr != p) return false;
            out = json::number_unsigned_t(v);
        }
        return true;
    }

    const char* m_p;
    const char* m_end;
};

} // namespace

// On false `out` may hold a partly built value and must not be used. Empty text returns false.
bool JsonReader::Read(std::string_view text, nlohmann::json& out) {
    return Scanner(text.data(), text.data() + text.size()).Document(out);
}

} // namespace bl
