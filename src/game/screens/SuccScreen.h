#pragma once
// The success screen: "LEVEL n", a happy face and the NEXT button that leads to the
// level's coin reward and from there to the next level.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/core/UISingletonScreen.h"

namespace bl {
class Animator;
class Image;
class Text;
class Texture;
} // namespace bl

class SuccScreen : public UISingletonScreen<SuccScreen> {
public:
    std::string_view TypeName() const override { return "SuccScreen"; }

    bl::Ref<bl::Text> LevelText;
    std::vector<std::string> SuccTexts;
    bl::Ref<bl::Image> Emoji;
    std::vector<std::shared_ptr<bl::Texture>> EmojiSprites;
    bl::Ref<bl::Animator> Anim;
    bl::Ref<bl::Text> RewardNumText, RewardCoinText, CoinText;
    bl::Ref<bl::GameObject> BtnVideo;
    bl::Ref<bl::GameObject> TouchMask;
    bl::Ref<bl::Image> BtnHint;
    bl::Ref<bl::GameObject> VideoIcon, WaitVideo;
    bl::Color WaitColor{1, 1, 1, 1};
    bl::Ref<bl::Text> PassText;

    void ClickNextLevel();
    // The NEXT button: the level's coins first (the "CoinReward" scene, whose close
    // starts the next level); straight to the next level when that scene is missing.
    void ClickCollect();
    void NextLevel();
    // A coin flight on this screen calls it when its last coin has landed.
    void CoinFlyEnd();
    void ClickVideo() {}

    static constexpr const char* CoinRewardScene = "CoinReward";

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int m_baseCoin = 0;
    int m_rewardCoin = 0;
    bool m_rewardOpened = false;
};
