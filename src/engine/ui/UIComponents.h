#pragma once
// Registers the UI component types and their scene-file fields:
//   RectTransform: pivot, anchorMin, anchorMax, sizeDelta, anchoredPosition, offsetMin, offsetMax
//   Canvas: sortingOrder, scaleMode (0 constant, 1 scale with screen), referenceResolution,
//           matchWidthOrHeight, scaleFactor
//   CanvasGroup: alpha, interactable, blocksRaycasts, ignoreParentGroups
//   Image: color, raycastTarget, sprite, uvRect, imageType (0 simple, 1 filled), fillMethod, fillOrigin,
//   fillClockwise,
//          fillAmount, shape, cornerStyle, cornerRadius, thickness, preserveAspect
//   Text: color, raycastTarget, text, fontSize, fontStyle, font, alignment, wrap, lineSpacing,
//         bestFit, minSize, maxSize, ellipsis
//   Button: interactable, targetGraphic, colors {normal, highlighted, pressed, selected,
//           disabled, multiplier, fade}, onClick [ {target, method, arg} ]
//   Mask: showMaskGraphic.   SafeArea: clearBottomReserve.   ScaleToFit: contentSize, maxScale
//   AspectGuard: minAspect, panel
#include <nlohmann/json.hpp>

#include "engine/scene/Fields.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiAction.h"

namespace bl {

class ComponentRegistry;

void RegisterUIComponents(ComponentRegistry& registry);

template <> struct FieldCodec<ColorBlock> {
    static bool Read(ColorBlock& out, const Json& j, LoadContext& ctx, const std::string& path,
                     GameObject& owner);
};

template <> struct FieldCodec<UiAction> {
    static bool Read(UiAction& out, const Json& j, LoadContext& ctx, const std::string& path,
                     GameObject& owner);
};

} // namespace bl
