#pragma once
// A bool bound to a key of the profile store, stored as the integer 1 or 0; any
// non-zero stored integer reads as true (and is written back as 1 by Init).
#include <string>

#include "game/core/Multicast.h"
#include "game/core/ProfileKeys.h"

class BoolAttrValue {
private:
    bool m_value = false;

public:
    BoolAttrValue(std::string name, bool defaultValue);
    explicit BoolAttrValue(const ProfileKeys::BoolKey& key);

    void Init();
    bool Value() const { return m_value; }
    void SetValue(bool value);
    void Refresh();

    Multicast<bool> onChanged;
    std::string Name;
    bool Default;
};
