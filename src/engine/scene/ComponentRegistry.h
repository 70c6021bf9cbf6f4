#pragma once
// Maps a component type name used in scene and template files to a C++ class and
// its field table. Modules register their types through an explicit function
// (RegisterXComponents) called at start-up: static self-registration would be
// dropped by the linker from static libraries.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/Fields.h"

namespace bl {

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type = std::type_index(typeid(void));
        std::function<Component*(GameObject&)> create;
        std::vector<FieldInfo> fields;
        // Kept when a template is instantiated for display only (see MarkForDisplay).
        bool display = false;
        const FieldInfo* FindField(std::string_view field) const;
    };

    static ComponentRegistry& Get();

    // `describe` declares the fields that files may set (FieldSet<T>::Field).
    template <class T> void Register(std::string typeName, std::function<void(FieldSet<T>&)> describe = nullptr) {
        Entry e;
        e.name = typeName;
        e.type = std::type_index(typeid(T));
        e.create = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
        FieldSet<T> set(e.fields);
        if (describe) describe(set);
        Add(std::move(e));
    }

    // Marks a registered type as one that only draws (renderers). A template
    // instantiated for display keeps these and leaves every other component out, so
    // a model shown in a menu has no body, collider, vehicle, camera, sound or
    // behaviour. Unknown names are reported.
    void MarkForDisplay(std::string_view typeName);

    const Entry* Find(std::string_view typeName) const;
    const Entry* Find(std::type_index type) const;
    std::vector<std::string> TypeNames() const;

private:
    ComponentRegistry();
    void Add(Entry e);
    std::map<std::string, Entry, std::less<>> m_byName;
    std::map<std::type_index, std::string> m_nameByType;
};

// Registers the engine-core types every file may use (Transform fields live on the
// object itself; see SceneFormat.md).
void RegisterCoreComponents(ComponentRegistry& registry);

} // namespace bl
