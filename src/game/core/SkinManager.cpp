/*
 * Turns the skin table's JSON text into the rows of SkinList and answers queries about them. Init
 * loads the text and hands it to InitFromText, which runs ParseTable, logs its faults, merges the
 * stored unlocks into the rows and clamps the stored selection. The lookups, UnlockSkin and the
 * reward draws then work on SkinList by linear search, so they find nothing until an Init has run.
 * Ownership lives in two places that must agree: the stored UnlockedSkin list and each row's
 * IsUnlock flag.
 */
#include "game/core/SkinManager.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"
#include "game/framework/RandomTools.h"

std::shared_ptr<bl::Texture> CarSkinInfo::GetIconprite() const {
    return bl::Resources::Load<bl::Texture>(IconPath());
}

std::shared_ptr<bl::Template> CarSkinInfo::GetPrefab() const {
    return bl::Resources::Load<bl::Template>(PrefabPath());
}

SkinManager::SkinManager()
    : CurrentSkinId(ProfileKeys::CurrentSkinId), UnlockedSkin(ProfileKeys::UnlockedSkin),
      CurrentParking(ProfileKeys::CurrentParking) {}

namespace {

// Builds one message from the parts that apply: an index of -1 or an empty member leaves that part
// out. File "t.json", index 2, member "Icon" and text "missing" give: t.json: element 2: member
// "Icon": missing.
std::string Fault(std::string_view file, int index, std::string_view member, std::string_view what) {
    std::string s(file);
    if (index >= 0) s += ": element " + std::to_string(index);
    if (!member.empty()) s += ": member \"" + std::string(member) + "\"";
    s += ": ";
    s += what;
    return s;
}

} // namespace

std::vector<CarSkinInfo> SkinManager::ParseTable(std::string_view text, std::string_view file,
                                                 std::vector<std::string>& errors, bool checkFiles) {
    std::vector<CarSkinInfo> rows;
    // With exceptions turned off, a syntax error comes back as a discarded value, which has to be
    // tested before anything else is asked of the document.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        errors.push_back(Fault(file, -1, "", "not valid JSON"));
        return rows;
    }
    if (!doc.is_array()) {
        errors.push_back(Fault(file, -1, "", "the table is not a JSON array"));
        return rows;
    }
    if (doc.empty()) {
        errors.push_back(Fault(file, -1, "",
                               "the table has no skins; it needs at least the skin with "
                               "SkinId 1, which every player starts with"));
        return rows;
    }
    std::set<int> seen;
    for (int i = 0; i < static_cast<int>(doc.size()); ++i) {
        const auto& e = doc[static_cast<size_t>(i)];
        if (!e.is_object()) {
            errors.push_back(Fault(file, i, "", "not a JSON object"));
            continue;
        }
        // A fault clears this flag instead of leaving the loop body, so one pass reports every bad
        // member of an element, not just the first.
        bool ok = true;
        auto requireInt = [&](const char* m, int& out) {
            auto it = e.find(m);
            if (it == e.end()) {
                errors.push_back(Fault(file, i, m, "missing"));
                ok = false;
            } else if (!it->is_number_integer()) {
                errors.push_back(Fault(file, i, m, "must be an integer"));
                ok = false;
            } else {
                out = it->get<int>();
            }
        };
        auto requireString = [&](const char* m, std::string& out) {
            auto it = e.find(m);
            if (it == e.end()) {
                errors.push_back(Fault(file, i, m, "missing"));
                ok = false;
            } else if (!it->is_string() || it->get<std::string>().empty()) {
                errors.push_back(Fault(file, i, m, "must be a non-empty string"));
                ok = false;
            } else {
                out = it->get<std::string>();
            }
        };
        // A mistyped optional member is reported but does not clear ok: the row is kept with the
        // default of that field. An absent member is not a fault at all.
        auto optional = [&](const char* m, auto& out, bool (nlohmann::json::*isType)() const noexcept,
                            const char* typeName) {
            auto it = e.find(m);
            if (it == e.end()) return;
            if (!((*it).*isType)()) {
                errors.push_back(Fault(file, i, m, std::string("must be ") + typeName + "; ignored"));
                return;
            }
            out = it->get<std::remove_reference_t<decltype(out)>>();
        };
        CarSkinInfo row;
        requireInt("SkinId", row.SkinId);
        requireString("Prefab", row.Prefab);
        requireString("Icon", row.Icon);
        optional("Path", row.Path, &nlohmann::json::is_string, "a string");
        optional("Invaild", row.Invaild, &nlohmann::json::is_boolean, "a boolean");
        optional("IsUnlock", row.IsUnlock, &nlohmann::json::is_boolean, "a boolean");
        // The id is recorded only if the required members passed, so an element with a missing
        // Icon does not reserve its SkinId for a later one. Of two complete rows with id 4, the
        // first stays and the second is dropped.
        if (ok && !seen.insert(row.SkinId).second) {
            errors.push_back(Fault(file, i, "SkinId", "duplicate id " + std::to_string(row.SkinId)));
            ok = false;
        }
        // Both file checks run even when the first one fails, so a row lacking its model and its
        // icon gets two messages.
        if (ok && checkFiles) {
            if (bl::Resources::Resolve(row.PrefabPath(), {".json"}).empty()) {
                errors.push_back(Fault(file, i, "Prefab", "no model template " + row.PrefabPath()));
                ok = false;
            }
            if (bl::Resources::Resolve(row.IconPath(), {".png", ".jpg", ".jpeg"}).empty()) {
                errors.push_back(Fault(file, i, "Icon", "no icon picture " + row.IconPath()));
                ok = false;
            }
        }
        if (!ok) continue;
        row.Init();
        rows.push_back(std::move(row));
    }
    // Without valid rows every element already has its own message.
    if (!rows.empty() &&
        std::none_of(rows.begin(), rows.end(), [](const CarSkinInfo& r) { return r.SkinId == 1; }))
        errors.push_back(
            Fault(file, -1, "SkinId",
                  "no skin has id 1, the skin every player starts with and the lowest current skin"));
    return rows;
}

void SkinManager::Init() {
    if (auto text = bl::Resources::Load<bl::TextAsset>(TablePath)) {
        InitFromText(text->text, TablePath);
    } else {
        // An empty array still takes the normal path, so the stored values are loaded even without
        // a table. The read error is added afterwards because InitFromText clears TableErrors; it
        // goes to the front as the real cause, and only it is logged here since the loop in
        // InitFromText has already logged the rest.
        InitFromText("[]", TablePath);
        TableErrors.insert(TableErrors.begin(), std::string(TablePath) + ": cannot be read");
        bl::Log::Errorf("SkinManager: {}", TableErrors.front());
    }
}

void SkinManager::InitFromText(std::string_view tableText, std::string_view file, bool checkFiles) {
    CurrentParking.Init();

    TableErrors.clear();
    SkinList = ParseTable(tableText, file, TableErrors, checkFiles);
    for (const auto& e : TableErrors)
        bl::Log::Errorf("SkinManager: {}", e);

    // The stored list must be loaded before the merge below reads it.
    UnlockedSkin.Init();
    const auto& owned = UnlockedSkin.Value();
    for (size_t i = 0; i < SkinList.size(); ++i) {
        auto& skin = SkinList[i];
        // The merge only ever sets the flag, so a row the table itself marks as unlocked stays so.
        // Index 0 is the first row that survived parsing: if element 0 was rejected, element 1
        // becomes the free skin.
        if (i == 0 || std::find(owned.begin(), owned.end(), skin.SkinId) != owned.end()) skin.IsUnlock = true;
    }

    CurrentSkinId.Init();
    // A stored 0 or negative id becomes 1, while 5 stays 5 even if no row has that id.
    CurrentSkinId.SetValue(std::max(CurrentSkinId.Value(), 1));
}

void SkinManager::UnlockSkin(int skinId) {
    // The id is stored even when no row has it; a later Init whose table contains it will then
    // mark that row as owned.
    UnlockedSkin.Add(skinId);
    for (auto& skin : SkinList) {
        if (skin.SkinId == skinId) {
            skin.IsUnlock = true;
            break;
        }
    }
}

const CarSkinInfo* SkinManager::GetSkinInfo(int id) const {
    for (const auto& skin : SkinList)
        if (skin.SkinId == id) return &skin;
    return nullptr;
}

// Null when the stored id has no row, for example after its skin was dropped from the table, so
// callers must check.
const CarSkinInfo* SkinManager::GetCurrSkinInfo() const {
    return GetSkinInfo(CurrentSkinId.Value());
}

int SkinManager::IndexOf(int skinId) const {
    for (size_t i = 0; i < SkinList.size(); ++i)
        if (SkinList[i].SkinId == skinId) return static_cast<int>(i);
    return -1;
}

// False for an empty catalogue as well as for one that is fully owned.
bool SkinManager::HasVideoRewardSkin() const {
    return std::any_of(SkinList.begin(), SkinList.end(), [](const CarSkinInfo& s) { return !s.IsUnlock; });
}

// Video and chest rewards draw from the same pool of locked skins, so unlocking the last one ends
// both.
bool SkinManager::HasChestRewardSkin() const {
    return HasVideoRewardSkin();
}

// Collects pointers into SkinList rather than copies, so the result stays valid only as long as
// the list is not rebuilt. The empty case returns before the draw, which needs at least one
// candidate.
const CarSkinInfo* SkinManager::RandLocked() const {
    std::vector<const CarSkinInfo*> locked;
    for (const auto& skin : SkinList)
        if (!skin.IsUnlock) locked.push_back(&skin);
    if (locked.empty()) return nullptr;
    return RandomTools::PickRandomOne(locked);
}

const CarSkinInfo* SkinManager::GetRandVideoRewardSkin() const {
    return RandLocked();
}

const CarSkinInfo* SkinManager::GetRandChestRewardSkin() const {
    return RandLocked();
}
