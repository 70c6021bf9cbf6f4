#pragma once
// A textured quad in the object's XY plane facing -Z (towards a camera looking
// along +Z), with colour and size. Unlit, alpha-blended.
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace bl {

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer();
    std::string_view TypeName() const override { return "SpriteRenderer"; }

    const TexturePtr& Sprite() const { return m_sprite; }
    void SetSprite(TexturePtr texture);
    bl::Color Color() const { return m_color; }
    void SetColor(const bl::Color& c);
    // Metres along local X and Y.
    Vec2 Size() const { return m_size; }
    void SetSize(const Vec2& s) { m_size = s; }
    int SortingOrder = 0;

    Bounds WorldBounds() const override;
    Mat4 QuadMatrix() const;

private:
    void Collect(std::vector<DrawItem>& items, std::vector<BillboardItem>& billboards) override;
    TexturePtr m_sprite;
    bl::Color m_color{1};
    Vec2 m_size{1};
    MaterialPtr m_material;
    PropertyBlock m_block;
};

} // namespace bl
