#pragma once
// A list of ints bound to a key of the profile store, stored as one string: the
// elements as decimal numbers joined by "|" ("" for the empty list, "7" for one
// element). Unlike the scalar values, assigning the list does not write it: Save
// (and Add, Remove, Clear, RemoveDuplicate, which call it) does.
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Multicast.h"
#include "game/core/ProfileKeys.h"

class IntListAttrValue {
private:
    std::vector<int> m_value;

public:
    IntListAttrValue(std::string name, std::string defaultValue);
    explicit IntListAttrValue(const ProfileKeys::IntListKey& key);

    // Loads and repairs the stored text (blank pieces dropped, pieces that are not a
    // 32-bit decimal number become 0), then Saves, so damage is fixed on disk.
    void Init();
    void Save();
    void Add(int v);
    void Remove(int v);
    void Clear();
    // Keeps each value's first occurrence, in order.
    void RemoveDuplicate();

    // The live list; changes made through it are written by the next Save.
    std::vector<int>& Value() { return m_value; }
    const std::vector<int>& Value() const { return m_value; }
    // Replaces the list and tells the listeners; does not write.
    void SetValue(std::vector<int> value);
    void Refresh();

    static std::vector<int> Decode(std::string_view text);
    static std::string Encode(const std::vector<int>& list);

    Multicast<const std::vector<int>&> onChanged;
    std::string Name;
    std::string Default;
};
