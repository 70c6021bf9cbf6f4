#pragma once
// The screens fixture with the shop's and the wallet's components registered, the
// shipped skin catalogue loaded into a fresh in-memory profile, a sun for the
// showroom and helpers to open the shop and read its slots.
#include <string>

#include "ScreensFixture.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "game/core/SkinManager.h"
#include "game/framework/RandomTools.h"
#include "game/screens/CarSkinItemUI.h"
#include "game/screens/RewardsComponents.h"
#include "game/screens/ShopComponents.h"
#include "game/screens/ShopScreen.h"

namespace screens_test {

class ShopFixture : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        static const bool registered = [] {
            auto& r = bl::ComponentRegistry::Get();
            RegisterRewardsComponents(r);
            RegisterShopComponents(r);
            return true;
        }();
        (void)registered;
        RandomTools::Reseed(7);
        GGame::Game::User().Init();
        Skins().Init();
        ASSERT_TRUE(Skins().TableErrors.empty()) << Skins().TableErrors.front();
        bl::GameObject::Create("Sun")->AddComponent<bl::Light>();
    }
    void TearDown() override {
        ShopScreen::PurchaseStepHook = nullptr;
        ScreensFixture::TearDown();
    }

    static SkinManager& Skins() { return GGame::Game::SkinManager(); }
    static User& Player() { return GGame::Game::User(); }

    // Opens the shipped shop on the Top layer and runs its Start.
    ShopScreen* OpenShop() {
        ShopScreen* shop = ShopScreen::Open();
        EXPECT_NE(shop, nullptr);
        Frames(2);
        return shop;
    }
    static CarSkinItemUI* Slot(ShopScreen* shop, int page, int i) { return shop->PageItems(page)[i].Get(); }
    // Unlocks every skin of `page` but the slots listed.
    static void UnlockPageExcept(int page, std::initializer_list<int> keepLocked) {
        for (int i = 0; i < ShopScreen::SlotsPerPage; ++i) {
            if (std::find(keepLocked.begin(), keepLocked.end(), i) != keepLocked.end()) continue;
            const CarSkinInfo& row = Skins().SkinList[page * ShopScreen::SlotsPerPage + i];
            if (!row.IsUnlock) Skins().UnlockSkin(row.SkinId);
        }
    }
    bl::GameObject* ShopObject(ShopScreen* shop, const std::string& path) {
        return Child(shop->gameObject(), path);
    }
};

} // namespace screens_test
