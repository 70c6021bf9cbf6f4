/*
 * Turns the members and properties of a component class into a table of functions that read, copy
 * and remap them without knowing the class. FieldSet builds the table, choosing a FieldCodec for
 * each value type at compile time. Reading reports problems to the LoadContext with the JSON path
 * and returns false. References are the exception to immediate reading: they are queued with Defer
 * and filled in later, so their storage must not move before then. Copying duplicates values as
 * they are, after which remapping points references at the copied objects.
 */
#pragma once
// Field tables of registered components: how each field is read from JSON, copied
// for Instantiate, and remapped when it refers to an object inside the copy.
// A module adds a field type by specialising FieldCodec<V>.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/CloneHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/Resources.h"

namespace bl {

using Json = nlohmann::json;

// Declared without a body, so a field of an unsupported type fails to compile. Enable lets one
// specialisation cover all arithmetic and enum types.
template <class V, class Enable = void> struct FieldCodec; // Read(V&, const Json&, LoadContext&, path, owner)

namespace detail {
// These traits match the plain template types only; RemapValue and NeedsRemap use them to find
// references, also inside vectors.
template <class> struct IsRef : std::false_type {};
template <class U> struct IsRef<Ref<U>> : std::true_type {};
template <class> struct IsVector : std::false_type {};
template <class U, class A> struct IsVector<std::vector<U, A>> : std::true_type {};
template <class> struct IsSharedPtr : std::false_type {};
template <class U> struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};
} // namespace detail

// Whether a JSON integer fits V exactly (a narrowing read would wrap around).
template <class V> bool FitsInteger(const Json& j) {
    // Compared as unsigned 64-bit, so values above the signed range are judged correctly. For a
    // uint8_t, 300 fails against 255.
    if (j.is_number_unsigned())
        return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<V>::max());
    const std::int64_t v = j.get<std::int64_t>();
    // The sign is tested before the cast, because -1 cast to uint64_t would become its largest
    // value and pass.
    if constexpr (std::is_unsigned_v<V>)
        return v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<V>::max();
    else
        return v >= static_cast<std::int64_t>(std::numeric_limits<V>::min()) &&
               v <= static_cast<std::int64_t>(std::numeric_limits<V>::max());
}
// Whether a JSON number is finite in V (a double beyond float's range is undefined).
template <class V> bool FitsFloat(const Json& j) {
    // Measured as a double, before narrowing: 1e39 is finite here but exceeds the largest float,
    // about 3.4e38.
    const double v = j.get<double>();
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<V>::max());
}

// Scalars.
template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V> || std::is_enum_v<V>>> {
    static bool Read(V& out, const Json& j, LoadContext& ctx, const std::string& path, GameObject&) {
        // bool comes first because it also counts as an integral type. In each branch a failed
        // check reports the error and returns false through the comma operator, leaving `out` as
        // it was.
        if constexpr (std::is_same_v<V, bool>) {
            if (!j.is_boolean()) return ctx.Error(path, "expected true or false"), false;
            out = j.get<bool>();
        } else if constexpr (std::is_enum_v<V>) {
            // Enums are written as numbers, and the check is against int's range, not against the
            // list of enumerators.
            if (!j.is_number_integer() || !FitsInteger<int>(j))
                return ctx.Error(path, "expected an integer (enum value)"), false;
            out = static_cast<V>(j.get<int>());
        } else if constexpr (std::is_integral_v<V>) {
            // A number written with a decimal point, such as 3.0, is not an integer to the JSON
            // library and is refused, whereas float fields accept 3 as well.
            if (!j.is_number_integer()) return ctx.Error(path, "expected an integer"), false;
            if (!FitsInteger<V>(j))
                return ctx.Error(path, "integer out of range (" +
                                           std::to_string(std::numeric_limits<V>::min()) + " to " +
                                           std::to_string(std::numeric_limits<V>::max()) + ")"),
                       false;
            out = j.get<V>();
        } else {
            if (!j.is_number()) return ctx.Error(path, "expected a number"), false;
            if (!FitsFloat<V>(j)) return ctx.Error(path, "number out of range"), false;
            out = j.get<V>();
        }
        return true;
    }
};

template <> struct FieldCodec<std::string> {
    static bool Read(std::string& out, const Json& j, LoadContext& ctx, const std::string& path, GameObject&) {
        if (!j.is_string()) return ctx.Error(path, "expected a string"), false;
        out = j.get<std::string>();
        return true;
    }
};

bool ReadFloats(const Json& j, float* out, int n, LoadContext& ctx, const std::string& path);
bool ParseHexColor(const std::string& text, Vec4& out);

template <int N> struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    static bool Read(glm::vec<N, float, glm::defaultp>& out, const Json& j, LoadContext& ctx,
                     const std::string& path, GameObject&) {
        if (N == 4 && j.is_string()) { // colours may be written "#RRGGBB" or "#RRGGBBAA"
            Vec4 c;
            if (!ParseHexColor(j.get<std::string>(), c)) return ctx.Error(path, "expected a colour like #RRGGBB"), false;
            // Loops to N rather than assigning the whole vector, because this branch is compiled
            // for each N even though it runs only for 4.
            for (int i = 0; i < N; ++i) out[i] = c[i];
            return true;
        }
        return ReadFloats(j, &out[0], N, ctx, path);
    }
};

// Rotations: Euler angles in degrees [x, y, z], or a quaternion {"quat": [x, y, z, w]}.
template <> struct FieldCodec<Quat> {
    static bool Read(Quat& out, const Json& j, LoadContext& ctx, const std::string& path, GameObject&);
};

template <class U> struct FieldCodec<std::vector<U>> {
    static bool Read(std::vector<U>& out, const Json& j, LoadContext& ctx, const std::string& path,
                     GameObject& owner) {
        if (!j.is_array()) return ctx.Error(path, "expected a list"), false;
        out.clear();
        // Sized once before any element is read, since reference elements hand their address to a
        // deferred step. The vector must not grow or shrink until that step has run.
        out.resize(j.size());
        bool ok = true;
        // Carries on after a bad element so that one load reports all of them, each with its index
        // in the path. Failed elements stay in the list, so the size matches the JSON.
        for (size_t i = 0; i < j.size(); ++i)
            ok &= FieldCodec<U>::Read(out[i], j[i], ctx, path + "/" + std::to_string(i), owner);
        return ok;
    }
};

// References to objects and components by path, resolved after the tree is built.
// The element must stay where it is until then (vectors are sized before reading).
template <class U> struct FieldCodec<Ref<U>> {
    // True means only that the text was accepted; whether the target exists is known when the
    // deferred step runs.
    static bool Read(Ref<U>& out, const Json& j, LoadContext& ctx, const std::string& path, GameObject& owner) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) return ctx.Error(path, "expected a reference path (string) or null"), false;
        std::string ref = j.get<std::string>();
        Ref<U>* slot = &out;
        GameObject* from = &owner;
        // The step holds raw addresses of the slot and the owner and a reference to the context,
        // so all three must stay alive and in place until it runs.
        ctx.Defer(path, ref, [slot, from, ref, &ctx]() -> bool {
            GameObject* go = ctx.ResolvePath(from, ref);
            if (!go) return false;
            // An object reference takes the object itself, a transform reference goes through
            // transform(), and any other type is looked up as a component. A missing target or
            // wrong type returns false and leaves the slot unchanged.
            if constexpr (std::is_same_v<U, GameObject>) {
                *slot = go;
            } else if constexpr (std::is_base_of_v<Transform, U>) {
                auto* t = dynamic_cast<U*>(go->transform());
                if (!t) return false;
                *slot = t;
            } else {
                U* c = go->GetComponent<U>();
                if (!c) return false;
                *slot = c;
            }
            return true;
        });
        return true;
    }
};

// Resources by path (textures, clips, templates, data assets...), loaded through
// Resources::Load, so a missing file is a load error naming the field.
template <class U> struct FieldCodec<std::shared_ptr<U>> {
    static bool Read(std::shared_ptr<U>& out, const Json& j, LoadContext& ctx, const std::string& path,
                     GameObject&) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) return ctx.Error(path, "expected a resource path (string) or null"), false;
        // Assigned before the check, so a failed load leaves the field null rather than keeping
        // its earlier value.
        out = Resources::Load<U>(j.get<std::string>());
        if (!out) return ctx.Error(path, "resource '" + j.get<std::string>() + "' could not be loaded"), false;
        return true;
    }
};

// ---- copying and remapping -------------------------------------------------

template <class V> void RemapValue(V& v, const ObjectMap& map) {
    // Values that are neither references nor vectors pass through untouched.
    if constexpr (detail::IsRef<V>::value) {
        using U = std::remove_pointer_t<decltype(v.Get())>;
        if (auto* target = v.Get()) {
            auto it = map.find(static_cast<const Object*>(target));
            // A target missing from the map lies outside the copied tree and is kept. If a list
            // refers to a child of the source and to an object elsewhere, the first becomes the
            // copy's child and the second still points at the shared object.
            if (it != map.end()) v = dynamic_cast<U*>(it->second);
        }
    } else if constexpr (detail::IsVector<V>::value) {
        for (auto& e : v) RemapValue(e, map);
    }
}

// Looks through nested vectors at compile time, so a list of lists of references also counts.
template <class V> constexpr bool NeedsRemap() {
    if constexpr (detail::IsRef<V>::value) return true;
    else if constexpr (detail::IsVector<V>::value) return NeedsRemap<typename V::value_type>();
    else return false;
}

// The functions cast Component to the class the table was built for without checking, so an entry
// must only be used on components of that class. They capture member pointers and accessors, not
// the FieldSet, and so outlive it.
struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Json&, LoadContext&, const std::string& path)> read;
    std::function<void(const Component& src, Component& dst)> copy;
    std::function<void(Component&, const ObjectMap&)> remap; // empty for plain values
};

// A builder that appends to a vector owned by the caller; each call returns the builder so that
// declarations can be chained.
template <class T> class FieldSet {
public:
    explicit FieldSet(std::vector<FieldInfo>& fields) : m_fields(fields) {}

    // A data member read from JSON under `name`.
    template <class V> FieldSet& Field(std::string name, V T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](Component& c, const Json& j, LoadContext& ctx, const std::string& path) {
            auto& self = static_cast<T&>(c);
            return FieldCodec<V>::Read(self.*member, j, ctx, path, *self.gameObject());
        };
        // Plain assignment: a shared_ptr field shares its resource with the source, while a vector
        // gets its own elements.
        f.copy = [member](const Component& s, Component& d) {
            static_cast<T&>(d).*member = static_cast<const T&>(s).*member;
        };
        // Leaving `remap` empty for other types lets the clone step skip them.
        if constexpr (NeedsRemap<V>())
            f.remap = [member](Component& c, const ObjectMap& map) { RemapValue(static_cast<T&>(c).*member, map); };
        m_fields.push_back(std::move(f));
        return *this;
    }

    // A property set through its setter (and copied through getter + setter).
    template <class V, class G, class S> FieldSet& Property(std::string name, G getter, S setter) {
        // A deferred reference would write to the local value in `read`, which is gone by the time
        // references resolve.
        static_assert(!NeedsRemap<V>(), "references resolve later, so they must be plain fields");
        FieldInfo f;
        f.name = std::move(name);
        f.read = [setter](Component& c, const Json& j, LoadContext& ctx, const std::string& path) {
            auto& self = static_cast<T&>(c);
            // Read into a temporary first, so the setter runs only with a complete value and a
            // failed read leaves the component as it was.
            V v{};
            if (!FieldCodec<V>::Read(v, j, ctx, path, *self.gameObject())) return false;
            (self.*setter)(v);
            return true;
        };
        // Goes through the setter so that whatever it does besides storing the value also happens
        // on the copy.
        f.copy = [getter, setter](const Component& s, Component& d) {
            (static_cast<T&>(d).*setter)((static_cast<const T&>(s).*getter)());
        };
        m_fields.push_back(std::move(f));
        return *this;
    }

private:
    // Held by reference, so the vector must outlive this builder.
    std::vector<FieldInfo>& m_fields;
};

} // namespace bl
