/*
 * Keeps the table of component types by name and by C++ type, and uses it to clone components.
 * Creating the single registry installs two hooks: one creates a component of the same type and
 * copies its fields, the other redirects references inside the copy. Lookups by type go through
 * the name, so both kinds reach the same entries.
 */
#include "engine/scene/ComponentRegistry.h"

#include "engine/core/Log.h"

namespace bl {

namespace {

// Returns null for an unregistered type or when creation fails. Copied references still point at
// the source's targets until RemapRegistered runs on the copy.
Component* CopyRegistered(const Component& source, GameObject& target) {
    auto* e = ComponentRegistry::Get().Find(std::type_index(typeid(source)));
    if (!e) return nullptr;
    Component* copy = e->create(target);
    if (!copy) return nullptr;
    for (auto& f : e->fields) f.copy(source, *copy);
    return copy;
}

void RemapRegistered(Component& copy, const ObjectMap& map) {
    auto* e = ComponentRegistry::Get().Find(std::type_index(typeid(copy)));
    if (!e) return;
    for (auto& f : e->fields)
        if (f.remap) f.remap(copy, map);
}

} // namespace

const FieldInfo* ComponentRegistry::Entry::FindField(std::string_view field) const {
    for (auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

ComponentRegistry::ComponentRegistry() { SetCloneHooks({&CopyRegistered, &RemapRegistered}); }

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry r;
    return r;
}

void ComponentRegistry::Add(Entry e) {
    if (m_byName.count(e.name)) Log::Warnf("component type '{}' registered twice; the later one wins", e.name);
    // A type registered under two names keeps both entries, but lookup by type, and so cloning,
    // uses the last name.
    m_nameByType[e.type] = e.name;
    std::string name = e.name;
    m_byName[name] = std::move(e);
}

void ComponentRegistry::MarkForDisplay(std::string_view typeName) {
    auto it = m_byName.find(typeName);
    if (it == m_byName.end()) {
        Log::Warnf("component type '{}' is not registered, so it cannot be marked for display", typeName);
        return;
    }
    // The type must be registered first. Registering the name again replaces the whole entry and
    // clears this flag.
    it->second.display = true;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view typeName) const {
    auto it = m_byName.find(typeName);
    return it == m_byName.end() ? nullptr : &it->second;
}

// Matches the exact type only; a class derived from a registered one is not found.
const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) const {
    auto it = m_nameByType.find(type);
    return it == m_nameByType.end() ? nullptr : Find(it->second);
}

std::vector<std::string> ComponentRegistry::TypeNames() const {
    std::vector<std::string> out;
    for (auto& [n, e] : m_byName) out.push_back(n);
    return out;
}

void RegisterCoreComponents(ComponentRegistry&) {
    // Transform values are keys of the object itself ("position", "rotation",
    // "scale"); nothing else in core is placed from files yet.
}

} // namespace bl
