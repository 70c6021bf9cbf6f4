/*
 * Draws a sprite as one quad mesh shared by all sprites, stretched by m_size on top of the
 * object's matrix. The texture goes through a material each instance creates for itself and the
 * colour through a property block. Collect puts raw pointers to both into the frame, so the
 * renderer must outlive the items it added.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshBuilder.h"

namespace bl {
namespace {
const MeshPtr& UnitQuad() {
    static const MeshPtr quad = MeshBuilder::Quad(1, 1);
    return quad;
}
} // namespace

SpriteRenderer::SpriteRenderer() {
    CastShadows = false;
    m_material = Material::CreateUnlit(Colors::White);
    m_material->Fog = false;
}

void SpriteRenderer::SetSprite(TexturePtr texture) {
    m_sprite = std::move(texture);
    m_material->MainTexture = m_sprite;
}

void SpriteRenderer::SetColor(const bl::Color& c) {
    m_color = c;
    m_block.SetVector(ShaderProperty::Color(), c);
}

Mat4 SpriteRenderer::QuadMatrix() const {
    return glm::scale(transform()->LocalToWorldMatrix(), Vec3(m_size.x, m_size.y, 1));
}

Bounds SpriteRenderer::WorldBounds() const {
    return CachedWorldBounds(UnitQuad()->LocalBounds(), Vec3(m_size.x, m_size.y, 1));
}

void SpriteRenderer::Collect(std::vector<DrawItem>& items, std::vector<BillboardItem>&) {
    if (m_color.a <= 0.f) return; // fully faded: nothing to draw (still counts as visible)
    // The block stays empty until SetColor runs, so a sprite still on its default colour gets it
    // written here at its first collection.
    if (m_block.IsEmpty()) m_block.SetVector(ShaderProperty::Color(), m_color);
    DrawItem item;
    item.MeshRef = UnitQuad().get();
    item.MaterialRef = m_material.get();
    item.Block = &m_block;
    item.Model = QuadMatrix();
    item.WorldBounds = WorldBounds();
    item.Layer = gameObject()->layer;
    item.CastShadows = false;
    item.SortingOrder = SortingOrder;
    items.push_back(item);
}

} // namespace bl
