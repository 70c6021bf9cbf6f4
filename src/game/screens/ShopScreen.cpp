/*
 * Builds the skin shop's two pages, sells random unlocks and swaps the showroom model. Start
 * clones the second page from the first, fills both from the skin table and opens on the page
 * holding the current skin. A buy press settles everything in Buy and CommitPurchase. RandomSkinCo
 * then plays the hops and hands over to Reveal and FinishRoll. Page changes and finished rolls
 * both end in RefreshBuyBtn, which sets m_currBuyCost, the amount the next Buy charges. TouchMask
 * covers the screen during page slides and rolls, so each path that raises it has to reach
 * OnPageMoveEnd or FinishRoll.
 */
#include "game/screens/ShopScreen.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/i18n/Localization.h"
#include "engine/scene/SceneFormat.h"
#include "engine/store/PersistentStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModelView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/SkinManager.h"
#include "game/core/User.h"
#include "game/driving/AudioManager.h"
#include "game/framework/PylonEngineExtension.h"
#include "game/framework/RandomTools.h"
#include "game/screens/CarSkinItemUI.h"
#include "game/screens/ToastMessage.h"
#include "game/screens/UIManager.h"

namespace {

constexpr float kPageSlideSeconds = 0.2f;
constexpr float kSingleCandidateSeconds = 0.2f;

} // namespace

ShopScreen::ShopScreen()
    : Page1BuyCount(ProfileKeys::Page1BuyCount), Page2BuyCount(ProfileKeys::Page2BuyCount) {
    // A straight ramp from the first to the last interval; layouts author their own.
    RandomIntervalCurve.keys = {{0, 0}, {1, 1}};
}

ShopScreen* ShopScreen::Open() {
    // An instance already being destroyed is not handed back, so a shop closed a moment ago can be
    // opened again as a fresh one.
    if (ShopScreen* open = Instance(); open && !open->gameObject()->IsDestroying()) return open;
    UIManager* ui = UIManager::Instance();
    bl::RectTransform* layer = ui ? ui->Top.Get() : nullptr;
    if (!layer) {
        bl::Log::Warn("ShopScreen: no screen manager with a Top layer to open the shop on");
        return nullptr;
    }
    auto prefab = bl::Resources::Load<bl::Template>(PrefabPath);
    if (!prefab) return nullptr;
    bl::GameObject* go = bl::SceneFormat::Instantiate(*prefab, layer);
    return go ? go->GetComponent<ShopScreen>() : nullptr;
}

void ShopScreen::Close() {
    bl::GameObject::Destroy(gameObject());
}

// Takes the last child because ShowCurrentModel adds the new model after asking for the old ones
// to be destroyed. Returns null without a root or while the root is empty.
bl::GameObject* ShopScreen::ShowroomModel() const {
    bl::Transform* root = CarRoot.Get();
    if (!root || root->Children().empty()) return nullptr;
    return root->Children().back()->gameObject();
}

void ShopScreen::Start() {
    // The purchase counts must be ready before SetPage below, which turns them into prices.
    Page1BuyCount.Init();
    Page2BuyCount.Init();
    if (TouchMask) TouchMask->SetActive(false);
    // The view only fills references the layout left unset; a camera or root assigned there wins.
    if (bl::ModelView* view = Showroom.Get()) {
        if (!Camera) Camera = view->CameraTransform();
        if (!CarRoot) CarRoot = view->ModelRoot();
    }

    Pages.clear();
    // PagePrefab is itself the first page, not a hidden template. It is cloned before InitPage
    // runs, so the copy starts without the first page's skins and click handlers.
    if (PagePrefab) {
        bl::Transform* first = PagePrefab.Get();
        bl::GameObject* clone = bl::GameObject::Instantiate(first->gameObject(), first->Parent());
        clone->name = first->gameObject()->name + "2";
        auto* a = dynamic_cast<bl::RectTransform*>(first);
        auto* b = dynamic_cast<bl::RectTransform*>(clone->transform());
        // The copy sits one PageMargin to the right, the same distance the page arrows move
        // PageRoot.
        if (a && b) b->SetAnchoredPosition(a->AnchoredPosition() + bl::Vec2(PageMargin, 0));
        Pages = {first, clone->transform()};
    }

    // Has to come before InitPage, which overwrites it with the page where it finds the current
    // skin.
    m_currPage = 0;
    if (Pages.size() == 2) {
        InitPage(0, Pages[0].Get(), m_list1, 0);
        InitPage(1, Pages[1].Get(), m_list2, SlotsPerPage);
    }
    SetPage(m_currPage);
    // Opening on the second page places the root there without a slide. With the default margin of
    // 700 the copy stands 700 to the right, so the root moves 700 to the left.
    if (m_currPage == 1 && PageRoot)
        PageRoot->SetAnchoredPosition(PageRoot->AnchoredPosition() - bl::Vec2(PageMargin, 0));
    ShowCurrentModel();
}

void ShopScreen::OnDestroy() {
    // The sequence's callbacks capture this screen, so it must not outlive it.
    if (m_changeCarSeq.IsActive()) m_changeCarSeq.Kill();
    UISingletonScreen<ShopScreen>::OnDestroy();
}

// Binds the children Item1 to Item9 of a page to consecutive rows of the skin table, beginning at
// startIdx: Item3 on the second page shows row 9 + 2 = 11. A slot without a child, component or
// row is logged and left out, so a position in the list need not match the slot's number.
void ShopScreen::InitPage(int pageNum, bl::Transform* page, std::vector<bl::Ref<CarSkinItemUI>>& list,
                          int startIdx) {
    list.clear();
    SkinManager& skins = GGame::Game::SkinManager();
    for (int i = 0; i < SlotsPerPage; ++i) {
        const std::string name = "Item" + std::to_string(i + 1);
        bl::Transform* slot = page ? page->Find(name) : nullptr;
        CarSkinItemUI* item = slot ? slot->gameObject()->GetComponent<CarSkinItemUI>() : nullptr;
        const int index = startIdx + i;
        if (!item || index >= int(skins.SkinList.size())) {
            bl::Log::Warnf("ShopScreen: page {} has no {} or the skin table no row {}", pageNum + 1, name,
                           index);
            continue;
        }
        item->Setup(skins.SkinList[index]);
        item->onClick = [this](CarSkinItemUI* clicked) { OnClickItem(clicked); };
        list.emplace_back(item);
        // Compares skin ids, not rows, and so tells Start which page to open on.
        if (skins.SkinList[index].SkinId == skins.CurrentSkinId.Value()) m_currPage = pageNum;
    }
}

void ShopScreen::SetPage(int page) {
    if (BtnLastPage) BtnLastPage->gameObject()->SetActive(page > 0);
    if (BtnNextPage) BtnNextPage->gameObject()->SetActive(page <= 0);
    for (size_t i = 0; i < BtnBuys.size(); ++i)
        if (BtnBuys[i]) BtnBuys[i]->gameObject()->SetActive(int(i) == page);
    // Covers on both pages go down first; RefreshBuyBtn below raises the current page's cover
    // again if the balance is too low.
    for (size_t i = 0; i < BtnBuyUnavailable.size(); ++i)
        if (BtnBuyUnavailable[i]) BtnBuyUnavailable[i]->SetActive(false);
    for (size_t i = 0; i < PagePoints.size(); ++i)
        if (PagePoints[i]) PagePoints[i]->Colour = int(i) == page ? PointOnColor : PointOffColor;
    const int current = GGame::Game::SkinManager().CurrentSkinId.Value();
    for (auto& item : PageItems(page))
        if (item) item->SetSelect(item->Data.SkinId == current);
    // Works from m_currPage rather than the argument, so a caller must set m_currPage to the same
    // page before calling SetPage.
    RefreshBuyBtn();
}

// The price stays at the last entry once the table or the nine slots run out. With costs {100,
// 200, 300} and five purchases the index is min(5, 8, 2) = 2, giving 300. A negative count reads
// the first entry, and an empty table gives 0.
int ShopScreen::PriceFor(const std::vector<int>& costs, int buyCount) {
    if (costs.empty()) return 0;
    const int index = std::min({std::max(buyCount, 0), SlotsPerPage - 1, int(costs.size()) - 1});
    return costs[index];
}

void ShopScreen::RefreshBuyBtn() {
    const int p = m_currPage;
    if (p != 0 && p != 1) return;
    bl::Button* button = p < int(BtnBuys.size()) ? BtnBuys[p].Get() : nullptr;
    bl::GameObject* unavailable = p < int(BtnBuyUnavailable.size()) ? BtnBuyUnavailable[p].Get() : nullptr;
    const auto& list = PageItems(p);
    // Empty references count as unlocked, and a page without items counts as complete, so neither
    // keeps a buy button on screen.
    const bool complete = std::all_of(list.begin(), list.end(),
                                      [](const bl::Ref<CarSkinItemUI>& i) { return !i || i->IsUnlocked(); });
    if (complete) {
        if (button) button->gameObject()->SetActive(false);
        if (unavailable) unavailable->SetActive(false);
        return;
    }
    const int price =
        p == 0 ? PriceFor(Page1Costs, Page1BuyCount.Value()) : PriceFor(Page2Costs, Page2BuyCount.Value());
    const bool affordable = GGame::Game::User().Coins.Value() >= price;
    if (button) {
        button->gameObject()->SetActive(true);
        button->Interactable = affordable;
        // The button image's opacity shows availability; its caption and coin follow it.
        if (auto* image = button->gameObject()->GetComponent<bl::Image>())
            image->Colour.a = affordable ? 1.f : button->Colors.DisabledColor.a;
        PylonEngineExtension::SetInteractableColor(button);
    }
    if (unavailable) unavailable->SetActive(!affordable);
    if (p < int(BtnBuyCostTexts.size()) && BtnBuyCostTexts[p])
        BtnBuyCostTexts[p]->SetText(bl::Localization::Number(price));
    // Buy charges this stored amount without computing it again, so it has to be refreshed
    // whenever the page or its purchase count changes.
    m_currBuyCost = price;
    RefreshSlotPrices();
}

void ShopScreen::RefreshSlotPrices() {
    for (int page = 0; page < PageCount; ++page) {
        const int price = page == 0 ? PriceFor(Page1Costs, Page1BuyCount.Value())
                                    : PriceFor(Page2Costs, Page2BuyCount.Value());
        for (auto& item : PageItems(page))
            if (item) item->ShowPrice(price);
    }
}

// Looks the price up afresh from the page's table and count. The button's nudge is optional: a
// button without an Animation component just leaves the toast.
void ShopScreen::ExplainLocked() {
    PlaySound("Button_01");
    const int price = m_currPage == 0 ? PriceFor(Page1Costs, Page1BuyCount.Value())
                                      : PriceFor(Page2Costs, Page2BuyCount.Value());
    ToastMessage::Instance().showToastOnUiThread(bl::Localization::Format(HowToUnlockText, price));
    if (m_currPage < int(BtnBuys.size()) && BtnBuys[m_currPage])
        if (auto* nudge = BtnBuys[m_currPage]->gameObject()->GetComponent<bl::Animation>()) nudge->Play();
}

// The target is worked out from the root's present position, so a second tap in mid-slide would
// leave the pages off their grid; the mask is raised first to prevent that. The clamp limits only
// the page index, not the slide, which relies on SetPage hiding the arrow that leads past the end.
void ShopScreen::OnClickLastPage() {
    if (TouchMask) TouchMask->SetActive(true);
    if (PageRoot)
        bl::UiTweens::AnchorPosX(PageRoot.Get(), PageRoot->AnchoredPosition().x + PageMargin,
                                 kPageSlideSeconds)
            .OnComplete([this] { OnPageMoveEnd(); });
    m_currPage = std::clamp(m_currPage - 1, 0, PageCount - 1);
    PlaySound("page_slide");
    // With no root there is no tween to report its end, so the end is called directly; otherwise
    // the mask would stay up.
    if (!PageRoot) OnPageMoveEnd();
}

void ShopScreen::OnClickNextPage() {
    if (TouchMask) TouchMask->SetActive(true);
    if (PageRoot)
        bl::UiTweens::AnchorPosX(PageRoot.Get(), PageRoot->AnchoredPosition().x - PageMargin,
                                 kPageSlideSeconds)
            .OnComplete([this] { OnPageMoveEnd(); });
    m_currPage = std::clamp(m_currPage + 1, 0, PageCount - 1);
    PlaySound("page_slide");
    if (!PageRoot) OnPageMoveEnd();
}

// Arrows, buy buttons and page dots change here, once the slide is over, although m_currPage
// already changed at the tap.
void ShopScreen::OnPageMoveEnd() {
    if (TouchMask) TouchMask->SetActive(false);
    SetPage(m_currPage);
}

// The amounts in this handler's name and the next one's set no price; they only choose the page,
// and the price comes from that page's cost table.
void ShopScreen::OnClick100Buy() {
    Buy(0);
}

void ShopScreen::OnClick1000Buy() {
    Buy(1);
}

void ShopScreen::OnClickBuyUnavailable() {
    PlaySound("Button_01");
    ToastMessage::Instance().showToastOnUiThread(bl::Localization::Text(NotEnoughCoinsText));
}

// Settles the whole purchase before any animation: check the balance, collect the locked slots,
// draw, book, then start the roll. It expects the page to be the one shown, since m_currBuyCost is
// that page's price.
void ShopScreen::Buy(int page) {
    // A second press during a roll would otherwise draw and charge again.
    if (m_rolling) return;
    User& user = GGame::Game::User();
    if (user.Coins.Value() < m_currBuyCost) {
        // The button is not interactable then; a call that gets here anyway says so
        // and changes nothing.
        ToastMessage::Instance().showToastOnUiThread(bl::Localization::Text(NotEnoughCoinsText));
        return;
    }
    // Collected before the purchase is booked; afterwards the won skin counts as unlocked and
    // would be missing from its own roll.
    std::vector<bl::Ref<CarSkinItemUI>> candidates;
    for (auto& item : PageItems(page))
        if (item && !item->IsUnlocked()) candidates.push_back(item);
    if (TouchMask) TouchMask->SetActive(true);
    m_rolling = true;
    int winner = -1;
    if (!candidates.empty()) {
        // Nothing is charged for a page with nothing left to win.
        winner = RandomTools::PickRandomIndex(int(candidates.size()));
        CommitPurchase(page, candidates[winner]->Data.SkinId, m_currBuyCost,
                       page == 0 ? Page1BuyCount : Page2BuyCount);
    }
    // A winner of -1 goes only with an empty list, which the task handles before it uses the
    // index.
    StartTask(RandomSkinCo(page, std::move(candidates), winner));
}

// The writes belong between opening the transaction and Commit, so a further write for a purchase
// has to go there too. The page number serves the log line alone; the caller passes the matching
// counter.
void ShopScreen::CommitPurchase(int page, int skinId, int cost, IntAttrValue& buyCount) {
    bl::PersistentStore::Transaction purchase;
    GGame::Game::SkinManager().UnlockSkin(skinId);
    if (PurchaseStepHook) PurchaseStepHook(1);
    GGame::Game::User().SpendCoins(cost);
    if (PurchaseStepHook) PurchaseStepHook(2);
    // Saturating keeps the count at its upper limit. An overflow to a negative number would drop
    // PriceFor back to the first price.
    buyCount.SetValue(bl::SaturatingAdd(buyCount.Value(), 1));
    if (PurchaseStepHook) PurchaseStepHook(3);
    purchase.Commit();
    if (PurchaseStepHook) PurchaseStepHook(4);
    bl::Log::Infof("ShopScreen: page {} purchase of skin {} for {} coins", page + 1, skinId, cost);
}

// Blends from the start to the end interval along the curve. With the defaults (0.1 s, 0.5 s, 12
// turns, straight ramp) hop 6 waits 0.1 + 0.4 * 0.5 = 0.3 s. Hop 13 is past the ramp, and the
// clamp holds it at 0.5 s. A turn count of zero or less skips the division and uses t = 1.
float ShopScreen::HopInterval(int k) const {
    const float t = RandomTurnCount > 0 ? float(k) / float(RandomTurnCount) : 1.f;
    return bl::Lerp(RandomIntervalStart, RandomIntervalEnd, bl::Clamp01(RandomIntervalCurve.Evaluate(t)));
}

// With 3 candidates, winner 1 and 2 turns there are 3 hops and the last is 1. A draw of 1 for the
// middle hop is not below 1, so it becomes 2; a draw of 0 for the first stays 0, giving {0, 2, 1}.
// Below two candidates there is no other slot to visit, so every hop is the winner.
std::vector<int> ShopScreen::PlanRoll(int candidateCount, int winner, int turnCount) {
    const int hops = std::max(turnCount, 0) + 1;
    std::vector<int> plan(hops, winner);
    if (candidateCount < 2) return plan;
    // Drawn backwards from the landing slot: each hop is uniform among the slots
    // other than the one after it, so the roll never stays put and ends on the draw.
    for (int i = hops - 2; i >= 0; --i) {
        int pick = RandomTools::PickRandomIndex(candidateCount - 1);
        // The draw covers one candidate fewer; moving values at or above the next hop up by one
        // skips that hop and keeps the rest equally likely.
        if (pick >= plan[i + 1]) ++pick;
        plan[i] = pick;
    }
    return plan;
}

// Plays a draw that is already booked and ends each branch in FinishRoll. The candidates are taken
// by value, so the list lives in the coroutine across its waits. With the default timings a full
// roll lasts about 4.8 s: 4.3 s for 13 hops and 0.5 s on the last one.
bl::Task ShopScreen::RandomSkinCo(int page, std::vector<bl::Ref<CarSkinItemUI>> candidates, int winner) {
    m_listRandom = candidates;
    // Nothing was drawn or charged, but FinishRoll still has to lower the mask and clear
    // m_rolling.
    if (candidates.empty()) {
        co_await bl::NextFrame();
        FinishRoll();
        co_return;
    }
    m_rollWinner = candidates[winner];
    if (candidates.size() == 1) {
        Highlight(page, candidates[0].Get());
        co_await bl::Seconds(kSingleCandidateSeconds);
        Highlight(page, nullptr);
        Reveal(candidates[0].Get());
        co_await bl::NextFrame();
        FinishRoll();
        co_return;
    }
    const std::vector<int> plan = PlanRoll(int(candidates.size()), winner, RandomTurnCount);
    // HopInterval counts hops from 1 while the plan is indexed from 0, hence k - 1 below.
    for (size_t k = 1; k <= plan.size(); ++k) {
        co_await bl::Seconds(HopInterval(int(k)));
        Highlight(page, candidates[plan[k - 1]].Get());
        PlaySound("skin_unlock_select");
    }
    // Leaves the final highlight standing for one more interval so the landing can be seen before
    // the reveal.
    co_await bl::Seconds(RandomIntervalEnd);
    Highlight(page, nullptr);
    Reveal(candidates[winner].Get());
    co_await bl::NextFrame();
    FinishRoll();
}

// Marks one slot and clears the others of the page in the same pass; passing null clears them all.
void ShopScreen::Highlight(int page, CarSkinItemUI* on) {
    for (auto& item : PageItems(page))
        if (item) item->SetRandoming(item.Get() == on);
}

void ShopScreen::Reveal(CarSkinItemUI* item) {
    if (!item) return;
    // The unlock was booked when the purchase was made; the slot shows it now.
    item->RefreshIcon();
    item->PlayunlockAnim();
    SetSelect(item);
    SetCurrent(item);
    PlaySound("car_reward_get");
    // m_currBuyCost is still the price paid here, because FinishRoll computes the next price only
    // after the reveal.
    GAWrapper::RE_ShopBuySkin(item->Data.SkinId, m_currBuyCost);
    // Has to follow SetCurrent, which updates the CarSkin value this compares.
    SayWhenItDrives();
}

void ShopScreen::SayWhenItDrives() {
    if (TakesEffectText.empty()) return;
    // Back to the bus on the road: nothing changes, nothing to say.
    const GamePlay* game = GamePlay::Instance();
    if (game && GGame::Game::User().CarSkin.Value() == game->DrivenBusSkin()) return;
    ToastMessage::Instance().showToastOnUiThread(bl::Localization::Text(TakesEffectText));
}

// The button gets its new price and state before the mask comes down, so the next tap cannot meet
// the old ones.
void ShopScreen::FinishRoll() {
    m_rolling = false;
    RefreshBuyBtn();
    if (TouchMask) TouchMask->SetActive(false);
}

// A locked slot explains itself, except during a roll; the current skin does nothing, which spares
// a pointless camera move; another unlocked skin becomes current.
void ShopScreen::OnClickItem(CarSkinItemUI* item) {
    if (!item) return;
    if (!item->IsUnlocked()) {
        if (!m_rolling) ExplainLocked();
        return;
    }
    if (item->Data.SkinId == GGame::Game::SkinManager().CurrentSkinId.Value()) return;
    SetCurrent(item);
    PlaySound("car_select");
    SayWhenItDrives();
}

void ShopScreen::SetSelect(CarSkinItemUI* item) {
    if (!item) return;
    SkinManager& skins = GGame::Game::SkinManager();
    skins.CurrentSkinId.SetValue(item->Data.SkinId);
    // The shop's choice is the bus the player drives from the next level on.
    const int index = skins.IndexOf(item->Data.SkinId);
    // CarSkin holds a table row, not a skin id: the skin in row 4 stores 4 whatever its id. A skin
    // not found in the table leaves the driven bus as it was.
    if (index >= 0) GGame::Game::User().CarSkin.SetValue(index);
    // Only the current page's marks change here; SetPage sets the other page's marks when it is
    // shown.
    for (auto& slot : PageItems(m_currPage))
        if (slot) slot->SetSelect(slot.Get() == item);
}

// Stores the selection first, because ShowCurrentModel reads it back when the slide-out ends.
// Without a camera the model is swapped at once.
void ShopScreen::SetCurrent(CarSkinItemUI* item) {
    if (!item) return;
    GGame::Game::SkinManager().CurrentSkinId.SetValue(item->Data.SkinId);
    SetSelect(item);
    // A quick second pick stops the running slide, so its callbacks cannot interfere; the new
    // slide starts from wherever the camera stands.
    if (m_changeCarSeq.IsActive()) m_changeCarSeq.Kill();
    bl::Transform* cam = Camera.Get();
    if (!cam) {
        ShowCurrentModel();
        return;
    }
    // With the defaults the camera slides to -14, the model is swapped, the camera jumps to 14 and
    // slides back to 0, so the swap falls between the two slides.
    m_changeCarSeq = bl::Tweens::NewSequence();
    m_changeCarSeq.SetTarget(gameObject());
    m_changeCarSeq.Append(bl::Tweens::LocalMoveX(cam, CamX1, CamTime))
        .AppendCallback([this] { ShowCurrentModel(); })
        .AppendCallback([this] {
            // Looked up again because this runs after the first slide, when the camera may be
            // gone.
            if (bl::Transform* c = Camera.Get()) {
                bl::Vec3 p = c->LocalPosition();
                p.x = CamX3;
                c->SetLocalPosition(p);
            }
        })
        .Append(bl::Tweens::LocalMoveX(cam, CamX2, CamTime));
    m_changeCarSeq.OnComplete([this] { m_changeCarSeq = bl::Sequence(); });
}

// The old model goes first, so a current skin without table data leaves the showroom empty rather
// than showing the wrong bus.
void ShopScreen::ShowCurrentModel() {
    bl::Transform* root = CarRoot.Get();
    if (!root) return;
    for (bl::Transform* child : root->Children())
        bl::GameObject::Destroy(child->gameObject());
    const CarSkinInfo* info = GGame::Game::SkinManager().GetCurrSkinInfo();
    if (!info) return;
    const int layer = Showroom ? Showroom->Layer : UiLayer;
    if (!bl::InstantiateForDisplay(info->PrefabPath(), root, layer))
        bl::Log::Warnf("ShopScreen: cannot show the model of skin {}", info->SkinId);
}

void ShopScreen::PlaySound(const char* clip) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(clip, 1.f);
}
