/*
 * Samples a spline at even distances and builds a ribbon mesh from the points. Start builds it
 * once; after that LateUpdate compares the spline's version and this object's matrix with those of
 * the last build and calls Rebuild when either differs. Rebuild refills the same mesh object and
 * gives it to the MeshRenderer, if the object has one.
 */
#include "engine/spline/PathMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"

namespace bl {

Spline* PathMesh::Source() {
    if (spline) return spline.Get();
    return gameObject()->GetComponent<Spline>();
}

void PathMesh::Start() { Rebuild(); }

void PathMesh::LateUpdate() {
    Spline* s = Source();
    if (!s) return;
    // The ribbon lives in this object's space, so moving the route object (or the
    // spline object) also needs a rebuild.
    const Mat4 pose = transform()->LocalToWorldMatrix();
    if (s->Version() != m_builtVersion || pose != m_builtFor) Rebuild();
}

void PathMesh::Rebuild() {
    Spline* s = Source();
    if (!s) {
        Log::Warn("PathMesh on '" + gameObject()->name + "': no spline to follow");
        return;
    }
    // Recorded before the early returns below, so a route that cannot be drawn is not tried, and
    // warned about, again every frame until something changes.
    m_builtVersion = s->Version();
    m_builtFor = transform()->LocalToWorldMatrix();
    if (s->PointCount() < 2) return;
    const float length = s->Length();
    if (!std::isfinite(length) || !std::isfinite(sampleSpacing)) {
        Log::Warn("PathMesh on '" + gameObject()->name +
                  "': the route or its sample spacing is not finite; no ribbon");
        // Empties the earlier ribbon so that a stale one does not stay on screen; the renderer
        // keeps the same mesh pointer.
        if (m_mesh) {
            m_mesh->Vertices.clear();
            m_mesh->Indices.clear();
            m_mesh->MarkChanged();
        }
        return;
    }
    // A route far longer than any level would otherwise cost memory by the gigabyte:
    // past MaxSamples the cross-sections spread out instead.
    const float spacing = std::max({0.05f, sampleSpacing, length / float(MaxSamples)});
    // True only when the length limit set the spacing: at 1 m sampling, a 50000 m route needs
    // 50000 / 20000 = 2.5 m. The 0.05 floor also covers a zero or negative setting.
    if (spacing > std::max(0.05f, sampleSpacing) && !m_warnedLength) {
        Log::Warnf(
            "PathMesh on '{}': the route is {:.0f} m long; drawn with {} cross-sections {:.1f} m apart",
            gameObject()->name, length, MaxSamples, spacing);
        m_warnedLength = true;
    }
    // Rounding up keeps the gaps within the spacing: 10.5 m at 1 m gives 11 steps and so 12
    // points.
    const int steps = std::clamp(int(std::ceil(length / spacing)), 1, MaxSamples);
    m_points.clear();
    m_points.reserve(size_t(steps) + 1);
    Transform* t = transform();
    for (int i = 0; i <= steps; ++i) {
        Vec3 world = s->EvaluatePositionAtDistance(length * float(i) / float(steps));
        world.y += heightOffset;
        // The lift is applied along world up, before the conversion, so a tilted object does not
        // push the ribbon sideways.
        m_points.push_back(t->InverseTransformPoint(world));
    }
    if (!m_mesh) m_mesh = std::make_shared<bl::Mesh>("PathMesh:" + gameObject()->name);
    MeshBuilder::BuildRibbon(*m_mesh, m_points, width, std::max(0.01f, uvTile));
    if (auto* r = gameObject()->GetComponent<MeshRenderer>()) {
        if (r->Mesh() != m_mesh) r->SetMesh(m_mesh);
    }
}

void RegisterPathMeshComponents(ComponentRegistry& r) {
    r.Register<PathMesh>("PathMesh", [](FieldSet<PathMesh>& f) {
        f.Field("spline", &PathMesh::spline)
            .Field("width", &PathMesh::width)
            .Field("uvTile", &PathMesh::uvTile)
            .Field("sampleSpacing", &PathMesh::sampleSpacing)
            .Field("heightOffset", &PathMesh::heightOffset);
    });
}

} // namespace bl
