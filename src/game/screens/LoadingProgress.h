#pragma once
// The loading screen's bar: follows how far the game controller's level load has
// got (GamePlay::LoadProgress) and, when given, shows it as a percentage.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class ComponentRegistry;
class Image;
class Text;
} // namespace bl

class LoadingProgress : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "LoadingProgress"; }

    bl::Ref<bl::Image> Fill; // a filled image; its fill amount is the progress
    bl::Ref<bl::Text> Percent;

    // The value shown, 0..1.
    float Shown() const { return m_shown; }

    static void Register(bl::ComponentRegistry& registry);

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Show(float progress);
    float m_shown = -1;
    int m_percent = -1;
};
