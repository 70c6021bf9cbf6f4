#pragma once
// A string bound to a key of the profile store; same write-through rules as
// IntAttrValue.
#include <string>

#include "game/core/Multicast.h"
#include "game/core/ProfileKeys.h"

class StringAttrValue {
private:
    std::string m_value;

public:
    StringAttrValue(std::string name, std::string defaultValue);
    explicit StringAttrValue(const ProfileKeys::StringKey& key);

    void Init();
    const std::string& Value() const { return m_value; }
    void SetValue(std::string value);
    void Refresh();

    Multicast<const std::string&> onChanged;
    std::string Name;
    std::string Default;
};
