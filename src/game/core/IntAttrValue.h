#pragma once
// An int bound to a key of the profile store: loaded by Init, written through on
// every assignment (even of an equal value), listeners told after each write.
#include <string>

#include "game/core/Multicast.h"
#include "game/core/ProfileKeys.h"

class IntAttrValue {
private:
    int m_value = 0;

public:
    IntAttrValue(std::string name, int defaultValue);
    explicit IntAttrValue(const ProfileKeys::IntKey& key);

    // Reads the store (Default when absent) and assigns the result through SetValue,
    // so the key is written back and current listeners are told.
    void Init();
    int Value() const { return m_value; }
    void SetValue(int value);
    // Tells the listeners the value in memory; writes nothing.
    void Refresh();

    Multicast<int> onChanged;
    std::string Name;
    int Default;
};
