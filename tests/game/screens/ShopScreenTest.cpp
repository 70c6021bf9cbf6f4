// The skin shop on its shipped layout and the shipped catalogue: prices per page,
// the buy button's availability, the roll, selection and the showroom, opening on
// the current skin's page, a purchase interrupted by a killed process, and the
// shipped skin content itself.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>

#include <fmt/format.h>
#include <stb/stb_image.h>

#include "ShopFixture.h"
#include "engine/anim/Animation.h"
#include "engine/core/Paths.h"
#include "engine/i18n/Localization.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModelView.h"
#include "engine/vehicle/VehicleController.h"
#include "game/core/GameConfigs.h"
#include "game/driving/Bus.h"
#include "game/driving/DrivingComponents.h"
#include "services/toast/Toast.h"

namespace screens_test {
namespace {

namespace fs = std::filesystem;
using bl::GameObject;

class ShopScreenTest : public ShopFixture {
protected:
    // Runs frames until the running roll has finished; records the highlighted slot
    // each time the highlight moves (a hop), as a slot index of `page`.
    std::vector<int> RollToEnd(ShopScreen* shop, int page) {
        std::vector<int> hops;
        // The last lit slot is kept through frames in which none is lit, so a slot that goes dark
        // and lights again counts as one hop.
        int lit = -1;
        // The limit of 1800 frames ends the loop if a roll never finishes; the check after it then
        // reports the failure.
        for (int f = 0; f < 60 * 30 && shop->IsRolling(); ++f) {
            Frame();
            int now = -1, count = 0;
            for (int i = 0; i < ShopScreen::SlotsPerPage; ++i)
                if (Slot(shop, page, i)->IsRandoming()) now = i, ++count;
            EXPECT_LE(count, 1) << "one slot is lit at a time";
            if (now >= 0 && now != lit) hops.push_back(now);
            if (now >= 0) lit = now;
        }
        EXPECT_FALSE(shop->IsRolling());
        return hops;
    }
    GameObject* Model(ShopScreen* shop) { return shop->ShowroomModel(); }
};

TEST_F(ShopScreenTest, PricesGrowWithThePagesPurchasesAndHoldAtTheNinthEntry) {
    Player().Coins.SetValue(100000);
    ShopScreen* shop = OpenShop();
    ASSERT_TRUE(shop);
    ASSERT_GE(shop->Page1Costs.size(), 9u);
    ASSERT_GE(shop->Page2Costs.size(), 9u);
    EXPECT_EQ(shop->Page1Costs[0], 100) << "the page 1 button is the 100 one";
    struct Case {
        int count;
        int index;
    };
    // The purchase count picks the table entry, held between 0 and 8: 12 reads entry 8 and -2
    // reads entry 0. Both pages get the same count, so one pass checks both tables.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{7, 7}, Case{8, 8}, Case{12, 8}, Case{-2, 0}}) {
        shop->Page1BuyCount.SetValue(c.count);
        shop->Page2BuyCount.SetValue(c.count);
        // Comes after the counts are written, so that page and button are set up with the new
        // price.
        shop->SetPage(0);
        EXPECT_EQ(shop->CurrentBuyCost(), shop->Page1Costs[c.index]) << "page 1, count " << c.count;
        // Prices are written in the language's digit grouping ("1,000" in English).
        EXPECT_EQ(TextOf(shop->gameObject(), "Safe/Body/BtnBuy1/Cost"),
                  bl::Localization::Number(shop->Page1Costs[c.index]));
        shop->OnClickNextPage();
        Frames(20);
        EXPECT_EQ(shop->CurrentPage(), 1);
        EXPECT_EQ(shop->CurrentBuyCost(), shop->Page2Costs[c.index]) << "page 2, count " << c.count;
        EXPECT_EQ(TextOf(shop->gameObject(), "Safe/Body/BtnBuy2/Cost"),
                  bl::Localization::Number(shop->Page2Costs[c.index]));
        EXPECT_FALSE(Shown(shop->gameObject(), "Safe/Body/BtnBuy1"));
        shop->OnClickLastPage();
        Frames(20);
    }
    // The index is held by the table's own length too: count 5 in a table of two reads the second
    // entry.
    EXPECT_EQ(ShopScreen::PriceFor({10, 20}, 5), 20) << "a short table holds its last entry";
}

TEST_F(ShopScreenTest, TheBalanceMustCoverThePriceAndATooShortOneOnlySaysSo) {
    ShopScreen* shop = OpenShop();
    const int price = shop->CurrentBuyCost();
    auto* buy = Child(shop->gameObject(), "Safe/Body/BtnBuy1")->GetComponent<bl::Button>();

    // The price is read from the shop, not written here, so the test keeps its meaning when the
    // cost table changes. The two balances sit on either side of the limit: price and price - 1.
    Player().Coins.SetValue(price);
    shop->RefreshBuyBtn();
    EXPECT_TRUE(buy->Interactable) << "exactly the price is enough";
    EXPECT_FALSE(Shown(shop->gameObject(), "Safe/Body/BtnBuy1Unavailable"));

    Player().Coins.SetValue(price - 1);
    shop->RefreshBuyBtn();
    EXPECT_FALSE(buy->Interactable);
    EXPECT_TRUE(Shown(shop->gameObject(), "Safe/Body/BtnBuy1Unavailable"));
    EXPECT_LT(Child(shop->gameObject(), "Safe/Body/BtnBuy1/Cost")->GetComponent<bl::Text>()->Colour.a, 0.9f)
        << "the caption shows the button as unavailable";
    // The encoded list is kept as a copy, to show at the end that the refused purchase unlocked
    // nothing.
    const std::string unlockedBefore = IntListAttrValue::Encode(Skins().UnlockedSkin.Value());
    // The button is not interactable now, yet a tap on it must still be answered with the toast.
    Tap(Child(shop->gameObject(), "Safe/Body/BtnBuy1"));
    Frames(3);
    EXPECT_EQ(bl::svc::Toast::CurrentText(), ShopScreen::NotEnoughCoinsText);
    EXPECT_FALSE(shop->IsRolling());
    shop->OnClick100Buy(); // even called directly, nothing is bought
    Frames(3);
    EXPECT_FALSE(shop->IsRolling());
    EXPECT_EQ(Player().Coins.Value(), price - 1);
    EXPECT_EQ(shop->Page1BuyCount.Value(), 0);
    EXPECT_EQ(IntListAttrValue::Encode(Skins().UnlockedSkin.Value()), unlockedBefore);
}

TEST_F(ShopScreenTest, APurchaseIsBookedAtThePressAndTheSlowingRollLandsOnTheDrawnSkin) {
    // The three rounds share one profile: each starts with one more skin owned and one more
    // purchase counted. That is why price, count and list size are read anew each time, and only
    // the coins are set back to 1000.
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        RandomTools::Reseed(seed);
        Player().Coins.SetValue(1000);
        ShopScreen* shop = OpenShop();
        const int price = shop->CurrentBuyCost();
        const int countBefore = shop->Page1BuyCount.Value();
        const size_t ownedBefore = Skins().UnlockedSkin.Value().size();
        Tap(Child(shop->gameObject(), "Safe/Body/BtnBuy1"));
        ASSERT_TRUE(shop->IsRolling());
        // Taken while the roll runs. The winner is known from the press on, and the checks that
        // follow compare the profile with it before the highlight has reached its slot.
        CarSkinItemUI* winner = shop->RollWinner();
        ASSERT_TRUE(winner);
        EXPECT_EQ(Skins().UnlockedSkin.Value().size(), ownedBefore + 1);
        EXPECT_EQ(Skins().UnlockedSkin.Value().back(), winner->Data.SkinId)
            << "the win is stored before the roll";
        EXPECT_EQ(Player().Coins.Value(), 1000 - price);
        EXPECT_EQ(shop->Page1BuyCount.Value(), countBefore + 1);
        EXPECT_TRUE(Shown(shop->gameObject(), "TouchMask"));

        const double start = Now();
        std::vector<int> hops = RollToEnd(shop, 0);
        // One hop more than the turn count, because the stop on the winner comes on top of the
        // turns: 12 turns make 13 hops.
        ASSERT_EQ(hops.size(), size_t(shop->RandomTurnCount + 1)) << "seed " << seed;
        for (size_t i = 1; i < hops.size(); ++i)
            EXPECT_NE(hops[i], hops[i - 1]) << "hop " << i;
        EXPECT_EQ(Slot(shop, 0, hops.back()), winner) << "the roll stops on the drawn skin";
        // Sums the waits of the whole roll: one interval for each hop, turn count + 1 of them, and
        // the closing RandomIntervalEnd.
        double expected = shop->RandomIntervalEnd;
        for (int k = 1; k <= shop->RandomTurnCount + 1; ++k)
            expected += shop->HopInterval(k);
        // Each wait ends on a frame boundary, so each may run up to a frame long.
        EXPECT_GE(Now() - start, expected - Dt);
        // There are turn count + 2 waits, each up to a frame late, and one frame is spare. With 12
        // turns that is 14 waits and 15 frames of slack.
        EXPECT_LE(Now() - start, expected + (shop->RandomTurnCount + 3) * Dt)
            << "hop intervals follow the curve";
        EXPECT_LT(shop->HopInterval(1), shop->HopInterval(shop->RandomTurnCount)) << "the roll slows down";

        EXPECT_FALSE(Shown(shop->gameObject(), "TouchMask"));
        EXPECT_EQ(Skins().CurrentSkinId.Value(), winner->Data.SkinId);
        // CurrentSkinId holds the skin's id while CarSkin holds its place in the table, so the two
        // need not be the same number.
        EXPECT_EQ(Player().CarSkin.Value(), Skins().IndexOf(winner->Data.SkinId))
            << "the won skin is driven next";
        EXPECT_EQ(bl::svc::Toast::CurrentText(), shop->TakesEffectText) << "and the shop says from when";
        EXPECT_TRUE(winner->IsSelected());
        EXPECT_EQ(winner->Icon->Sprite, winner->Data.GetIconprite());
        // The showroom changes its bus after the roll; these frames let that finish before the
        // model is compared.
        Frames(30);
        ASSERT_TRUE(Model(shop));
        EXPECT_EQ(Model(shop)->name, winner->Data.Prefab);
        // The shop is closed and given two frames to go, so the next round opens a new one.
        shop->Close();
        Frames(2);
    }
}

TEST_F(ShopScreenTest, OneLockedSkinIsRevealedWithoutHopsAndTwoAlternate) {
    Player().Coins.SetValue(5000);
    // Leaves slot 4 as the only one that can be drawn, which settles the result whatever the seed.
    UnlockPageExcept(0, {4});
    ShopScreen* shop = OpenShop();
    shop->OnClick100Buy();
    const double start = Now();
    // No frame has run since the press, so the highlight has to be set by the purchase itself.
    EXPECT_TRUE(Slot(shop, 0, 4)->IsRandoming());
    std::vector<int> hops = RollToEnd(shop, 0);
    EXPECT_EQ(hops, std::vector<int>{4});
    // A single candidate skips the slowing hops and takes about 0.2 seconds, far less than a full
    // roll.
    EXPECT_NEAR(Now() - start, 0.2, 0.05);
    EXPECT_TRUE(Slot(shop, 0, 4)->IsUnlocked());
    EXPECT_FALSE(Shown(shop->gameObject(), "Safe/Body/BtnBuy1")) << "a complete page hides its buy button";
    shop->Close();
    Frames(2);

    UnlockPageExcept(1, {2, 6});
    // A page has nine slots, so table entry 9 is the first slot of page 2. It has just been
    // unlocked, and as the current skin it makes the shop open on that page without a page turn.
    Skins().CurrentSkinId.SetValue(Skins().SkinList[9].SkinId);
    shop = OpenShop();
    ASSERT_EQ(shop->CurrentPage(), 1);
    shop->OnClick1000Buy();
    hops = RollToEnd(shop, 1);
    ASSERT_EQ(hops.size(), 13u);
    // With two candidates and no slot twice in a row, even hops match hop 0 and odd hops match hop
    // 1. The last hop is number 12, an even one, so such a roll also starts on its winner.
    for (size_t i = 0; i < hops.size(); ++i)
        EXPECT_EQ(hops[i], hops[(i % 2)]) << "two slots alternate";
    EXPECT_NE(hops[0], hops[1]);
}

TEST_F(ShopScreenTest, ARollPlanEndsOnTheWinnerAndNeverRepeatsASlot) {
    for (int candidates = 1; candidates <= 5; ++candidates)
        for (int winner = 0; winner < candidates; ++winner) {
            // The plan holds positions among the candidates, not slot numbers, and has one entry
            // more than its turns: 12 turns give 13 entries, the last being the winner.
            const std::vector<int> plan = ShopScreen::PlanRoll(candidates, winner, 12);
            ASSERT_EQ(plan.size(), 13u);
            EXPECT_EQ(plan.back(), winner);
            std::set<int> seen(plan.begin(), plan.end());
            if (candidates == 1) {
                EXPECT_EQ(seen.size(), 1u);
            }
            // A single candidate is left out here, since its plan can only repeat position 0.
            for (size_t i = 1; i < plan.size() && candidates > 1; ++i) {
                EXPECT_NE(plan[i], plan[i - 1]);
            }
            for (int s : plan) {
                EXPECT_TRUE(s >= 0 && s < candidates);
            }
        }
    // Without turns the plan still has one entry, so a roll has a slot to end on.
    EXPECT_EQ(ShopScreen::PlanRoll(3, 1, 0).size(), 1u);
}

TEST_F(ShopScreenTest, TheShopOpensOnTheCurrentSkinsPageAlreadyShifted) {
    // With nine slots to a page, entry 12 is slot 3 of page 2, the slot expected to be selected
    // below.
    const CarSkinInfo& onPage2 = Skins().SkinList[12];
    Skins().UnlockSkin(onPage2.SkinId);
    Skins().CurrentSkinId.SetValue(onPage2.SkinId);
    ShopScreen* shop = OpenShop();
    EXPECT_EQ(shop->CurrentPage(), 1);
    auto* pages =
        dynamic_cast<bl::RectTransform*>(Child(shop->gameObject(), "Safe/Body/Pages/PageRoot")->transform());
    // Only the two frames of OpenShop have run, so the pages must be placed at their shifted
    // position from the start and not slide there.
    EXPECT_FLOAT_EQ(pages->AnchoredPosition().x, -shop->PageMargin);
    EXPECT_TRUE(Shown(shop->gameObject(), "Safe/Body/BtnLastPage"));
    EXPECT_FALSE(Shown(shop->gameObject(), "Safe/Body/BtnNextPage"));
    EXPECT_TRUE(Shown(shop->gameObject(), "Safe/Body/BtnBuy2"));
    EXPECT_TRUE(Slot(shop, 1, 3)->IsSelected());
    ASSERT_TRUE(Model(shop));
    EXPECT_EQ(Model(shop)->name, onPage2.Prefab);
}

TEST_F(ShopScreenTest, TappingAnotherOwnedSkinSwapsTheModelAtTheEndOfTheSlideOut) {
    Skins().UnlockSkin(Skins().SkinList[2].SkinId);
    ShopScreen* shop = OpenShop();
    GameObject* before = Model(shop);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->name, "Bus_01");
    // The showroom uses the same prefab as the road, so the driving parts, the rigid body and the
    // Bus component must be gone from its copy while the meshes stay. The layer is checked as
    // well, since the model has to be on the UI's one.
    EXPECT_EQ(before->GetComponent<bl::VehicleController>(), nullptr) << "the showroom bus does not drive";
    EXPECT_EQ(before->GetComponent<bl::Rigidbody>(), nullptr);
    EXPECT_EQ(before->GetComponent<Bus>(), nullptr);
    EXPECT_FALSE(before->GetComponentsInChildren<bl::MeshRenderer>().empty());
    EXPECT_EQ(before->layer, ShopScreen::UiLayer);

    const int currentBefore = Skins().CurrentSkinId.Value();
    Tap(Child(shop->gameObject(), "Safe/Body/Pages/PageRoot/Page/Item1")); // the current skin
    EXPECT_NE(bl::svc::Toast::CurrentText(), shop->TakesEffectText) << "nothing changes, nothing said";
    Tap(Child(shop->gameObject(), "Safe/Body/Pages/PageRoot/Page/Item2")); // locked
    EXPECT_EQ(Skins().CurrentSkinId.Value(), currentBefore);
    EXPECT_FALSE(shop->IsChangingCar());

    // Items are named from 1 and the table counts from 0, so Item3 is entry 2, the skin unlocked
    // at the top of the test.
    Tap(Child(shop->gameObject(), "Safe/Body/Pages/PageRoot/Page/Item3"));
    EXPECT_EQ(bl::svc::Toast::CurrentText(), "You drive this bus from the next level.")
        << "the shop says when the choice takes effect";
    EXPECT_EQ(Skins().CurrentSkinId.Value(), Skins().SkinList[2].SkinId);
    // Reads the store itself, because the value in memory alone would not show that the choice is
    // kept.
    EXPECT_EQ(bl::PersistentStore::Current().GetInt("CurrentSkinId"), Skins().SkinList[2].SkinId);
    EXPECT_EQ(Player().CarSkin.Value(), 2);
    EXPECT_TRUE(Slot(shop, 0, 2)->IsSelected());
    EXPECT_FALSE(Slot(shop, 0, 0)->IsSelected());
    EXPECT_TRUE(shop->IsChangingCar());
    EXPECT_EQ(Model(shop), before) << "the old model stays while the camera slides out";
    // The change has two halves of CamTime each: the camera slides out, the model is swapped, the
    // camera slides back. This runs just past the first half, where the new bus must be in place;
    // the second run ends at the resting position CamX2.
    RunUntil(Now() + shop->CamTime + 0.05);
    ASSERT_TRUE(Model(shop));
    EXPECT_EQ(Model(shop)->name, "Bus_03");
    RunUntil(Now() + shop->CamTime + 0.05);
    EXPECT_FALSE(shop->IsChangingCar());
    EXPECT_NEAR(shop->Camera->LocalPosition().x, shop->CamX2, 1e-3f);
}

TEST_F(ShopScreenTest, LockedSlotsShowTheirPagesPriceAndATapOnOneSaysHowItIsWon) {
    Player().Coins.SetValue(1000);
    ShopScreen* shop = OpenShop();
    Frames(3);
    // Looks the slot up on each call, so one helper serves both pages and reads the tag's present
    // state.
    auto tagOf = [&](int page, int slot) { return Slot(shop, page, slot)->PriceTag.Get(); };
    ASSERT_TRUE(tagOf(0, 1));
    EXPECT_FALSE(tagOf(0, 0)->ActiveSelf()) << "an owned bus shows no price";
    // Page 1 starts at slot 1 because its first bus is owned from the beginning. Nothing has been
    // bought yet, so every locked slot shows the first entry of its page's table.
    for (int page = 0; page < ShopScreen::PageCount; ++page)
        for (int slot = page == 0 ? 1 : 0; slot < ShopScreen::SlotsPerPage; ++slot) {
            SCOPED_TRACE(::testing::Message() << "page " << page << " slot " << slot);
            ASSERT_TRUE(tagOf(page, slot)->ActiveSelf());
            EXPECT_EQ(Slot(shop, page, slot)->PriceText->Content,
                      bl::Localization::Number(page == 0 ? shop->Page1Costs[0] : shop->Page2Costs[0]));
        }

    GameObject* buy = Child(shop->gameObject(), "Safe/Body/BtnBuy1");
    auto* nudge = buy->GetComponent<bl::Animation>();
    ASSERT_NE(nudge, nullptr);
    // Checked before the tap, so that the animation found playing afterwards must have been
    // started by it.
    EXPECT_FALSE(nudge->IsPlaying());
    Tap(Child(shop->gameObject(), "Safe/Body/Pages/PageRoot/Page/Item2")); // locked
    Frames(2);
    EXPECT_EQ(bl::svc::Toast::CurrentText(), fmt::format(ShopScreen::HowToUnlockText, shop->Page1Costs[0]));
    EXPECT_TRUE(nudge->IsPlaying()) << "the buy button is pointed at";
    EXPECT_FALSE(shop->IsRolling()) << "nothing is bought by the tap";
    EXPECT_EQ(Player().Coins.Value(), 1000);

    // A purchase: the won slot drops its price, the others show the next one.
    Tap(buy);
    // The winner is fetched while the roll is on and used after it, to tell the won slot from
    // those still locked.
    CarSkinItemUI* winner = shop->RollWinner();
    ASSERT_TRUE(winner);
    RollToEnd(shop, 0);
    EXPECT_FALSE(winner->PriceTag->ActiveSelf());
    // Slot 0 is skipped as it was owned all along. One purchase is counted now, so the slots still
    // locked have moved from entry 0 to entry 1 of the price table.
    for (int slot = 1; slot < ShopScreen::SlotsPerPage; ++slot)
        if (Slot(shop, 0, slot) != winner) {
            EXPECT_EQ(Slot(shop, 0, slot)->PriceText->Content, std::to_string(shop->Page1Costs[1])) << slot;
        }
}

// A purchase whose process is killed after each of its writes: until its commit
// the profile holds none of it (the coins, no skin, no count), after it all of it.
TEST_F(ShopScreenTest, APurchaseKilledBetweenItsWritesLeavesNoneOrAllOfIt) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's profile.
    const fs::path dir = fs::temp_directory_path() / ("busline_shop_kill_" + std::to_string(::getpid()));
    for (int step = 1; step <= 4; ++step) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path db = dir / "profile.db";
        const int skinId = Skins().SkinList[5].SkinId;
        // The block runs in a child process, so the store it makes current and the hook it sets
        // never reach this one. If the hook is not called with the wanted step, the child gets to
        // exit(0), which is not the expected signal, and the test fails.
        EXPECT_EXIT(
            {
                bl::PersistentStore::SetCurrent(bl::PersistentStore::Open(db));
                GGame::Game::Reset();
                GGame::Game::User().Init();
                GGame::Game::SkinManager().Init();
                GGame::Game::User().Coins.SetValue(250);
                static int killAt = 0;
                killAt = step;
                ShopScreen::PurchaseStepHook = [](int s) {
                    // SIGKILL cannot be caught, so no destructor or exit handler gets to finish a
                    // write. killAt is static so that the lambda can read it without a capture.
                    if (s == killAt) std::raise(SIGKILL);
                };
                IntAttrValue count(ProfileKeys::Page1BuyCount);
                count.Init();
                ShopScreen::CommitPurchase(0, skinId, 100, count);
                std::exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        // The parent opens the file afresh and so sees only what the killed process had made
        // permanent.
        auto store = bl::PersistentStore::Open(db);
        // Steps 1 to 3 come before the commit and step 4 after it. Up to step 3 the 250 coins, the
        // empty list and the count 0 must stand; at step 4 there are 150 coins, one skin and a
        // count of 1.
        const bool committed = step == 4;
        const std::vector<int> owned = IntListAttrValue::Decode(store->GetString("UnlockedSkin"));
        EXPECT_EQ(owned, committed ? std::vector<int>{skinId} : std::vector<int>{})
            << "killed after step " << step;
        EXPECT_EQ(store->GetInt("Coins"), committed ? 150 : 250) << "killed after step " << step;
        EXPECT_EQ(store->GetInt("Page1BuyCount"), committed ? 1 : 0) << "killed after step " << step;
    }
    fs::remove_all(dir);
}

// The shipped content the shop stands on: the table reads without a fault, holds 18
// skins or more with id 1 first, every model and icon exists, and the player-bus
// list names the table's templates in table order.
// Every shop icon shows its whole bus: a band along the picture's edges (a twentieth
// of its side, more than the slot's rounded corners and frame take) is the studio's
// backdrop, so no bus is cut at its nose or tail in the slot.
TEST_F(ShopScreenTest, EveryIconShowsItsWholeBusInsideThePicture) {
    std::string text;
    ASSERT_TRUE(bl::Resources::ReadFile(bl::Resources::Resolve(SkinManager::TablePath, {""}), text));
    std::vector<std::string> errors;
    const auto rows = SkinManager::ParseTable(text, SkinManager::TablePath, errors, true);
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Icon);
        const fs::path file = fs::path(BUSLINE_BUILD_ASSETS) / (row.IconPath() + ".png");
        int w = 0, h = 0, n = 0;
        // The last argument asks for four channels whatever the file holds, so the offsets below
        // can count four bytes to a pixel. n only receives the file's own channel count.
        unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr) << file;
        const unsigned char* backdrop = px; // the corner, whatever its exact shade
        // For a picture 256 pixels wide and high the band is 12 pixels; a tiny picture still gets
        // a band of 1.
        const int band = std::max(1, std::min(w, h) / 20);
        int off = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Skips the inside of the picture, so a pixel counts if it lies in the band on at
                // least one side.
                if (x >= band && x < w - band && y >= band && y < h - band) continue;
                const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 4;
                // Adds up the differences of red, green and blue and allows 24 in all for shading:
                // 8 in each channel still passes as backdrop, 9 in each makes 27 and counts as
                // bus.
                if (std::abs(p[0] - backdrop[0]) + std::abs(p[1] - backdrop[1]) +
                        std::abs(p[2] - backdrop[2]) >
                    24)
                    ++off;
            }
        // backdrop points into this buffer too, so it is freed only after the last comparison.
        stbi_image_free(px);
        EXPECT_EQ(off, 0) << "the bus reaches into the picture's edge band";
    }
}

TEST_F(ShopScreenTest, TheShippedSkinTableModelsIconsAndPlayerBusesAgree) {
    std::string text;
    ASSERT_TRUE(bl::Resources::ReadFile(bl::Resources::Resolve(SkinManager::TablePath, {""}), text));
    std::vector<std::string> errors;
    const auto rows = SkinManager::ParseTable(text, SkinManager::TablePath, errors, true);
    // Each fault in the table becomes a failure with its own text, so one run lists them all.
    for (const auto& e : errors)
        ADD_FAILURE() << e;
    ASSERT_GE(rows.size(), 18u);
    EXPECT_EQ(rows.front().SkinId, 1);
    auto config = bl::Resources::Load<VehicleConfig>("Config/VehicleConfig");
    ASSERT_TRUE(config);
    // An assertion, because the loop below uses one index for both lists.
    ASSERT_EQ(config->PlayerBuses.size(), rows.size());
    // The bus prefabs need the driving components to be registered before they are instantiated.
    // The static makes that happen once in a process, as the registry is shared.
    static const bool driving = [] {
        RegisterDrivingComponents(bl::ComponentRegistry::Get());
        return true;
    }();
    (void)driving;
    std::set<int> ids;
    for (size_t i = 0; i < rows.size(); ++i) {
        ids.insert(rows[i].SkinId);
        const auto busTemplate = config->Bus(int(i));
        ASSERT_TRUE(busTemplate) << i;
        // The profile's CarSkin is a place in the table, so the order has to match as well as the
        // set: two swapped entries would pair a skin with another skin's bus.
        EXPECT_EQ(busTemplate->path, rows[i].PrefabPath()) << "player bus " << i;
        EXPECT_TRUE(rows[i].GetIconprite()) << rows[i].Icon;
        bl::LoadResult result;
        GameObject* bus = bl::SceneFormat::Instantiate(*rows[i].GetPrefab(), nullptr, &result);
        // Instantiating can return an object and still have met faults, so the result is checked
        // apart from the pointer.
        EXPECT_TRUE(result.Ok()) << rows[i].Prefab << ": " << result.ToString();
        ASSERT_TRUE(bus);
        EXPECT_NE(bus->GetComponent<Bus>(), nullptr) << rows[i].Prefab << " is drivable";
        GameObject::Destroy(bus);
    }
    // A set keeps one copy of each id, so equal sizes mean that no two skins share one.
    EXPECT_EQ(ids.size(), rows.size());
}

} // namespace
} // namespace screens_test
