/*
 * Offers the bus of a won level for a rewarded video and then lets the game go on. OnLevelWon
 * decides beforehand whether an offer is due, and Start shows the bus named by the level data.
 * OnClickGet and OnClickNoThank both end in NextLevel, but only a rewarded video passes through
 * Grant first. m_videoRequested blocks a second request while one is running, and m_closed makes
 * the first way out the only one, even if a video answers late.
 */
#include "game/screens/SkinReward.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneFormat.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModelView.h"
#include "game/ads/Ads.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/SkinManager.h"
#include "game/core/User.h"
#include "game/driving/AudioManager.h"
#include "game/screens/VideoButton.h"

void SkinReward::Awake() {
    s_instance = this;
}

void SkinReward::OnDestroy() {
    // Cleared only while it still points here, so a newer screen that has registered itself keeps
    // its entry.
    if (s_instance.Get() == this) s_instance.Reset();
}

// After an offer at level 2 the count is 3. Winning levels 3 and 4 lowers it to 2 and 1, and level
// 5 brings it to 0 and makes the next offer due.
bool SkinReward::OnLevelWon(int level, int rewardCarSkin, User& user, const SkinManager& skins,
                            int busCount) {
    if (level <= user.LastSkinRewardLevel.Value()) return false;
    if (user.SkinRewardToPlayed.Value() > 0)
        user.SkinRewardToPlayed.SetValue(user.SkinRewardToPlayed.Value() - 1);
    if (user.SkinRewardToPlayed.Value() > 0 || level < FirstOfferLevel) return false;
    // The one index is used for both the bus list and the skin table, so it has to fit both.
    const bool valid = rewardCarSkin >= 0 && rewardCarSkin < busCount &&
                       rewardCarSkin < static_cast<int>(skins.SkinList.size());
    // Refusing here writes nothing more: the count stays at zero or below, so the offer remains
    // due at the next new level.
    if (!valid || skins.SkinList[static_cast<size_t>(rewardCarSkin)].IsUnlock ||
        rewardCarSkin == user.CarSkin.Value())
        return false;
    bl::PersistentStore::Transaction offer;
    user.LastSkinRewardLevel.SetValue(level);
    user.SkinRewardToPlayed.SetValue(OfferInterval);
    offer.Commit();
    return true;
}

// A bus index outside the skin table still becomes the driven bus, but nothing is unlocked or
// selected. UnlockSkin and CurrentSkinId take the row's SkinId, not the bus index.
void SkinReward::Grant(int busIndex, User& user, SkinManager& skins) {
    bl::PersistentStore::Transaction grant;
    user.CarSkin.SetValue(busIndex);
    // The won bus is owned and selected in the catalogue too, so the shop shows it
    // as the current skin and never sells or offers it again.
    if (busIndex >= 0 && busIndex < static_cast<int>(skins.SkinList.size())) {
        const int skinId = skins.SkinList[static_cast<size_t>(busIndex)].SkinId;
        skins.UnlockSkin(skinId);
        skins.CurrentSkinId.SetValue(skinId);
    }
    grant.Commit();
}

void SkinReward::Start() {
    if (TouchMask) TouchMask->SetActive(false);
    if (BtnNoThank) BtnNoThank->SetActive(false);
    GamePlay* game = GamePlay::Instance();
    m_skinId = game ? game->LevelData.RewardCarSkin : 0;
    ShowModel();
    if (VideoButton) VideoButton->UpdateVideoButton(true); // its own Start may come after ours
    // With no usable video button, declining is the only way on, so it appears at once instead of
    // after NoThankDelay.
    if (BtnNoThank && (!VideoButton || !VideoButton->IsEnable())) BtnNoThank->SetActive(true);
    Invoke(
        "ShowNoThank", [this] { ShowNoThank(); }, NoThankDelay);
}

// Replaces whatever stands under the model root. The icon is set before the bus lookup, so it
// shows even when no bus template is found.
void SkinReward::ShowModel() {
    if (ModelView) CarSkinParent = ModelView->ModelRoot();
    if (CarSkinParent)
        for (bl::Transform* child : CarSkinParent->Children())
            bl::GameObject::Destroy(child->gameObject());

    const SkinManager& skins = GGame::Game::SkinManager();
    if (Icon && m_skinId >= 0 && m_skinId < static_cast<int>(skins.SkinList.size()))
        Icon->Sprite = skins.SkinList[static_cast<size_t>(m_skinId)].GetIconprite();

    GamePlay* game = GamePlay::Instance();
    const auto busTemplate = game && game->VehicleConfig ? game->VehicleConfig->Bus(m_skinId) : nullptr;
    if (!busTemplate) {
        bl::Log::Warnf("SkinReward: no player bus {} to show", m_skinId);
        return;
    }
    const bl::Template& bus = *busTemplate;
    // A display-only copy: no rigid body, no vehicle simulation, on the UI layer.
    bl::GameObject* model = nullptr;
    // A model view does its own placing; the plain parent is the fallback, and with neither, no
    // model is created and m_model becomes null.
    if (ModelView) {
        model = ModelView->ShowModel(bus);
    } else if (CarSkinParent) {
        bl::SceneFormat::InstantiateOptions options;
        options.DisplayOnly = true;
        options.Layer = UiLayer;
        model = bl::SceneFormat::Instantiate(bus, CarSkinParent.Get(), options);
    }
    m_model = model;
    if (model && m_skinId == 1) model->transform()->SetLocalScale({1.2f, 1.2f, 1.2f});
}

void SkinReward::ShowNoThank() {
    // The delayed call may arrive after a choice was made, and then the button must stay hidden.
    if (BtnNoThank && !m_closed) BtnNoThank->SetActive(true);
}

void SkinReward::OnClickGet() {
    // A press while its video request runs would ask for a second video.
    if (m_closed || m_videoRequested) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonSound();
    Ads* ads = Ads::Instance();
    // Leaves m_videoRequested unset, so a later press can try again.
    if (!ads) return;
    // Set before the request goes out: if the answer came during the call itself, setting it
    // afterwards would leave the button blocked.
    m_videoRequested = true;
    // Holds a Ref instead of a bare this, because the screen may be gone when the video ends.
    ads->ShowRewardedVideo(
        [self = bl::Ref<SkinReward>(this)](bool isReqSucc, bool isRewarded, Advertiser) {
            // Cleared for every outcome, so a failed or unrewarded video can be tried again.
            if (self) self->m_videoRequested = false;
            if (!self || !isReqSucc || !isRewarded || self->m_closed) return;
            GamePlay* game = GamePlay::Instance();
            const int level = game ? game->CurrentLevel() : 0;
            if (Ads* a = Ads::Instance()) a->LastRewardVideoLevel = level;
            GAWrapper::PE_CarSkinClick(level);
            self->CancelInvoke("ShowNoThank");
            if (self->BtnNoThank) self->BtnNoThank->SetActive(false);
            if (self->TouchMask) self->TouchMask->SetActive(true);
            // The bus is booked before NextLevel closes the screen and the game moves on.
            Grant(self->m_skinId, GGame::Game::User(), GGame::Game::SkinManager());
            self->NextLevel();
        },
        AdPlacement::CarSkin);
}

// Writes nothing to the profile. Declining is possible while a video request is open; its answer
// then finds m_closed set and grants nothing.
void SkinReward::OnClickNoThank() {
    if (m_closed) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonSound();
    if (TouchMask) TouchMask->SetActive(true);
    NextLevel();
}

// Both buttons lead here, and m_closed lets only the first call through, so the game is not sent
// on twice.
void SkinReward::NextLevel() {
    if (m_closed) return;
    m_closed = true;
    GamePlay* game = GamePlay::Instance();
    if (!game) return;
    // Shown as a popup of the screen manager it closes itself; as a scene the
    // controller unloads it.
    if (gameObject()->scene() && gameObject()->scene()->Name() == "SkinReward") {
        game->CloseSkinReward();
    } else {
        bl::GameObject::Destroy(gameObject());
    }
}
