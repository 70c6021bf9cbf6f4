/*
 * Drives the widgets of one shop slot from a copied skin row and the skin manager's live state.
 * Setup stores the row first, because the icon, the lock test and the selection all depend on it.
 * Widget references are tested before use, so a slot may lack some of them.
 */
#include "game/screens/CarSkinItemUI.h"

#include "engine/anim/Animator.h"
#include "engine/i18n/Localization.h"
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/Game.h"
#include "game/core/SkinManager.h"

void CarSkinItemUI::Start() {
    if (Anim) Anim->gameObject()->SetActive(false);
}

void CarSkinItemUI::Setup(const CarSkinInfo& data) {
    Data = data;
    RefreshIcon();
    SetSelect(Data.SkinId == GGame::Game::SkinManager().CurrentSkinId.Value());
    SetRandoming(false);
}

bool CarSkinItemUI::IsUnlocked() const {
    // The live row wins, so a skin unlocked after Setup counts as owned; the copy answers only
    // when the manager has no row.
    const CarSkinInfo* row = GGame::Game::SkinManager().GetSkinInfo(Data.SkinId);
    return row ? row->IsUnlock : Data.IsUnlock;
}

void CarSkinItemUI::RefreshIcon() {
    if (PriceTag && IsUnlocked()) PriceTag->SetActive(false);
    if (!Icon) return;
    Icon->Sprite = IsUnlocked() ? Data.GetIconprite() : UnlockSprite;
}

void CarSkinItemUI::ShowPrice(int coins) {
    if (!PriceTag) return;
    const bool shown = !IsUnlocked() && coins > 0;
    if (PriceTag->ActiveSelf() != shown) PriceTag->SetActive(shown);
    if (shown && PriceText) PriceText->SetText(bl::Localization::Number(coins));
}

void CarSkinItemUI::SetSelect(bool selected) {
    if (BgSelect) BgSelect->SetActive(selected);
}

void CarSkinItemUI::SetRandoming(bool on) {
    if (BgRandoming) BgRandoming->SetActive(on);
}

// The frame's active state is the only record, so without BgSelect this is false even after
// SetSelect(true).
bool CarSkinItemUI::IsSelected() const {
    return BgSelect && BgSelect->ActiveSelf();
}

bool CarSkinItemUI::IsRandoming() const {
    return BgRandoming && BgRandoming->ActiveSelf();
}

void CarSkinItemUI::PlayunlockAnim() {
    if (!Anim) return;
    // Start switched this object off, so it goes on before Play.
    Anim->gameObject()->SetActive(true);
    Anim->Play("Play", -1, 0.f);
}

void CarSkinItemUI::OnClick() {
    if (onClick) onClick(this);
}
