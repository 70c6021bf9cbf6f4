// The end of an attempt: the success and failure sequences and the reward scenes.
#include <algorithm>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/platform/Device.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneManager.h"
#include "game/ads/Ads.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/SkinManager.h"
#include "game/core/User.h"
#include "game/driving/AudioManager.h"
#include "game/driving/Bus.h"
#include "game/driving/BusCamera.h"
#include "game/driving/GameScreen.h"
#include "game/screens/SkinReward.h"
#include "game/screens/UIManager.h"

namespace {

void PlayClip(const char* clip) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(clip, 1);
}

} // namespace

bl::Task GamePlay::SuccessRoutine() {
    UIManager* ui = UIManager::Instance();
    if (ui && ui->GameScreen) ui->GameScreen->Hide();
    SetBusView(::BusView::Default);
    BusCamera* rig = Bus ? Bus->BusCamera.Get() : nullptr;
    if (rig) rig->SetRightDoorCam();
    while (Bus && Bus->BusCamera && Bus->BusCamera->CameraState() != BusCamera::State::None)
        co_await bl::NextFrame();
    co_await bl::Seconds(0.5f);
    if (ResultParticle) {
        ResultParticle->gameObject()->SetActive(true);
        ResultParticle->Play();
        for (bl::AudioSource* s : ResultParticle->gameObject()->GetComponentsInChildren<bl::AudioSource>())
            s->Play();
    }
    if (IsSkipping) {
        PlayClip("level_complete");
    } else {
        co_await bl::Seconds(0.2f);
        PlayClip("level_complete");
        co_await bl::Seconds(1.0f);
    }
    // A level that rewards a locked bus offers it before the success screen, at the
    // cadence SkinReward::OnLevelWon keeps in the profile.
    const int busCount = VehicleConfig ? VehicleConfig->BusCount() : 0;
    if (!IsSkipping && bl::SceneManager::Exists("SkinReward") &&
        SkinReward::OnLevelWon(m_currentLevel, LevelData.RewardCarSkin, GGame::Game::User(),
                               GGame::Game::SkinManager(), busCount))
        ShowSkinReward();
    while (m_ShowSkinReward)
        co_await bl::NextFrame();
    Ads* ads = Ads::Instance();
    if (!IsSkipping && ads && ads->CanPlayInterstitial(m_currentLevel)) {
        // Shared, not a local of this routine: if the routine is stopped the ad layer
        // may still call back later.
        auto done = std::make_shared<bool>(false);
        const int level = m_currentLevel;
        ads->ShowInterstitial([done, level](bool isReqSucc, bool, Advertiser) {
            if (isReqSucc) {
                if (Ads* a = Ads::Instance()) a->PlayedInterstitialAds(level);
                GAWrapper::PE_SuccessPageInterstitialOnClickNext(level);
            }
            *done = true;
        });
        while (!*done)
            co_await bl::NextFrame();
    }
    PlayClip("Win");
    if (UIManager* u = UIManager::Instance()) u->ShowSuccScreen();
    // Winning an earlier level from the level list never lowers the newest level.
    User& user = GGame::Game::User();
    // The level number stops at the last int rather than wrapping to a negative one.
    const int next = bl::SaturatingAdd(m_currentLevel, 1);
    user.SetLevelNum(std::max(user.LevelNum(), next));
    m_levelToPlay = next;
    GAWrapper::OnProgressionComplete(m_currentLevel);
    GAWrapper::PE_ResetClickCount(m_currentLevel, ResetCount);
    ResetCount = 0;
    bl::Log::Debug("Pass Level :" + std::to_string(m_currentLevel));
}

// Holds the failure screen and the analytics report back for a frame and 1.5 seconds, during which
// Revive can still stop both through m_failTask.
bl::Task GamePlay::FailRoutine() {
    co_await bl::NextFrame();
    co_await bl::Seconds(1.5f);
    PlayClip("Fail");
    if (UIManager* ui = UIManager::Instance()) ui->ShowFailUI();
    GAWrapper::OnProgressionFailScore(m_currentLevel);
}

void GamePlay::ShowCoinReward() {
    bl::SceneManager::LoadScene("CoinReward", bl::LoadSceneMode::Additive);
    if (UIManager* ui = UIManager::Instance()) ui->gameObject()->SetActive(false);
}

void GamePlay::CloseCoinReward() {
    // The screens come back before the reset, because ResetGame and EnterGameState go on to update
    // them.
    if (UIManager* ui = UIManager::Instance()) ui->gameObject()->SetActive(true);
    bl::SceneManager::UnloadSceneAsync("CoinReward");
    // Closing the coin reward starts a new attempt; closing the skin reward does not, as
    // SuccessRoutine is still waiting to finish.
    ResetGame(false);
    EnterGameState();
}

void GamePlay::ShowSkinReward() {
    bl::SceneManager::LoadScene("SkinReward", bl::LoadSceneMode::Additive);
    if (UIManager* ui = UIManager::Instance()) ui->gameObject()->SetActive(false);
    m_ShowSkinReward = true;
}

void GamePlay::CloseSkinReward() {
    if (UIManager* ui = UIManager::Instance()) ui->gameObject()->SetActive(true);
    bl::SceneManager::UnloadSceneAsync("SkinReward");
    // Releases the wait in SuccessRoutine, after the screens it will show have been made active
    // again.
    m_ShowSkinReward = false;
}
