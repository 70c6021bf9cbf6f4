#pragma once
// The skin shop: the first 18 skins of the catalogue on two pages of nine slots,
// a buy button per page whose price grows with the purchases made on that page, a
// roll that hops over the page's locked skins, slowing down, until it stops on the
// won skin, and a showroom of the selected skin whose camera slides out and back in
// when the selection changes.
//
// A purchase is booked in the profile when the buy button is pressed, before the
// roll: the won skin is drawn then, and its unlock, the debit of the price and the
// page's purchase count are committed as one store transaction. The roll only
// shows the draw. So a game stopped at any moment of a purchase leaves the player
// with the coins or with the skin (and the count), never with both or neither.
//
// The selection also picks the driven bus: VehicleConfig.PlayerBuses lists the skin
// table's templates in table order, so selecting the skin at table position i sets
// User.CarSkin to i as well as CurrentSkinId.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/tween/Tween.h"
#include "game/core/IntAttrValue.h"
#include "game/core/UISingletonScreen.h"

namespace bl {
class Button;
class Image;
class ModelView;
class RectTransform;
class Text;
class Transform;
} // namespace bl
class CarSkinItemUI;

class ShopScreen : public UISingletonScreen<ShopScreen> {
public:
    std::string_view TypeName() const override { return "ShopScreen"; }

    static constexpr int SlotsPerPage = 9;
    static constexpr int PageCount = 2;
    static constexpr int UiLayer = 5;
    static constexpr const char* PrefabPath = "UI/ShopScreen";
    static constexpr const char* NotEnoughCoinsText = "Not enough coins";
    // Said when the player picks (or wins) a bus other than the one on the road: the
    // bus of a level is made when the level loads.
    std::string TakesEffectText = "You drive this bus from the next level.";
    // Said when a locked slot is tapped; {} is the page's price.
    static constexpr const char* HowToUnlockText = "RANDOM unlocks one of the locked buses for {0} coins";

    bl::Ref<bl::Transform> Camera;  // showroom camera; only its local x is animated
    bl::Ref<bl::Transform> CarRoot; // parent of the showroom model
    float CamX1 = -14;              // where the slide-out goes
    float CamX2 = 0;                // where the slide-in ends
    float CamX3 = 14;               // where the camera jumps before sliding in
    float CamTime = 0.2f;           // seconds per slide
    bl::Ref<bl::GameObject> TouchMask;
    bl::Ref<bl::Transform> PagePrefab;
    bl::Ref<bl::RectTransform> PageRoot;
    std::vector<bl::Ref<bl::Transform>> Pages;
    bl::Ref<bl::Button> BtnLastPage;
    bl::Ref<bl::Button> BtnNextPage;
    bl::Color PointOnColor{1, 1, 1, 1};
    bl::Color PointOffColor{1, 1, 1, 0.35f};
    std::vector<bl::Ref<bl::Image>> PagePoints;
    std::vector<bl::Ref<bl::Button>> BtnBuys;
    std::vector<bl::Ref<bl::Text>> BtnBuyCostTexts;
    // Cover over each buy button, shown while the balance is below its price: a tap
    // on an unavailable button says why instead of doing nothing.
    std::vector<bl::Ref<bl::GameObject>> BtnBuyUnavailable;
    float PageMargin = 700;
    std::vector<int> Page1Costs;
    std::vector<int> Page2Costs;
    IntAttrValue Page1BuyCount;
    IntAttrValue Page2BuyCount;
    int RandomTurnCount = 12;
    float RandomIntervalStart = 0.1f;
    float RandomIntervalEnd = 0.5f;
    bl::AnimationCurve RandomIntervalCurve;
    // The showroom inside the UI; Camera and CarRoot default to its camera and model root.
    bl::Ref<bl::ModelView> Showroom;

    ShopScreen();

    // Opens the shop on the screen manager's Top layer (once; a second call returns
    // the open one).
    static ShopScreen* Open();
    // Closes the open shop.
    void Close();

    void SetPage(int page);
    void RefreshBuyBtn();
    void OnClickLastPage();
    void OnClickNextPage();
    void OnPageMoveEnd();
    void OnClick100Buy();
    void OnClick1000Buy();
    void OnClickBuyUnavailable();
    void OnClickItem(CarSkinItemUI* item);
    void SetSelect(CarSkinItemUI* item);
    void SetCurrent(CarSkinItemUI* item);
    void OnClickClose() {}

    int CurrentPage() const { return m_currPage; }
    int CurrentBuyCost() const { return m_currBuyCost; }
    const std::vector<bl::Ref<CarSkinItemUI>>& PageItems(int page) const {
        return page == 0 ? m_list1 : m_list2;
    }
    bool IsRolling() const { return m_rolling; }
    bool IsChangingCar() const { return m_changeCarSeq.IsActive(); }
    // The slot the running or last roll lands on.
    CarSkinItemUI* RollWinner() const { return m_rollWinner.Get(); }
    bl::GameObject* ShowroomModel() const;

    // The price of page p's next purchase: its table at min(max(count, 0), 8).
    static int PriceFor(const std::vector<int>& costs, int buyCount);
    // Seconds before hop k of a roll (k from 1).
    float HopInterval(int k) const;
    // Candidate indices of a roll's hops: `turnCount` + 1 hops (at least one) that
    // end on `winner`, no two consecutive hops on the same candidate.
    static std::vector<int> PlanRoll(int candidateCount, int winner, int turnCount);
    // Books a purchase in the profile: unlock, debit, count, in one transaction.
    static void CommitPurchase(int page, int skinId, int cost, IntAttrValue& buyCount);
    // Called after each write of CommitPurchase with its step (1 unlock, 2 debit,
    // 3 count; 4 once committed); lets a test stop the process between them.
    static inline void (*PurchaseStepHook)(int step) = nullptr;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void InitPage(int pageNum, bl::Transform* page, std::vector<bl::Ref<CarSkinItemUI>>& list, int startIdx);
    void Buy(int page);
    bl::Task RandomSkinCo(int page, std::vector<bl::Ref<CarSkinItemUI>> candidates, int winner);
    void Highlight(int page, CarSkinItemUI* on);
    void Reveal(CarSkinItemUI* item);
    void FinishRoll();
    void ShowCurrentModel();
    void PlaySound(const char* clip);
    void SayWhenItDrives();
    // Every slot of both pages shows its page's price while locked.
    void RefreshSlotPrices();
    // A locked slot tapped: say how it is won and point at the buy button.
    void ExplainLocked();

    std::vector<bl::Ref<CarSkinItemUI>> m_list1;
    std::vector<bl::Ref<CarSkinItemUI>> m_list2;
    std::vector<bl::Ref<CarSkinItemUI>> m_listRandom;
    int m_currPage = 0;
    int m_currBuyCost = 100;
    bl::Sequence m_changeCarSeq;
    bl::Ref<CarSkinItemUI> m_rollWinner;
    bool m_rolling = false;
};
