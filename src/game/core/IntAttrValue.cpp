/*
 * Loads an int from the profile store and passes it through SetValue, so memory and store are both
 * updated before a listener runs, and a key that was absent gets its default written.
 */
#include "game/core/IntAttrValue.h"

#include "engine/store/PersistentStore.h"

IntAttrValue::IntAttrValue(std::string name, int defaultValue)
    : Name(std::move(name)), Default(defaultValue) {}

IntAttrValue::IntAttrValue(const ProfileKeys::IntKey& key)
    : IntAttrValue(std::string(key.Name), key.Default) {}

void IntAttrValue::Init() {
    m_value = bl::PersistentStore::Current().GetInt(Name, Default);
    SetValue(m_value);
}

void IntAttrValue::SetValue(int value) {
    m_value = value;
    bl::PersistentStore::Current().SetInt(Name, value);
    onChanged.Invoke(m_value);
}

void IntAttrValue::Refresh() {
    onChanged.Invoke(m_value);
}
