/*
 * Ties scene-file JSON to the UI components. Registration gives the registry a name for each
 * component type and a function that pairs file keys with members; the two codecs read values that
 * are JSON objects, a block of state colours and a configured call. Problems go to the LoadContext
 * with the JSON path of the bad value, and the codec returns false. The codecs write straight into
 * the destination, so a failed read can leave it partly filled.
 */
#include "engine/ui/UIComponents.h"
#include "engine/ui/TextLocalizer.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/AspectGuard.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/ScaleToFit.h"
#include "engine/ui/Text.h"

namespace bl {

namespace {
// A member declared on a base class, as a member of the registered type.
template <class T, class B, class V> V T::*As(V B::*m) {
    // &Image::Colour has the type of a pointer into the base that declares Colour, which would not
    // match a FieldSet<Image>. C++ allows the cast from a base's member pointer to a derived
    // class's as long as the base is unambiguous and not virtual.
    return static_cast<V T::*>(m);
}
} // namespace

bool FieldCodec<ColorBlock>::Read(ColorBlock& out, const Json& j, LoadContext& ctx, const std::string& path,
                                  GameObject& owner) {
    // The comma operator reports the error first and then returns false, whatever Error itself
    // returns.
    if (!j.is_object()) return ctx.Error(path, "expected an object of state colours"), false;
    bool ok = true;
    // A bad entry does not end the loop, so one load can report several mistakes. Keys that are
    // absent leave their member as it was: {"fade": 0.2} changes the fade time and keeps the
    // colours.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const std::string p = path + "/" + k;
        if (k == "normal")
            ok &= FieldCodec<Vec4>::Read(out.NormalColor, *it, ctx, p, owner);
        else if (k == "highlighted")
            ok &= FieldCodec<Vec4>::Read(out.HighlightedColor, *it, ctx, p, owner);
        else if (k == "pressed")
            ok &= FieldCodec<Vec4>::Read(out.PressedColor, *it, ctx, p, owner);
        else if (k == "selected")
            ok &= FieldCodec<Vec4>::Read(out.SelectedColor, *it, ctx, p, owner);
        else if (k == "disabled")
            ok &= FieldCodec<Vec4>::Read(out.DisabledColor, *it, ctx, p, owner);
        else if (k == "multiplier")
            ok &= FieldCodec<float>::Read(out.ColorMultiplier, *it, ctx, p, owner);
        else if (k == "fade")
            ok &= FieldCodec<float>::Read(out.FadeDuration, *it, ctx, p, owner);
        else {
            // An unknown key fails the read, so a misspelt state name is reported instead of
            // leaving the default colour in place unnoticed.
            ctx.Error(p, "unknown colour-block key '" + k + "'");
            ok = false;
        }
    }
    return ok;
}

bool FieldCodec<UiAction>::Read(UiAction& out, const Json& j, LoadContext& ctx, const std::string& path,
                                GameObject& owner) {
    // The order of the tests matters: indexing a const nlohmann::json object with a key it lacks
    // is undefined, so contains has to come before j["method"].
    if (!j.is_object() || !j.contains("method") || !j["method"].is_string())
        return ctx.Error(path, "expected {\"target\": path, \"method\": \"Type.Method\"}"), false;
    out.Method = j["method"].get<std::string>();
    // This checks the form, not that the method exists: "GameScreen.OnClickReset" passes and
    // "OnClickReset" fails. The name is looked up when the action is invoked.
    if (out.Method.find('.') == std::string::npos)
        return ctx.Error(path + "/method", "expected \"ComponentType.Method\""), false;
    bool ok = true;
    // A missing "arg" keeps the current value, 0 in a fresh UiAction. A bad one still lets the
    // target be read, so both can be reported.
    if (j.contains("arg")) ok &= FieldCodec<int>::Read(out.Arg, j["arg"], ctx, path + "/arg", owner);
    // Without a target the action calls the object holding the component.
    if (j.contains("target"))
        ok &= FieldCodec<Ref<GameObject>>::Read(out.Target, j["target"], ctx, path + "/target", owner);
    else
        out.Target = &owner;
    return ok;
}

void RegisterUIComponents(ComponentRegistry& r) {
    // Done with registration so that a later language change reaches the Text components.
    TextLocalizer::Install();
    r.Register<RectTransform>("RectTransform",
                              [](FieldSet<RectTransform>& f) { RectTransform::DescribeFields(f); });
    r.Register<Canvas>("Canvas", [](FieldSet<Canvas>& f) {
        // The strings are the scene-file format: renaming a member is harmless to saved scenes,
        // changing a string is not. "scaleFactor" sets ConstantScaleFactor, an input, not the
        // ScaleFactor() that is handed to drawing.
        f.Field("sortingOrder", &Canvas::SortingOrder)
            .Field("scaleMode", &Canvas::ScaleMode)
            .Field("referenceResolution", &Canvas::ReferenceResolution)
            .Field("matchWidthOrHeight", &Canvas::MatchWidthOrHeight)
            .Field("scaleFactor", &Canvas::ConstantScaleFactor);
    });
    r.Register<CanvasGroup>("CanvasGroup", [](FieldSet<CanvasGroup>& f) {
        f.Field("alpha", &CanvasGroup::Alpha)
            .Field("interactable", &CanvasGroup::Interactable)
            .Field("blocksRaycasts", &CanvasGroup::BlocksRaycasts)
            .Field("ignoreParentGroups", &CanvasGroup::IgnoreParentGroups);
    });
    r.Register<Image>("Image", [](FieldSet<Image>& f) {
        // Colour and RaycastTarget come from a base class and need As; the members below belong to
        // Image and are passed directly.
        f.Field("color", As<Image>(&Image::Colour))
            .Field("raycastTarget", As<Image>(&Image::RaycastTarget))
            .Field("sprite", &Image::Sprite)
            .Field("uvRect", &Image::UvRect)
            .Field("imageType", &Image::Type)
            .Field("fillMethod", &Image::Method)
            .Field("fillOrigin", &Image::Origin)
            .Field("fillClockwise", &Image::Clockwise)
            .Field("fillAmount", &Image::FillAmount)
            .Field("shape", &Image::Shape)
            .Field("cornerStyle", &Image::Corners)
            .Field("cornerRadius", &Image::CornerRadius)
            .Field("thickness", &Image::Thickness)
            .Field("preserveAspect", &Image::PreserveAspect);
    });
    r.Register<Text>("Text", [](FieldSet<Text>& f) {
        f.Field("color", As<Text>(&Text::Colour))
            .Field("raycastTarget", As<Text>(&Text::RaycastTarget))
            .Field("text", &Text::Content)
            .Field("key", &Text::Key)
            .Field("translate", &Text::Translate)
            .Field("fontSize", &Text::FontSize)
            .Field("fontStyle", &Text::Style)
            .Field("font", &Text::FontPath)
            .Field("alignment", &Text::Alignment)
            .Field("wrap", &Text::Wrap)
            .Field("lineSpacing", &Text::LineSpacing)
            .Field("bestFit", &Text::BestFit)
            .Field("minSize", &Text::MinSize)
            .Field("maxSize", &Text::MaxSize)
            .Field("ellipsis", &Text::Ellipsis)
            .Field("shrinkToFit", &Text::ShrinkToFit);
    });
    r.Register<Button>("Button", [](FieldSet<Button>& f) {
        // The first three members are inherited, while the click list is Button's own. Its
        // elements have the {target, method, arg} form that the UiAction codec reads.
        f.Field("interactable", As<Button>(&Button::Interactable))
            .Field("targetGraphic", As<Button>(&Button::TargetGraphic))
            .Field("colors", As<Button>(&Button::Colors))
            .Field("onClick", &Button::OnClickActions);
    });
    // With this off the mask's own graphic is not drawn, but its rect still clips the children.
    r.Register<Mask>("Mask", [](FieldSet<Mask>& f) { f.Field("showMaskGraphic", &Mask::ShowMaskGraphic); });
    r.Register<SafeArea>("SafeArea", [](FieldSet<SafeArea>& f) {
        f.Field("clearBottomReserve", &SafeArea::ClearBottomReserve);
    });
    r.Register<AspectGuard>("AspectGuard", [](FieldSet<AspectGuard>& f) {
        f.Field("minAspect", &AspectGuard::MinAspect).Field("panel", &AspectGuard::Panel);
    });
    r.Register<ScaleToFit>("ScaleToFit", [](FieldSet<ScaleToFit>& f) {
        f.Field("contentSize", &ScaleToFit::ContentSize).Field("maxScale", &ScaleToFit::MaxScale);
    });
}

} // namespace bl
