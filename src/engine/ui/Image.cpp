/*
 * Draws an image as quads in the overlay batch and answers pointer hits on it. Populate fits the
 * rect to the sprite, gets the filled part from FillGeometry as normalised quads, maps their
 * corners to batch pixels and then overwrites the texture and shape coordinates per vertex. The
 * hit test works in local space on the full rect, so neither a partial fill nor the margins left
 * by PreserveAspect shrink the area that answers.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace bl {

namespace {
OverlayShape ToOverlay(ImageShape s) {
    switch (s) {
    case ImageShape::RoundedRectangle:
        return OverlayShape::RoundedRect;
    case ImageShape::Circle:
        return OverlayShape::Circle;
    case ImageShape::Ring:
        return OverlayShape::Ring;
    default:
        return OverlayShape::Rect;
    }
}
} // namespace

// Rounded takes half the shorter side and Free is clamped to it: a 200 by 60 rect gives 30, and a
// Free radius of 45 also ends at 30. The clamp needs a half that is not negative, which Populate
// ensures by leaving early on empty rects.
float Image::EffectiveCornerRadius() const {
    auto* rt = rectTransform();
    if (!rt) return CornerRadius;
    const UiRect r = rt->Rect();
    const float half = std::min(r.Width, r.Height) * 0.5f;
    return Corners == CornerStyle::Rounded ? half : std::clamp(CornerRadius, 0.f, half);
}

// Shrinks one side and centres the result: a 200 by 100 sprite with full UVs in a 100 by 100 rect
// has aspect 2 against 1, so the height becomes 50 and Y grows by 25. The caller must have checked
// that rectTransform() is not null.
UiRect Image::DrawRect() const {
    UiRect r = rectTransform()->Rect();
    if (PreserveAspect && Sprite && Sprite->Height() > 0 && r.Width > 0 && r.Height > 0) {
        // The aspect is that of the UV window, not of the whole texture.
        const float texAspect = float(Sprite->Width()) * (UvRect.z - UvRect.x) /
                                std::max(1e-6f, float(Sprite->Height()) * (UvRect.w - UvRect.y));
        const float rectAspect = r.Width / r.Height;
        if (texAspect > rectAspect) {
            const float h = r.Width / texAspect;
            r.Y += (r.Height - h) * 0.5f;
            r.Height = h;
        } else {
            const float w = r.Height * texAspect;
            r.X += (r.Width - w) * 0.5f;
            r.Width = w;
        }
    }
    return r;
}

bool Image::SetAnimatedFloat(std::string_view property, float value) {
    if (property == "fillAmount") {
        FillAmount = value;
        return true;
    }
    return Graphic::SetAnimatedFloat(property, value);
}

bool Image::IsRaycastHit(const Vec2& screenPoint) const {
    auto* rt = rectTransform();
    if (!rt || !rt->WorldBounds().Contains(screenPoint)) return false; // cheap reject before the inverse
    Vec2 local;
    if (!RectTransform::ScreenPointToLocalPointInRectangle(*rt, screenPoint, local)) return false;
    const UiRect r = rt->Rect();
    if (!r.Contains(local)) return false;
    // Round shapes only answer inside their outline, so a round button's corners let presses through.
    if (Shape == ImageShape::Circle || Shape == ImageShape::Ring) {
        // Distances are in canvas units, so scale needs no handling here. A 100 by 80 ring of
        // thickness 10 answers from 30 to 40 units off its centre.
        const float radius = std::min(r.Width, r.Height) * 0.5f;
        const float d = glm::length(local - r.Center());
        if (d > radius) return false;
        if (Shape == ImageShape::Ring && d < radius - Thickness) return false;
    }
    return true;
}

void Image::Populate(UiDrawContext& ctx) {
    auto* rt = rectTransform();
    if (!rt) return;
    const Color color = DrawColor(ctx.Alpha);
    if (color.a <= 0.001f) return;
    const UiRect r = DrawRect();
    if (r.Width <= 0 || r.Height <= 0) return;
    FillQuads quads;
    FillGeometry::Build(Fill(), quads);
    if (quads.Count == 0) return;

    const Mat4& m = rt->LocalToWorldMatrix();
    const Vec3 scale = rt->LossyScale();
    // One factor, the mean of both axis scales, serves the size, the radius and the thickness.
    const float pxScale = std::max(1e-6f, (std::abs(scale.x) + std::abs(scale.y)) * 0.5f);
    const Vec2 sizePx = r.Size() * pxScale;
    const OverlayShape shape = ToOverlay(Shape);
    const float radiusPx = EffectiveCornerRadius() * pxScale;
    // Only rings have a thickness: the other shapes are filled.
    const float thicknessPx = Shape == ImageShape::Ring ? Thickness * pxScale : 0.f;
    const Texture* tex = Sprite ? Sprite.get() : nullptr;
    const bool flipV = tex && tex->IsRenderTarget();
    auto& verts = const_cast<std::vector<OverlayVertex>&>(ctx.Batch->Vertices());

    for (int q = 0; q < quads.Count; ++q) {
        Vec2 px[4];
        Vec2 uv[4], local[4];
        for (int i = 0; i < 4; ++i) {
            const Vec2 n = quads.Quads[q][i]; // normalised, y up
            const Vec3 world = m * Vec4(r.X + n.x * r.Width, r.Y + n.y * r.Height, 0, 1);
            px[i] = ctx.ToPixels(world);
            // UvRect.y is the top edge, so n.y = 0 at the bottom takes UvRect.w.
            uv[i] = Vec2(Lerp(UvRect.x, UvRect.z, n.x), Lerp(UvRect.w, UvRect.y, n.y));
            if (flipV) uv[i].y = 1.f - uv[i].y;
            // The shape's own frame: pixels from its centre, y down like the batch.
            local[i] = Vec2((n.x - 0.5f) * sizePx.x, (0.5f - n.y) * sizePx.y);
        }
        // Comparing with this count shows whether DrawQuad appended exactly four vertices; if not,
        // nothing is overwritten.
        const size_t before = verts.size();
        ctx.Batch->DrawQuad(px, tex, color, UvRect, shape, sizePx, radiusPx, thicknessPx);
        // A partial fill needs texture and shape coordinates that follow the cut, which
        // the batch's quad call (whole-rect corners) cannot express: set them per vertex.
        if (verts.size() == before + 4)
            for (int i = 0; i < 4; ++i) {
                verts[before + i].UV = uv[i];
                verts[before + i].Local = local[i];
            }
    }
}

} // namespace bl
