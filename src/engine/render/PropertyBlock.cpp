/*
 * Interns shader property names as integer ids and stores vector values by id in small blocks.
 * ToId gives each new name the next index in a process-wide table, and Name reads it back.
 * PropertyBlock keeps its first entries in a fixed array and the rest in a vector, and both
 * SetVector and the getters look values up through Find.
 */
#include "engine/render/PropertyBlock.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace bl {
namespace {

struct Names {
    std::unordered_map<std::string, int> ids;
    // A deque does not move its strings when it grows at the end, so views returned by Name stay
    // valid.
    std::deque<std::string> names; // stable storage for Name()
};

Names& Table() {
    static Names t;
    return t;
}

} // namespace

int ShaderProperty::ToId(std::string_view name) {
    Names& t = Table();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end()) return it->second;
    // Ids count up from 0 in order of first use, so they can differ between runs and should not be
    // saved.
    const int id = int(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(t.names.back(), id);
    return id;
}

std::string_view ShaderProperty::Name(int id) {
    Names& t = Table();
    return id >= 0 && id < int(t.names.size()) ? std::string_view(t.names[size_t(id)]) : std::string_view();
}

int ShaderProperty::Color() {
    // The static caches the id, so the table is searched only on the first call.
    static const int id = ToId("_Color");
    return id;
}
int ShaderProperty::MainTexST() {
    static const int id = ToId("_MainTex_ST");
    return id;
}
int ShaderProperty::Offset() {
    static const int id = ToId("_Offset");
    return id;
}
int ShaderProperty::EnableDither() {
    static const int id = ToId("_EnableDither");
    return id;
}
int ShaderProperty::EmissionColor() {
    static const int id = ToId("_EmissionColor");
    return id;
}

void PropertyBlock::SetVector(int id, const Vec4& value) {
    // The version rises even when the new value equals the old one.
    ++m_version;
    if (const Vec4* v = Find(id)) {
        *const_cast<Vec4*>(v) = value;
        return;
    }
    // The first six ids go inline and the seventh starts m_more. Replacing an existing id returns
    // above and takes no new slot.
    if (m_count < kInline)
        m_inline[m_count] = {id, value};
    else
        m_more.push_back({id, value});
    ++m_count;
}

// The pointer may dangle once another id is added, because m_more can reallocate.
const Vec4* PropertyBlock::Find(int id) const {
    // m_count also counts entries in m_more, so it is capped before indexing the inline array.
    const int inlineCount = m_count < kInline ? m_count : kInline;
    for (int i = 0; i < inlineCount; ++i)
        if (m_inline[i].id == id) return &m_inline[i].value;
    for (const Entry& e : m_more)
        if (e.id == id) return &e.value;
    return nullptr;
}

Vec4 PropertyBlock::GetVector(int id, const Vec4& fallback) const {
    const Vec4* v = Find(id);
    return v ? *v : fallback;
}

} // namespace bl
