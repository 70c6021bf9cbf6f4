#pragma once
// The coin wallet display: the persisted balance, kept up to date through the
// balance's change notification from Start until the display is destroyed.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

class IntAttrValue;
namespace bl {
class Animation;
class Text;
} // namespace bl

class CoinUI : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "CoinUI"; }

    bl::Ref<bl::Animation> Icon; // also where flying coins land
    bl::Ref<bl::Animation> Num;
    bl::Ref<bl::Text> CoinNum;

    // Writes the balance and widens the number's rect by 20 per digit after the
    // first (160 for one digit), so long balances do not overflow the pill.
    void SetNum(int num);
    void PlayNumAnim();
    void StopNumAnim();
    void PlayIconAnim() {}
    void StopIconAnim() {}

    // Width of CoinNum's rect for a balance, canvas units.
    static float NumWidth(int num);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    IntAttrValue* m_coins = nullptr;
    int m_listener = 0;
    // Owned by the subscription itself: it expires when the balance (and its
    // listener list) is gone, so a display outliving the profile never touches it.
    std::weak_ptr<int> m_subscription;
    // A new language may group digits differently ("1,234", "1.234").
    bl::Connection m_languageChanged;
};
