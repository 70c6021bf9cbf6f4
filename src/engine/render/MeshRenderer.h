#pragma once
// Draws a mesh with a material. Several renderers share one material and differ
// through their PropertyBlock ("_MainTex_ST", "_Offset", "_EnableDither", "_Color").
// In scene files a procedural mesh is given by "primitive" ("Box", "RoundedBox",
// "Cylinder", "Sphere", "Capsule", "Plane", "Quad") and "size".
#include <string>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace bl {

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    std::string_view TypeName() const override { return "MeshRenderer"; }

    const MeshPtr& Mesh() const;
    void SetMesh(MeshPtr mesh);
    // Builds (and shares between renderers) a procedural mesh.
    const std::string& Primitive() const { return m_primitive; }
    void SetPrimitive(const std::string& name);
    Vec3 Size() const { return m_size; }
    void SetSize(const Vec3& size);

    // The material shared with other renderers; changing it changes them all.
    const MaterialPtr& SharedMaterial() const { return m_shared; }
    void SetSharedMaterial(MaterialPtr material);
    // This renderer's own material: a copy of the shared one made on first use.
    const MaterialPtr& Material();

    // Per-object overrides. Get copies the renderer's block into `out` (empty when
    // none is set); Set replaces it. Neither touches the material.
    void GetPropertyBlock(PropertyBlock& out) const { out = m_block; }
    void SetPropertyBlock(const PropertyBlock& block) { m_block = block; }
    bool HasPropertyBlock() const { return !m_block.IsEmpty(); }
    const PropertyBlock& Properties() const { return m_block; }

    Bounds WorldBounds() const override;

    // Never moves or changes: the GL renderer may merge it with other static
    // renderers of the same surface into one draw (see StaticBatcher). Moving or
    // changing one anyway is correct, only slower (its batch is rebuilt).
    bool IsStatic = false;
    bool IsStaticCandidate() const override { return IsStatic; }

    // Scene-file conveniences: a colour and texture that make this renderer's own
    // material when no shared one is given.
    Color FileColor() const { return m_fileColor; }
    void SetFileColor(const Color& c);
    const TexturePtr& FileTexture() const { return m_fileTexture; }
    void SetFileTexture(TexturePtr t);

private:
    friend class StaticBatcher;
    void Collect(std::vector<DrawItem>& items, std::vector<BillboardItem>& billboards) override;
    const MaterialPtr& EffectiveMaterial();

    mutable MeshPtr m_mesh;
    std::string m_primitive;
    Vec3 m_size{1};
    MaterialPtr m_shared;
    MaterialPtr m_instance;
    PropertyBlock m_block;
    Color m_fileColor{1};
    TexturePtr m_fileTexture;
    bool m_fileMaterialDirty = false;
};

// Shared procedural meshes by primitive name and size; null for an unknown name.
MeshPtr PrimitiveMesh(std::string_view primitive, const Vec3& size);

} // namespace bl
