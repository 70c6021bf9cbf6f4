#pragma once
// The hall's level list: a paged grid of LevelItem copies for levels 1 .. the
// player's level and locked ones after it (at least LockedAhead, and up to the end
// of the page they end on, so every page is full). Every time the hall is shown it
// opens on the page of the current level. The copies are made once and reused,
// so paging only rewrites their labels.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Resources.h"

namespace bl {
class RectTransform;
class Text;
} // namespace bl
class LevelItem;

class LevelList : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "LevelList"; }

    std::shared_ptr<bl::Template> ItemPrefab;
    bl::Ref<bl::RectTransform> Content; // the items are laid out centred in it
    int Columns = 5;
    int Rows = 2;
    bl::Vec2 CellSize{150, 150};        // canvas units
    bl::Vec2 Spacing{28, 28};           // canvas units
    int LockedAhead = 3;                // locked levels listed after the current one
    bl::Ref<bl::GameObject> PrevButton; // optional; hidden on the first page
    bl::Ref<bl::GameObject> NextButton; // optional; hidden on the last page
    bl::Ref<bl::Text> PageText;         // optional: "2 / 5"

    // Opens the page holding the player's current level.
    void Refresh();
    void NextPage() { ShowPage(m_page + 1); }
    void PrevPage() { ShowPage(m_page - 1); }
    // Shows page `page` (0-based), clamped to the pages there are.
    void ShowPage(int page);

    int Page() const { return m_page; }
    int PageCount() const;
    // The highest level listed: the last of the page holding the player's level
    // plus LockedAhead.
    int LastLevel() const;
    const std::vector<bl::Ref<LevelItem>>& Items() const { return m_items; }

protected:
    void OnEnable() override { Refresh(); }

private:
    int PageSize() const { return Columns * Rows > 0 ? Columns * Rows : 1; }
    void EnsureItems();

    std::vector<bl::Ref<LevelItem>> m_items;
    int m_page = 0;
    int m_shownPage = -1, m_shownLast = -1, m_shownReached = -1;
};
