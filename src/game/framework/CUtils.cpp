/*
 * Provides alpha fades as coroutines, direct opacity setters, an iPad check and a flat list of an
 * object tree. FadeIn and FadeOut both run FadeGroup, which wraps the group in a getter and a
 * setter and hands them to FadeAlpha. The opacity setters skip null targets.
 */
#include "game/framework/CUtils.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/framework/TransformExtension.h"

bl::Task CUtils::FadeAlpha(std::function<float()> get, std::function<void(float)> set, float alpha, float duration) {
    // Read once, so a change made to the alpha by other code during the fade is overwritten at the
    // next step.
    const float from = get();
    float t = 0;
    while (true) {
        // A duration of zero or less, or NaN, ends here on the first pass, so the division below
        // never sees zero.
        if (!(t < duration)) {
            set(alpha);
            co_return;
        }
        // Time advances before the value is set: a fade from 0 to 1 over 1 second with 0.25-second
        // frames sets 0.25, 0.5, 0.75 and 1, then sets the target once more and ends.
        t += bl::Time::DeltaTime();
        set(bl::Lerp(from, alpha, bl::Clamp01(t / duration)));
        co_await bl::EndOfFrame();
    }
}

namespace {
bl::Task FadeGroup(bl::CanvasGroup* group, float alpha, float duration) {
    if (!group) co_return;
    bl::Ref<bl::CanvasGroup> ref(group);
    // The group may be destroyed during the fade; the setter then does nothing.
    // The fade is made before it is awaited: g++ 12 destroys temporaries of a
    // co_await expression twice (here the lambdas and their Ref).
    bl::Task fade = CUtils::FadeAlpha([ref] { return ref ? ref->Alpha : 0.0f; },
                                      [ref](float a) {
                                          if (ref) ref->Alpha = a;
                                      },
                                      alpha, duration);
    co_await fade;
}
} // namespace

bl::Task CUtils::FadeIn(bl::CanvasGroup* group, float alpha, float duration) { return FadeGroup(group, alpha, duration); }
bl::Task CUtils::FadeOut(bl::CanvasGroup* group, float alpha, float duration) { return FadeGroup(group, alpha, duration); }

void CUtils::SetOpacity(bl::SpriteRenderer* sprite, float opacity) {
    if (!sprite) return;
    bl::Color c = sprite->Color();
    c.a = opacity;
    sprite->SetColor(c);
}

void CUtils::SetOpacity(bl::Image* image, float opacity) {
    if (image) image->Colour.a = opacity;
}

void CUtils::SetSpriteOpacityWithChildren(bl::GameObject* go, float opacity) {
    if (!go) return;
    SetOpacity(go->GetComponent<bl::SpriteRenderer>(), opacity);
    for (bl::Transform* child : go->transform()->Children())
        SetOpacity(child->gameObject()->GetComponent<bl::SpriteRenderer>(), opacity);
}

bool CUtils::IsIpad() { return IsIpad(bl::Device::Model()); }

bool CUtils::IsIpad(std::string_view model) {
    std::string m(model);
    // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which
    // it does not accept.
    std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto first = m.find_first_not_of(" \t\r\n");
    // An empty or blank model leaves npos, on which substr below would throw.
    if (first == std::string::npos) return false;
    return std::string_view(m).substr(first).starts_with("ipad");
}

std::vector<bl::GameObject*> CUtils::GetAllSceneObjects(bl::GameObject* root) {
    std::vector<bl::GameObject*> out;
    if (!root) return out;
    for (bl::Transform* t : TransformExtension::GetAllChildren(root->transform())) out.push_back(t->gameObject());
    return out;
}
