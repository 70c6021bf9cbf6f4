#pragma once
// A picture or a procedural shape in a rect: a texture (or plain colour), drawn
// whole or filled in part (horizontal, vertical, radial 360), optionally cut to a
// rounded rectangle, circle or ring by a signed distance field.
#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/FillGeometry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTypes.h"

namespace bl {

class Image : public Graphic {
public:
    Image() = default;
    std::string_view TypeName() const override { return "Image"; }

    TexturePtr Sprite;       // null = plain colour
    Vec4 UvRect{0, 0, 1, 1}; // u0, v0 (top), u1, v1 of the sprite within its texture
    ImageType Type = ImageType::Simple;
    FillMethod Method = FillMethod::Radial360;
    int Origin = 0; // FillOrigin for radial, OriginHorizontal for horizontal
    bool Clockwise = true;
    float FillAmount = 1; // 0..1
    ImageShape Shape = ImageShape::Rectangle;
    CornerStyle Corners = CornerStyle::Free;
    float CornerRadius = 0; // canvas units (Free corners)
    float Thickness = 10;   // ring width, canvas units (rings only)
    bool PreserveAspect = false;

    FillSpec Fill() const {
        return {Method, Origin, Clockwise, Type == ImageType::Filled ? FillAmount : 1.f};
    }
    // The corner radius actually drawn, canvas units.
    float EffectiveCornerRadius() const;

    bool IsRaycastHit(const Vec2& screenPoint) const override;
    void Populate(UiDrawContext& ctx) override;
    // Adds "fillAmount" to the animatable properties.
    bool SetAnimatedFloat(std::string_view property, float value) override;

protected:
    void Awake() override { EnsureRectTransform(*gameObject()); }

private:
    UiRect DrawRect() const;
};

} // namespace bl
