/*
 * Lays out a grid of tiles and fills it with one page of levels at a time. Refresh, NextPage and
 * PrevPage all go through ShowPage, which makes the tiles if needed, clamps the page and relabels
 * them. The page limits come from LastLevel, worked out from the player's progress on each call.
 */
#include "game/screens/LevelList.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/SceneFormat.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/Game.h"
#include "game/core/User.h"
#include "game/screens/LevelItem.h"

int LevelList::LastLevel() const {
    // At least LockedAhead locked levels, and the page they end on filled with more:
    // a page is never a few tiles in an empty card. Saturating: the newest level may
    // stand at the last int.
    const int ahead = bl::SaturatingAdd(std::max(1, GGame::Game::User().LevelNum()), std::max(0, LockedAhead));
    // Rounds up without a sum that could overflow. At level 9 with LockedAhead 3 and 10 tiles a
    // page, ahead is 12, which gives 2 pages and a last level of 20.
    const int pages = ahead / PageSize() + (ahead % PageSize() != 0);
    return bl::SaturatingMul(pages, PageSize());
}

int LevelList::PageCount() const {
    // Wide: the last page of the highest level numbers rounds up past the int range.
    return static_cast<int>((static_cast<long long>(LastLevel()) + PageSize() - 1) / PageSize());
}

void LevelList::Refresh() {
    const int current = std::max(1, GGame::Game::User().LevelNum());
    // Levels count from 1 and pages from 0: with 10 tiles a page, level 10 is on page 0 and level
    // 11 on page 1.
    ShowPage((current - 1) / PageSize());
}

void LevelList::EnsureItems() {
    if (!m_items.empty() || !Content) return;
    if (!ItemPrefab) {
        bl::Log::Warn("LevelList: no level item template");
        return;
    }
    const int cols = std::max(1, Columns), rows = std::max(1, Rows);
    const bl::Vec2 pitch = CellSize + Spacing;
    // Centre of the top left tile, measured from the middle of Content. For 5 x 2 tiles of 150
    // with gaps of 28 the pitch is 178, so it lies at (-356, 89).
    const bl::Vec2 origin(-(float(cols) - 1) * 0.5f * pitch.x, (float(rows) - 1) * 0.5f * pitch.y);
    m_items.reserve(size_t(cols * rows));
    for (int i = 0; i < cols * rows; ++i) {
        bl::GameObject* go = bl::SceneFormat::Instantiate(*ItemPrefab, Content);
        LevelItem* item = go ? go->GetComponent<LevelItem>() : nullptr;
        if (!item) {
            bl::Log::Warn("LevelList: the level item template has no LevelItem");
            if (go) bl::GameObject::Destroy(go);
            return;
        }
        go->name = "Level" + std::to_string(i + 1);
        if (auto* rt = dynamic_cast<bl::RectTransform*>(go->transform())) {
            rt->SetAnchorMin({0.5f, 0.5f});
            rt->SetAnchorMax({0.5f, 0.5f});
            rt->SetSizeDelta(CellSize);
            rt->SetAnchoredPosition(origin + bl::Vec2(float(i % cols) * pitch.x, -float(i / cols) * pitch.y));
        }
        m_items.emplace_back(item);
    }
}

void LevelList::ShowPage(int page) {
    EnsureItems();
    m_page = std::clamp(page, 0, PageCount() - 1);
    const int last = LastLevel();
    const int reached = GGame::Game::User().LevelNum();
    // Progress is compared too: going from level 3 to 4 changes badges though the page and last
    // level stay the same.
    if (m_page == m_shownPage && last == m_shownLast && reached == m_shownReached) return;
    m_shownPage = m_page;
    m_shownLast = last;
    m_shownReached = reached;

    // Page 1 of 10 tiles starts at level 11. Wide, because on the last page near the int limit the
    // numbers can run past it; those tiles are hidden.
    const long long first = static_cast<long long>(m_page) * PageSize() + 1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        LevelItem* item = m_items[i].Get();
        if (!item) continue;
        const long long lv = first + static_cast<long long>(i);
        item->gameObject()->SetActive(lv <= last);
        if (lv <= last) item->Reset(static_cast<int>(lv));
    }
    if (PrevButton) PrevButton->SetActive(m_page > 0);
    if (NextButton) NextButton->SetActive(m_page + 1 < PageCount());
    if (PageText) {
        // One page needs no page count.
        PageText->gameObject()->SetActive(PageCount() > 1);
        PageText->SetText(std::to_string(m_page + 1) + " / " + std::to_string(PageCount()));
    }
}
