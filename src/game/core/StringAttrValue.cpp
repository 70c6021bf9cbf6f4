/*
 * Loads and saves one string of the profile store, with each assignment reaching memory, then the
 * store, then the listeners.
 */
#include "game/core/StringAttrValue.h"

#include "engine/store/PersistentStore.h"

StringAttrValue::StringAttrValue(std::string name, std::string defaultValue)
    : Name(std::move(name)), Default(std::move(defaultValue)) {}

StringAttrValue::StringAttrValue(const ProfileKeys::StringKey& key)
    : StringAttrValue(std::string(key.Name), std::string(key.Default)) {}

void StringAttrValue::Init() {
    m_value = bl::PersistentStore::Current().GetString(Name, Default);
    SetValue(m_value);
}

void StringAttrValue::SetValue(std::string value) {
    m_value = std::move(value);
    // Writes m_value, not the parameter, whose content has just been moved away.
    bl::PersistentStore::Current().SetString(Name, m_value);
    onChanged.Invoke(m_value);
}

void StringAttrValue::Refresh() {
    onChanged.Invoke(m_value);
}
