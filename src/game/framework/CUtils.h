#pragma once
// Fades, opacity and a few lookups the screens share.
#include <functional>
#include <iterator>
#include <list>
#include <string_view>
#include <vector>

#include "engine/core/Task.h"

namespace bl {
class CanvasGroup;
class GameObject;
class Image;
class SpriteRenderer;
class Transform;
} // namespace bl

struct CUtils {
    // Tasks (start them on a behaviour) that bring the group's alpha to `alpha` over
    // `duration` seconds of game time, one step per frame, exactly `alpha` at the end.
    // The two are the same fade; both names exist for readability at call sites.
    static bl::Task FadeIn(bl::CanvasGroup* group, float alpha, float duration);
    static bl::Task FadeOut(bl::CanvasGroup* group, float alpha, float duration);
    // The fade on any alpha (tests, non-UI users).
    static bl::Task FadeAlpha(std::function<float()> get, std::function<void(float)> set, float alpha, float duration);

    // Alpha of the sprite renderer on go and on each direct child; colours kept.
    static void SetSpriteOpacityWithChildren(bl::GameObject* go, float opacity);
    static void SetOpacity(bl::SpriteRenderer* sprite, float opacity);
    static void SetOpacity(bl::Image* image, float opacity);

    // Neighbours in a list, wrapping at the ends.
    template <class T> static typename std::list<T>::iterator Next(std::list<T>& list, typename std::list<T>::iterator curr) {
        auto next = std::next(curr);
        return next == list.end() ? list.begin() : next;
    }
    template <class T>
    static typename std::list<T>::iterator Previous(std::list<T>& list, typename std::list<T>::iterator curr) {
        return curr == list.begin() ? std::prev(list.end()) : std::prev(curr);
    }

    // The device model, lower-cased and trimmed, starts with "ipad".
    static bool IsIpad();
    static bool IsIpad(std::string_view model);

    // Objects of root and all descendants, in GetAllChildren order.
    static std::vector<bl::GameObject*> GetAllSceneObjects(bl::GameObject* root);
};
