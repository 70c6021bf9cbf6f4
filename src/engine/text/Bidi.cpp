#include "engine/text/Bidi.h"

#include <algorithm>

#include <hb.h>

namespace bl {

namespace {
enum T : uint8_t { L, R, AL, EN, AN, ES, ET, CS, NSM, BN, B, S, WS, ON };

// The bidi class of a character, from the Unicode data HarfBuzz carries (general
// category and script): right-to-left letters by script, Arabic-Indic digits as
// Arabic numbers, and the separators and terminators of numbers by name. This agrees
// with the Unicode bidi classes for every character of the game's languages.
T ClassOf(uint32_t cp) {
    switch (cp) {
    case '\t':
    case 0x1F:
    case 0x0B:
        return S;
    case '\n':
    case '\r':
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x85:
    case 0x2029:
        return B;
    case '+':
    case '-':
    case 0x207A:
    case 0x207B:
    case 0x208A:
    case 0x208B:
    case 0x2212:
    case 0xFB29:
    case 0xFE62:
    case 0xFE63:
    case 0xFF0B:
    case 0xFF0D:
        return ES;
    case '#':
    case '$':
    case '%':
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:
    case 0xB0:
    case 0xB1:
    case 0x609:
    case 0x60A:
    case 0x66A:
    case 0x2030:
    case 0x2031:
    case 0x2032:
    case 0x2033:
    case 0x2034:
    case 0x212E:
    case 0x2213:
    case 0xFE5F:
    case 0xFE69:
    case 0xFE6A:
    case 0xFF03:
    case 0xFF04:
    case 0xFF05:
    case 0xFFE0:
    case 0xFFE1:
    case 0xFFE5:
    case 0xFFE6:
        return ET;
    case ',':
    case '.':
    case '/':
    case ':':
    case 0xA0:
    case 0x60C:
    case 0x202F:
    case 0x2044:
    case 0xFE50:
    case 0xFE52:
    case 0xFE55:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF0F:
    case 0xFF1A:
        return CS;
    case 0x66B:
    case 0x66C:
        return AN; // Arabic decimal and thousands separators
    case 0x200E:
        return L; // left-to-right mark
    case 0x200F:
        return R; // right-to-left mark
    case 0x61C:
        return AL; // Arabic letter mark
    default:
        break;
    }
    hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
    const hb_unicode_general_category_t gc = hb_unicode_general_category(ucd, cp);
    switch (gc) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return NSM;
    case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR:
        return WS;
    case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
        return WS;
    case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR:
        return B;
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
    case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
        return BN; // joiners, embeddings (unsupported), controls
    case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
        if ((cp >= 0x660 && cp <= 0x669) || (cp >= 0x10D30 && cp <= 0x10D39)) return AN;
        return EN; // European, Extended Arabic-Indic (Persian) and every other script's digits
    case HB_UNICODE_GENERAL_CATEGORY_CONNECT_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_DASH_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_OPEN_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_CLOSE_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_INITIAL_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_FINAL_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_PUNCTUATION:
    case HB_UNICODE_GENERAL_CATEGORY_MATH_SYMBOL:
    case HB_UNICODE_GENERAL_CATEGORY_CURRENCY_SYMBOL:
    case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_SYMBOL:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_SYMBOL: {
        // Arabic punctuation (comma, semicolon, question mark) is neutral too, except
        // the few Arabic signs that are letters to the algorithm.
        if (cp == 0x608 || cp == 0x60B || cp == 0x60D || cp == 0x61B || (cp >= 0x61D && cp <= 0x61F) ||
            cp == 0x6D4)
            return AL;
        return ON;
    }
    default:
        break;
    }
    // Letters and spacing marks: the direction of their script.
    switch (hb_unicode_script(ucd, cp)) {
    case HB_SCRIPT_ARABIC:
    case HB_SCRIPT_SYRIAC:
    case HB_SCRIPT_THAANA:
        return AL;
    case HB_SCRIPT_HEBREW:
    case HB_SCRIPT_NKO:
    case HB_SCRIPT_SAMARITAN:
    case HB_SCRIPT_MANDAIC:
        return R;
    default:
        return L;
    }
}
bool IsNeutral(uint8_t t) {
    return t == B || t == S || t == WS || t == ON;
}
} // namespace

bool Bidi::AllLeftToRight(const uint32_t* cps, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (cps[i] < 0x0590) continue; // nothing below Hebrew is right to left
        const T t = ClassOf(cps[i]);
        if (t == R || t == AL || t == AN) return false;
    }
    return true;
}

int Bidi::Resolve(const uint32_t* cps, size_t n, int baseLevel, uint8_t* levels) {
    m_types.resize(n);
    uint8_t* t = m_types.data();
    for (size_t i = 0; i < n; ++i)
        t[i] = ClassOf(cps[i]);
    // P2-P3: the first strong letter sets the paragraph's direction.
    int e = baseLevel;
    if (e < 0) {
        e = 0;
        for (size_t i = 0; i < n; ++i)
            if (t[i] == L || t[i] == R || t[i] == AL) {
                e = t[i] == L ? 0 : 1;
                break;
            }
    }
    const uint8_t sos = e ? R : L; // start and end of the sequence take the paragraph's direction
    // X9: boundary neutrals take the class of what precedes them (as if removed).
    // W1: a mark takes the class of its base.
    for (size_t i = 0; i < n; ++i)
        if (t[i] == NSM || t[i] == BN) t[i] = i == 0 ? sos : t[i - 1];
    // W2: European digits after Arabic letters are Arabic digits. W3: AL is R.
    uint8_t lastStrong = sos;
    for (size_t i = 0; i < n; ++i) {
        if (t[i] == L || t[i] == R || t[i] == AL)
            lastStrong = t[i];
        else if (t[i] == EN && lastStrong == AL)
            t[i] = AN;
    }
    for (size_t i = 0; i < n; ++i)
        if (t[i] == AL) t[i] = R;
    // W4: one separator between two numbers of a kind joins them.
    for (size_t i = 1; i + 1 < n; ++i) {
        if (t[i] == ES && t[i - 1] == EN && t[i + 1] == EN) t[i] = EN;
        if (t[i] == CS && t[i - 1] == EN && t[i + 1] == EN) t[i] = EN;
        if (t[i] == CS && t[i - 1] == AN && t[i + 1] == AN) t[i] = AN;
    }
    // W5: terminators (%, currency) next to European digits are digits.
    for (size_t i = 0; i < n;) {
        if (t[i] != ET) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && t[j] == ET)
            ++j;
        if ((i > 0 && t[i - 1] == EN) || (j < n && t[j] == EN)) std::fill(t + i, t + j, uint8_t(EN));
        i = j;
    }
    // W6: remaining separators and terminators are neutral.
    for (size_t i = 0; i < n; ++i)
        if (t[i] == ES || t[i] == ET || t[i] == CS) t[i] = ON;
    // W7: European digits in left-to-right context are left to right.
    lastStrong = sos;
    for (size_t i = 0; i < n; ++i) {
        if (t[i] == L || t[i] == R)
            lastStrong = t[i];
        else if (t[i] == EN && lastStrong == L)
            t[i] = L;
    }
    // N1-N2: neutrals between two runs of one direction (numbers count as R) take it;
    // the rest take the paragraph's.
    auto dir = [](uint8_t c) -> uint8_t { return c == L ? L : R; };
    for (size_t i = 0; i < n;) {
        if (!IsNeutral(t[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && IsNeutral(t[j]))
            ++j;
        const uint8_t before = i == 0 ? sos : dir(t[i - 1]);
        const uint8_t after = j == n ? sos : dir(t[j]);
        std::fill(t + i, t + j, before == after ? before : sos);
        i = j;
    }
    // I1-I2: levels from the resolved classes.
    for (size_t i = 0; i < n; ++i) {
        int level = e;
        if (e % 2 == 0)
            level += t[i] == R ? 1 : (t[i] == AN || t[i] == EN) ? 2 : 0;
        else
            level += (t[i] == L || t[i] == EN || t[i] == AN) ? 1 : 0;
        levels[i] = uint8_t(level);
    }
    // L1: separators and the whitespace before them and at the end go back to the
    // paragraph's level.
    bool trailing = true;
    for (size_t i = n; i-- > 0;) {
        const T c = ClassOf(cps[i]);
        if (c == S || c == B) {
            levels[i] = uint8_t(e);
            trailing = true;
        } else if (trailing && (c == WS || c == BN)) {
            levels[i] = uint8_t(e);
        } else {
            trailing = false;
        }
    }
    return e;
}

void Bidi::Reorder(const uint8_t* levels, size_t n, int* order) {
    uint8_t highest = 0, lowestOdd = 255;
    for (size_t i = 0; i < n; ++i) {
        order[i] = int(i);
        highest = std::max(highest, levels[i]);
        if (levels[i] % 2) lowestOdd = std::min(lowestOdd, levels[i]);
    }
    // L2: from the highest level down to the lowest odd one, reverse every stretch at
    // that level or above.
    for (int level = highest; level >= int(lowestOdd) && level > 0; --level) {
        for (size_t i = 0; i < n;) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < n && levels[order[j]] >= level)
                ++j;
            std::reverse(order + i, order + j);
            i = j;
        }
    }
}

} // namespace bl
