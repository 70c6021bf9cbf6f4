#pragma once
// The skin reward screen, content of the scene "SkinReward" (or a popup of the
// screen manager): the bus the won level rewards, shown as a still model, taken
// for good with a rewarded video or declined; either way the game goes on.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class Image;
class ModelView;
class Transform;
} // namespace bl
class User;
class SkinManager;
class VideoButton;

class SkinReward : public bl::Behaviour {
public:
    static SkinReward* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "SkinReward"; }

    static constexpr float NoThankDelay = 2.0f; // seconds until the decline button shows at the latest
    static constexpr int UiLayer = 5;
    // The cadence of the offer after won levels (see OnLevelWon).
    static constexpr int FirstOfferLevel = 2;
    static constexpr int OfferInterval = 3;

    bl::Ref<bl::GameObject> BtnNoThank;
    bl::Ref<bl::Transform> CarSkinParent;
    bl::Ref<bl::GameObject> TouchMask;
    bl::Ref<::VideoButton> VideoButton;
    // Where the model is shown inside the UI; when set, CarSkinParent is its model root.
    bl::Ref<bl::ModelView> ModelView;
    // The offered skin's icon, for layouts without a model view.
    bl::Ref<bl::Image> Icon;

    int SkinId() const { return m_skinId; }
    bl::GameObject* Model() const { return m_model.Get(); }

    void ShowNoThank();
    void OnOpenAnimFinish() {}
    void OnClickGet();
    void OnClickNoThank();
    void NextLevel();

    // Decides, once per won level, whether the skin reward is offered before the
    // success screen, and books the offer in the profile:
    // - only a newly reached level counts (level > LastSkinRewardLevel), so replays
    //   from the level list never offer or count;
    // - SkinRewardToPlayed counts the won levels still to go before the next offer
    //   (-1, the fresh-install value, and 0 mean due);
    // - the offer needs level >= FirstOfferLevel and a reward index naming a skin
    //   of the catalogue that is still locked and is not the driven bus; a due offer
    //   whose skin is owned waits for the next level with a locked one;
    // - an offer records LastSkinRewardLevel = level and restarts the count at
    //   OfferInterval, so it comes after levels 2, 5, 8, ... while skins are locked.
    static bool OnLevelWon(int level, int rewardCarSkin, User& user, const SkinManager& skins, int busCount);
    // The reward taken: bus `busIndex` becomes the driven one (CarSkin) and, when
    // the catalogue has that row, an owned and current skin; one transaction.
    static void Grant(int busIndex, User& user, SkinManager& skins);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowModel();

    int m_skinId = 0;
    bool m_closed = false;
    bool m_videoRequested = false; // the video button's request has not answered yet
    bl::Ref<bl::GameObject> m_model;
    static inline bl::Ref<SkinReward> s_instance;
};
