#pragma once
// Builds a flat ribbon mesh along a spline (the route line drawn on the road) and
// hands it to the MeshRenderer on the same object. The mesh is rebuilt whenever the
// spline's Version() moves, so editing route points at run time (Level.SetPathPos)
// redraws the ribbon on the next frame.
#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"
#include "engine/spline/Spline.h"

namespace bl {

class ComponentRegistry;

class PathMesh : public Behaviour {
public:
    std::string_view TypeName() const override { return "PathMesh"; }

    Ref<Spline> spline;        // none = the Spline on this object
    float width = 3.f;         // metres across the ribbon
    float uvTile = 5.f;        // metres per texture repeat along the route
    float sampleSpacing = 1.f; // metres between ribbon cross-sections
    float heightOffset = 0.03f; // lifted above the spline so the road does not hide it

    // Cross-sections at most: a longer route is sampled more coarsely.
    static constexpr int MaxSamples = 20000;

    const MeshPtr& Mesh() const { return m_mesh; }
    // Rebuilds now (also done automatically when the spline changes).
    void Rebuild();
    int BuiltVersion() const { return m_builtVersion; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Spline* Source();
    MeshPtr m_mesh;
    std::vector<Vec3> m_points;
    int m_builtVersion = -1;
    bool m_warnedLength = false;
    Mat4 m_builtFor{0.0f};
};

// Registers PathMesh ("PathMesh": spline, width, uvTile, sampleSpacing, heightOffset).
void RegisterPathMeshComponents(ComponentRegistry& registry);

} // namespace bl
