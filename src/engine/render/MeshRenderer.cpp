#include "engine/render/MeshRenderer.h"

#include <map>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/render/MeshBuilder.h"

namespace bl {

MeshPtr PrimitiveMesh(std::string_view primitive, const Vec3& size) {
    // Shared by name and size: a level full of identical props uploads one mesh.
    static std::map<std::tuple<std::string, float, float, float>, std::weak_ptr<bl::Mesh>> cache;
    const auto key = std::make_tuple(std::string(primitive), size.x, size.y, size.z);
    if (auto it = cache.find(key); it != cache.end())
        if (auto m = it->second.lock()) return m;
    MeshPtr m;
    if (primitive == "Box")
        m = MeshBuilder::Box(size);
    else if (primitive == "RoundedBox")
        m = MeshBuilder::RoundedBox(size, 0.15f * std::min({size.x, size.y, size.z}), 3);
    else if (primitive == "Cylinder")
        m = MeshBuilder::Cylinder(0.5f * size.x, size.y, 24);
    else if (primitive == "Sphere")
        m = MeshBuilder::Sphere(0.5f * size.x, 24, 16);
    else if (primitive == "Capsule")
        m = MeshBuilder::Capsule(0.5f * size.x, size.y, 24, 8);
    else if (primitive == "Plane")
        m = MeshBuilder::Plane(size.x, size.z, 1, 1);
    else if (primitive == "Quad")
        m = MeshBuilder::Quad(size.x, size.y);
    if (m) cache[key] = m;
    // A renderer read from a file gets its primitive before its size (fields in name
    // order, copies in the order they are declared), so each one builds the unit-size
    // mesh first and drops it at once: keeping that one mesh per primitive alive saves
    // a build per renderer at load (a sphere is 400 vertices).
    // Never destroyed: a mesh released after the GPU queue's own static is gone would
    // reach for it.
    if (m && size == Vec3(1.0f)) {
        static auto* unitMeshes = new std::map<std::string, MeshPtr, std::less<>>;
        (*unitMeshes)[std::string(primitive)] = m;
    }
    return m;
}

const MeshPtr& MeshRenderer::Mesh() const {
    if (!m_mesh && !m_primitive.empty()) m_mesh = PrimitiveMesh(m_primitive, m_size);
    return m_mesh;
}

void MeshRenderer::SetMesh(MeshPtr mesh) {
    m_mesh = std::move(mesh);
    // Otherwise a later SetSize would replace the given mesh with the old primitive.
    m_primitive.clear();
    MarkStaticDataChanged();
}

// Primitive meshes are made (or found shared) when set, at load, rather than on the
// first frame the renderer is drawn: objects switched on along a level would
// otherwise build meshes mid-drive.
void MeshRenderer::SetPrimitive(const std::string& name) {
    m_primitive = name;
    m_mesh = m_primitive.empty() ? nullptr : PrimitiveMesh(m_primitive, m_size);
    MarkStaticDataChanged();
}

void MeshRenderer::SetSize(const Vec3& size) {
    m_size = size;
    if (!m_primitive.empty()) m_mesh = PrimitiveMesh(m_primitive, m_size);
    MarkStaticDataChanged();
}

void MeshRenderer::SetSharedMaterial(MaterialPtr material) {
    m_shared = std::move(material);
    // Both resets are needed: a remaining instance or a pending file colour would win over the new
    // material in EffectiveMaterial.
    m_instance.reset();
    m_fileMaterialDirty = false;
}

const MaterialPtr& MeshRenderer::Material() {
    if (!m_instance) {
        const MaterialPtr& base = EffectiveMaterial();
        // From here on the renderer no longer follows changes to the shared material, and file
        // colours set later have no effect while the instance exists.
        m_instance = base ? base->Clone() : bl::Material::Create(Colors::White);
    }
    return m_instance;
}

void MeshRenderer::SetFileColor(const Color& c) {
    m_fileColor = c;
    m_fileMaterialDirty = true;
}

void MeshRenderer::SetFileTexture(TexturePtr t) {
    m_fileTexture = std::move(t);
    m_fileMaterialDirty = true;
}

const MaterialPtr& MeshRenderer::EffectiveMaterial() {
    if (m_instance) return m_instance;
    if (m_fileMaterialDirty || !m_shared) {
        // No shared material given, or the file set a colour/texture: this renderer
        // gets a material of its own made from those values.
        auto m = bl::Material::Create(m_fileColor);
        m->MainTexture = m_fileTexture;
        // Replaces only this renderer's pointer; others using the former shared material keep it
        // unchanged.
        m_shared = std::move(m);
        m_fileMaterialDirty = false;
    }
    return m_shared;
}

Bounds MeshRenderer::WorldBounds() const {
    const MeshPtr& m = Mesh();
    if (!m) return Bounds{};
    return CachedWorldBounds(m->LocalBounds());
}

void MeshRenderer::Collect(std::vector<DrawItem>& items, std::vector<BillboardItem>&) {
    const MeshPtr& m = Mesh();
    const MaterialPtr& mat = EffectiveMaterial();
    if (!m || !mat) return;
    const Transform& t = *transform();
    DrawItem& item = items.emplace_back();
    // The item borrows raw pointers to the mesh, the material and this renderer's block, so all
    // three must stay alive and in place until the item has been used.
    item.MeshRef = m.get();
    item.MaterialRef = mat.get();
    item.Block = m_block.IsEmpty() ? nullptr : &m_block;
    item.Model = t.LocalToWorldMatrix();
    item.WorldBounds = CachedWorldBounds(t, m->LocalBounds());
    item.Layer = gameObject()->layer;
    item.CastShadows = CastShadows;
}

} // namespace bl
