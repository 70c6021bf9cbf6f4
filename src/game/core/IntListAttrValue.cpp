/*
 * Turns a "|"-joined string from the profile store into a list of ints and back. Init decodes the
 * stored text and saves the cleaned result; the editing methods change the list in memory, then go
 * through Save, which writes the whole list before telling listeners. SetValue and Refresh only
 * tell listeners.
 */
#include "game/core/IntListAttrValue.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "engine/store/PersistentStore.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A decimal int with an optional sign; 0 for anything else (including overflow).
int ParsePiece(std::string_view piece) {
    const bool plus = !piece.empty() && piece.front() == '+';
    if (plus) piece.remove_prefix(1);
    // from_chars takes a minus but no plus, so the plus is stripped by hand; without this test
    // "+-5" would be read as -5 instead of 0.
    if (piece.empty() || (plus && piece.front() == '-')) return 0;
    int v = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    // Parsing stops at the first character that is not a digit, so "12x" would pass as 12 if the
    // end were not checked.
    if (ec != std::errc() || end != piece.data() + piece.size()) return 0;
    return v;
}

} // namespace

IntListAttrValue::IntListAttrValue(std::string name, std::string defaultValue)
    : Name(std::move(name)), Default(std::move(defaultValue)) {}

IntListAttrValue::IntListAttrValue(const ProfileKeys::IntListKey& key)
    : IntListAttrValue(std::string(key.Name), std::string(key.Default)) {}

std::vector<int> IntListAttrValue::Decode(std::string_view text) {
    std::vector<int> out;
    size_t start = 0;
    // The bound is inclusive so that text ending in "|" yields one last empty piece, which is
    // dropped. "3| x |5" gives 3, 0, 5.
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) bar = text.size();
        std::string_view piece = Trim(text.substr(start, bar - start));
        if (!piece.empty()) out.push_back(ParsePiece(piece));
        start = bar + 1;
    }
    return out;
}

std::string IntListAttrValue::Encode(const std::vector<int>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += '|';
        out += std::to_string(list[i]);
    }
    return out;
}

void IntListAttrValue::Init() {
    m_value = Decode(bl::PersistentStore::Current().GetString(Name, Default));
    Save();
}

void IntListAttrValue::Save() {
    bl::PersistentStore::Current().SetString(Name, Encode(m_value));
    onChanged.Invoke(m_value);
}

void IntListAttrValue::Add(int v) {
    m_value.push_back(v);
    Save();
}

void IntListAttrValue::Remove(int v) {
    // Takes out the first match only; when there is none, the list is still saved and listeners
    // are still told.
    if (auto it = std::find(m_value.begin(), m_value.end(), v); it != m_value.end()) m_value.erase(it);
    Save();
}

void IntListAttrValue::Clear() {
    m_value.clear();
    Save();
}

void IntListAttrValue::RemoveDuplicate() {
    std::unordered_set<int> seen;
    std::erase_if(m_value, [&](int v) { return !seen.insert(v).second; });
    Save();
}

void IntListAttrValue::SetValue(std::vector<int> value) {
    m_value = std::move(value);
    onChanged.Invoke(m_value);
}

void IntListAttrValue::Refresh() {
    onChanged.Invoke(m_value);
}
