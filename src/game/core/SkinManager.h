#pragma once
// The skin catalogue: every bus skin of the table, which ones the player owns and
// which one is selected. A plain service held by the registry; GamePlay calls Init
// once before any screen reads it.
#include <string>
#include <string_view>
#include <vector>

#include "game/core/CarSkinInfo.h"
#include "game/core/IntAttrValue.h"
#include "game/core/IntListAttrValue.h"

class SkinManager {
public:
    static constexpr const char* TablePath = "Table/skin.0.json";

    // Binds the values to their keys; nothing is read until Init.
    SkinManager();
    // Loads CurrentParking, reads the skin table (TablePath), loads UnlockedSkin and
    // merges it into IsUnlock (the first row is always owned), then stores
    // CurrentSkinId as max(stored, 1). Table faults are logged and skipped.
    void Init();
    // The same from a table given as text (`file` names it in fault messages).
    void InitFromText(std::string_view tableText, std::string_view file, bool checkFiles = true);

    // Records the unlock at once (repeats included), then marks the first row with
    // that id as owned; an id missing from the table changes no row.
    void UnlockSkin(int skinId);

    // The first row with this id, or null. Pointers stay valid until the next Init.
    const CarSkinInfo* GetSkinInfo(int id) const;
    const CarSkinInfo* GetCurrSkinInfo() const;
    // The position of the skin in SkinList, or -1.
    int IndexOf(int skinId) const;

    bool HasVideoRewardSkin() const;
    bool HasChestRewardSkin() const;
    // A locked row drawn uniformly at random (RandomTools); null when none is locked.
    const CarSkinInfo* GetRandVideoRewardSkin() const;
    const CarSkinInfo* GetRandChestRewardSkin() const;

    // Parses a skin table document into rows. Every fault (not an array, an empty
    // array, an element that is not an object, a missing or mistyped required
    // member, a duplicate SkinId, no skin with id 1, and with checkFiles a missing
    // model or icon) adds one message naming the file, the element index and the
    // member; the valid elements are kept, in file order.
    static std::vector<CarSkinInfo> ParseTable(std::string_view text, std::string_view file,
                                               std::vector<std::string>& errors, bool checkFiles = true);

    std::vector<CarSkinInfo> SkinList;
    IntAttrValue CurrentSkinId;
    IntListAttrValue UnlockedSkin;
    IntAttrValue CurrentParking;
    // The faults found by the last Init, for tools and tests.
    std::vector<std::string> TableErrors;

private:
    const CarSkinInfo* RandLocked() const;
};
