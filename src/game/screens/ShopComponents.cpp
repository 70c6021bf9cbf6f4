/*
 * Makes the shop screen and its skin items available to scene files by name. One function does it
 * all: it describes the fields of both components to the registry, then binds their button methods
 * through bl::UiActions, and adds one free-standing action that opens the shop. Field and action
 * strings are matched against scene data, so they have to stay when a C++ member is renamed.
 */
#include "game/screens/ShopComponents.h"

#include "engine/anim/AnimationCurveField.h"
#include "engine/anim/Animator.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModelView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAction.h"
#include "game/screens/CarSkinItemUI.h"
#include "game/screens/ShopScreen.h"

void RegisterShopComponents(bl::ComponentRegistry& r) {
    // Costs have one key per page, so costs for a third page would take another member and another
    // line here. As the values come in through fields, they can be tuned in the layout without
    // touching the code.
    r.Register<ShopScreen>("ShopScreen", [](bl::FieldSet<ShopScreen>& f) {
        f.Field("Camera", &ShopScreen::Camera)
            .Field("TakesEffectText", &ShopScreen::TakesEffectText)
            .Field("CarRoot", &ShopScreen::CarRoot)
            .Field("CamX1", &ShopScreen::CamX1)
            .Field("CamX2", &ShopScreen::CamX2)
            .Field("CamX3", &ShopScreen::CamX3)
            .Field("CamTime", &ShopScreen::CamTime)
            .Field("TouchMask", &ShopScreen::TouchMask)
            .Field("PagePrefab", &ShopScreen::PagePrefab)
            .Field("PageRoot", &ShopScreen::PageRoot)
            .Field("BtnLastPage", &ShopScreen::BtnLastPage)
            .Field("BtnNextPage", &ShopScreen::BtnNextPage)
            .Field("PointOnColor", &ShopScreen::PointOnColor)
            .Field("PointOffColor", &ShopScreen::PointOffColor)
            .Field("PagePoints", &ShopScreen::PagePoints)
            .Field("BtnBuys", &ShopScreen::BtnBuys)
            .Field("BtnBuyCostTexts", &ShopScreen::BtnBuyCostTexts)
            .Field("BtnBuyUnavailable", &ShopScreen::BtnBuyUnavailable)
            .Field("PageMargin", &ShopScreen::PageMargin)
            .Field("Page1Costs", &ShopScreen::Page1Costs)
            .Field("Page2Costs", &ShopScreen::Page2Costs)
            .Field("RandomTurnCount", &ShopScreen::RandomTurnCount)
            .Field("RandomIntervalStart", &ShopScreen::RandomIntervalStart)
            .Field("RandomIntervalEnd", &ShopScreen::RandomIntervalEnd)
            .Field("RandomIntervalCurve", &ShopScreen::RandomIntervalCurve)
            .Field("Showroom", &ShopScreen::Showroom);
    });
    // An item is a component of its own, so a field added to it is listed here and not under
    // ShopScreen.
    r.Register<CarSkinItemUI>("CarSkinItemUI", [](bl::FieldSet<CarSkinItemUI>& f) {
        f.Field("Icon", &CarSkinItemUI::Icon)
            .Field("UnlockSprite", &CarSkinItemUI::UnlockSprite)
            .Field("BgSelect", &CarSkinItemUI::BgSelect)
            .Field("BgRandoming", &CarSkinItemUI::BgRandoming)
            .Field("Anim", &CarSkinItemUI::Anim)
            .Field("PriceTag", &CarSkinItemUI::PriceTag)
            .Field("PriceText", &CarSkinItemUI::PriceText);
    });

    using bl::UiActions;
    // The numbers in OnClick100Buy and OnClick1000Buy are only part of the names; no amount is
    // bound to the handlers here.
    UiActions::Register<ShopScreen>("ShopScreen", "OnClickLastPage", &ShopScreen::OnClickLastPage);
    UiActions::Register<ShopScreen>("ShopScreen", "OnClickNextPage", &ShopScreen::OnClickNextPage);
    UiActions::Register<ShopScreen>("ShopScreen", "OnClick100Buy", &ShopScreen::OnClick100Buy);
    UiActions::Register<ShopScreen>("ShopScreen", "OnClick1000Buy", &ShopScreen::OnClick1000Buy);
    UiActions::Register<ShopScreen>("ShopScreen", "OnClickBuyUnavailable",
                                    &ShopScreen::OnClickBuyUnavailable);
    UiActions::Register<ShopScreen>("ShopScreen", "OnClickClose", &ShopScreen::OnClickClose);
    UiActions::Register<ShopScreen>("ShopScreen", "Close", &ShopScreen::Close);
    UiActions::Register<CarSkinItemUI>("CarSkinItemUI", "OnClick", &CarSkinItemUI::OnClick);
    // Opens the shop from any button (the HUD's skin button); the target is not used.
    UiActions::Register("ShopScreen.Open", [](bl::GameObject&, int) {
        // Open is called without an object, so this works from a button that has no ShopScreen on
        // it. The typed form above names a member function, which needs a ShopScreen to run on.
        ShopScreen::Open();
        // Reports success whatever Open did, unlike ProgressUI.RefreshResultUI, which returns
        // false when its component is missing.
        return true;
    });
}
