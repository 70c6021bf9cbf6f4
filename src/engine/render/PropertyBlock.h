#pragma once
// Named shader values set per object on top of a shared material, so many objects
// can share one material and still differ ("_MainTex_ST", "_Offset",
// "_EnableDither", "_Color"). Values are vectors; a float is stored in x.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace bl {

// Interned property names: the same name always gives the same id.
class ShaderProperty {
public:
    static int ToId(std::string_view name);
    static std::string_view Name(int id);
    // Ids of the properties the built-in shaders read.
    static int Color();         // "_Color"
    static int MainTexST();     // "_MainTex_ST"
    static int Offset();        // "_Offset"
    static int EnableDither();  // "_EnableDither"
    static int EmissionColor(); // "_EmissionColor"
};

class PropertyBlock {
public:
    void SetVector(int id, const Vec4& value);
    void SetVector(std::string_view name, const Vec4& value) { SetVector(ShaderProperty::ToId(name), value); }
    void SetFloat(int id, float value) { SetVector(id, Vec4(value, 0, 0, 0)); }
    void SetFloat(std::string_view name, float value) { SetFloat(ShaderProperty::ToId(name), value); }
    void SetColor(std::string_view name, const Color& c) { SetVector(name, c); }

    // Value, or `fallback` when the block does not set it.
    Vec4 GetVector(int id, const Vec4& fallback = Vec4(0)) const;
    Vec4 GetVector(std::string_view name, const Vec4& fallback = Vec4(0)) const {
        return GetVector(ShaderProperty::ToId(name), fallback);
    }
    float GetFloat(int id, float fallback = 0) const { return GetVector(id, Vec4(fallback, 0, 0, 0)).x; }
    float GetFloat(std::string_view name, float fallback = 0) const {
        return GetFloat(ShaderProperty::ToId(name), fallback);
    }
    Color GetColor(std::string_view name, const Color& fallback = Colors::White) const {
        return GetVector(name, fallback);
    }
    bool Has(int id) const { return Find(id) != nullptr; }
    bool Has(std::string_view name) const { return Has(ShaderProperty::ToId(name)); }
    const Vec4* Find(int id) const;

    void Clear() {
        m_count = 0;
        m_more.clear();
    }
    bool IsEmpty() const { return m_count == 0; }
    int Count() const { return int(m_count + m_more.size()); }
    // Bumped on every change, so renderers can skip unchanged blocks.
    uint32_t Version() const { return m_version; }

private:
    struct Entry {
        int id = -1;
        Vec4 value{0};
    };
    // Few entries: a linear scan beats hashing, and the first ones live inline, so a
    // block made, filled and copied every frame (a fading prop) allocates nothing.
    static constexpr int kInline = 6;
    Entry m_inline[kInline];
    int m_count = 0; // entries in use, inline first
    std::vector<Entry> m_more;
    uint32_t m_version = 0;
};

} // namespace bl
