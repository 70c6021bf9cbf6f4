#pragma once
// One slot of the skin shop: the skin's icon (or the lock and what a roll on its
// page costs while it is locked), the "selected" frame, the roll highlight and the
// unlock effect.
#include <functional>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/core/CarSkinInfo.h"

namespace bl {
class Animator;
class Image;
class Text;
class Texture;
} // namespace bl

class CarSkinItemUI : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "CarSkinItemUI"; }

    bl::Ref<bl::Image> Icon;
    std::shared_ptr<bl::Texture> UnlockSprite; // shown in place of the icon while locked
    bl::Ref<bl::GameObject> BgSelect;
    bl::Ref<bl::GameObject> BgRandoming;
    // The catalogue row of this slot, as it was when Setup ran (IsUnlocked reads the
    // catalogue's current state).
    CarSkinInfo Data;
    std::function<void(CarSkinItemUI*)> onClick;
    bl::Ref<bl::Animator> Anim;
    bl::Ref<bl::GameObject> PriceTag; // shown while locked
    bl::Ref<bl::Text> PriceText;

    void Setup(const CarSkinInfo& data);
    void RefreshIcon();
    // The coins a roll on this slot's page costs now; shown only while it is locked.
    void ShowPrice(int coins);
    void SetSelect(bool selected);
    void SetRandoming(bool on);
    void PlayunlockAnim();
    void OnClick();

    // Whether the catalogue counts this slot's skin as owned now.
    bool IsUnlocked() const;
    bool IsSelected() const;
    bool IsRandoming() const;

protected:
    void Start() override;
};
