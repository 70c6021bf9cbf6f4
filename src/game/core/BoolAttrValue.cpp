/*
 * Keeps a cached bool and its stored integer in step, and tells listeners through onChanged.
 */
#include "game/core/BoolAttrValue.h"

#include "engine/store/PersistentStore.h"

BoolAttrValue::BoolAttrValue(std::string name, bool defaultValue)
    : Name(std::move(name)), Default(defaultValue) {}

BoolAttrValue::BoolAttrValue(const ProfileKeys::BoolKey& key)
    : BoolAttrValue(std::string(key.Name), key.Default) {}

void BoolAttrValue::Init() {
    m_value = bl::PersistentStore::Current().GetInt(Name, Default ? 1 : 0) != 0;
    // Going through SetValue writes the default for a missing key and gives listeners the starting
    // value.
    SetValue(m_value);
}

void BoolAttrValue::SetValue(bool value) {
    m_value = value;
    bl::PersistentStore::Current().SetInt(Name, value ? 1 : 0);
    onChanged.Invoke(m_value);
}

void BoolAttrValue::Refresh() {
    onChanged.Invoke(m_value);
}
