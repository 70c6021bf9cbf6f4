/*
 * Builds vertex and index arrays for basic shapes and for strips along a path. Each builder clamps
 * its step counts, appends vertices with normal and UV, joins them into triangles by index
 * arithmetic, and calls MarkChanged last so that bounds and version match the finished arrays.
 * Vertices are repeated wherever a normal or UV has to jump, so the index formulas depend on the
 * exact order in which vertices were pushed.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bl::MeshBuilder {
namespace {

constexpr float kPi = 3.14159265358979f;

// Here u and v are half-edges, so the face spans 2u by 2v. The corners run counter-clockwise
// around n only if u x v points along n.
void AddQuadFace(Mesh& m, const Vec3& center, const Vec3& u, const Vec3& v, const Vec3& n) {
    // Taken before the pushes, so the face's indices start at its own first vertex when the mesh
    // already has others.
    const uint32_t base = uint32_t(m.Vertices.size());
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vec3 ps[4] = {center - u - v, center + u - v, center + u + v, center - u + v};
    for (int i = 0; i < 4; ++i) m.Vertices.push_back({ps[i], n, uvs[i], Colors::White});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.Indices.push_back(base + i);
}

// The six faces as (normal, u, v) with u x v = normal.
struct Face {
    Vec3 n, u, v;
};
const Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

// Rows of (polar angle, y offset) joined into quads; used by sphere and capsule.
void LatLong(Mesh& m, float radius, int segments, const std::vector<std::pair<float, float>>& rows) {
    // One extra column repeats the first position with U = 1; sharing the vertex would squeeze the
    // whole texture backwards into the last segment.
    const int cols = segments + 1;
    for (size_t r = 0; r < rows.size(); ++r) {
        const float phi = rows[r].first;
        for (int i = 0; i <= segments; ++i) {
            const float theta = 2 * kPi * float(i) / float(segments);
            // phi runs from 0 at the top to pi at the bottom, and theta starts at +Z and turns
            // towards +X.
            const Vec3 n(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
            const Vec2 uv(float(i) / float(segments), 1.f - float(r) / float(rows.size() - 1));
            m.Vertices.push_back({n * radius + Vec3(0, rows[r].second, 0), glm::normalize(n), uv, Colors::White});
        }
    }
    // Index of the last band, whose lower row is the bottom pole. Needs at least two rows; the
    // callers' clamps give three or more.
    const size_t last = rows.size() - 2;
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        for (int i = 0; i < segments; ++i) {
            const uint32_t up0 = uint32_t(r * cols + i), up1 = up0 + 1;
            const uint32_t lo0 = uint32_t((r + 1) * cols + i), lo1 = lo0 + 1;
            // Pole rows collapse to a point; leave out the zero-area triangle there.
            if (r != last) m.Indices.insert(m.Indices.end(), {lo0, lo1, up1});
            if (r != 0) m.Indices.insert(m.Indices.end(), {lo0, up1, up0});
        }
    }
}

} // namespace

MeshPtr Box(const Vec3& size) {
    auto m = std::make_shared<Mesh>("Box");
    const Vec3 h = size * 0.5f;
    // The products are per component, so each axis vector picks up its own half-size. Faces share
    // no vertices, which keeps the edges hard: 24 vertices in all.
    for (const Face& f : kFaces) AddQuadFace(*m, f.n * h, f.u * h, f.v * h, f.n);
    m->MarkChanged();
    return m;
}

// Lays a grid over each box face, then pulls every grid point onto the rounded surface.
// Neighbouring faces compute matching positions and normals along their common edge, so shading
// runs on smoothly although the vertices are separate.
MeshPtr RoundedBox(const Vec3& size, float radius, int segments) {
    segments = std::max(1, segments);
    const Vec3 h = size * 0.5f;
    // A larger radius would turn the inner box inside out and break the clamp further down.
    radius = std::clamp(radius, 0.f, std::min({h.x, h.y, h.z}));
    if (radius <= 0.f) return Box(size);
    auto m = std::make_shared<Mesh>("RoundedBox");
    const Vec3 inner = h - Vec3(radius);
    // Per face a grid whose lines bunch up in the rounded bands so the curve gets
    // `segments` steps whatever the box size.
    for (const Face& f : kFaces) {
        // The axis vectors may be negative, hence abs to get the plain half-size along each.
        const float hu = std::abs(glm::dot(f.u, h)), hv = std::abs(glm::dot(f.v, h)), hn = std::abs(glm::dot(f.n, h));
        // Gives 2 * (segments + 1) positions, dense at both ends with one wide step between. For
        // half 0.5, radius 0.1 and 2 segments: -0.5, -0.45, -0.4, 0.4, 0.45, 0.5.
        auto coords = [&](float half) {
            std::vector<float> c;
            for (int i = 0; i <= segments; ++i) c.push_back(-half + radius * float(i) / float(segments));
            for (int i = 0; i <= segments; ++i) c.push_back(half - radius + radius * float(i) / float(segments));
            return c;
        };
        const std::vector<float> cu = coords(hu), cv = coords(hv);
        const uint32_t base = uint32_t(m->Vertices.size());
        const int nu = int(cu.size()), nv = int(cv.size());
        for (int j = 0; j < nv; ++j) {
            for (int i = 0; i < nu; ++i) {
                const Vec3 p = f.n * hn + f.u * cu[i] + f.v * cv[j];
                // q is the nearest point of the inner box, and the surface lies exactly one radius
                // away from it. In the flat middle p - q runs along the face normal; at a box edge
                // it has two equal parts, so the normal leans 45 degrees, where the next face
                // takes over.
                const Vec3 q = glm::clamp(p, -inner, inner);
                const Vec3 d = p - q;
                const float len = glm::length(d);
                const Vec3 n = len > 1e-9f ? d / len : f.n;
                const Vec2 uv((cu[i] + hu) / (2 * hu), (cv[j] + hv) / (2 * hv));
                m->Vertices.push_back({q + n * radius, n, uv, Colors::White});
            }
        }
        for (int j = 0; j + 1 < nv; ++j) {
            for (int i = 0; i + 1 < nu; ++i) {
                const uint32_t a = base + uint32_t(j * nu + i), b = a + 1, c = a + uint32_t(nu) + 1, d = a + uint32_t(nu);
                // The duplicated grid lines at the band borders make zero-width quads.
                if (cu[i + 1] - cu[i] < 1e-9f || cv[j + 1] - cv[j] < 1e-9f) continue;
                m->Indices.insert(m->Indices.end(), {a, b, c, a, c, d});
            }
        }
    }
    m->MarkChanged();
    return m;
}

MeshPtr Cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    auto m = std::make_shared<Mesh>("Cylinder");
    const float hy = height * 0.5f;
    // Side vertices come in bottom and top pairs, so column i owns indices 2i and 2i + 1. The last
    // column repeats the first position with U = 1.
    for (int i = 0; i <= segments; ++i) {
        const float t = 2 * kPi * float(i) / float(segments);
        const Vec3 n(std::sin(t), 0, std::cos(t));
        const float u = float(i) / float(segments);
        m->Vertices.push_back({n * radius + Vec3(0, -hy, 0), n, {u, 0}, Colors::White});
        m->Vertices.push_back({n * radius + Vec3(0, hy, 0), n, {u, 1}, Colors::White});
    }
    for (int i = 0; i < segments; ++i) {
        const uint32_t b0 = uint32_t(2 * i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        m->Indices.insert(m->Indices.end(), {b0, b1, t1, b0, t1, t0});
    }
    // The caps need their own rim vertices because their normals point along Y, not outwards.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? hy : -hy;
        const Vec3 n(0, cap == 0 ? 1.f : -1.f, 0);
        const uint32_t c = uint32_t(m->Vertices.size());
        m->Vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}, Colors::White});
        for (int i = 0; i <= segments; ++i) {
            const float t = 2 * kPi * float(i) / float(segments);
            const Vec3 p(std::sin(t) * radius, y, std::cos(t) * radius);
            m->Vertices.push_back({p, n, {0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t)}, Colors::White});
        }
        for (int i = 0; i < segments; ++i) {
            const uint32_t p0 = c + 1 + uint32_t(i), p1 = p0 + 1;
            // Rising angles run counter-clockwise seen from above, so the bottom cap swaps its rim
            // vertices to face down.
            if (cap == 0)
                m->Indices.insert(m->Indices.end(), {c, p0, p1});
            else
                m->Indices.insert(m->Indices.end(), {c, p1, p0});
        }
    }
    m->MarkChanged();
    return m;
}

MeshPtr Sphere(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    auto m = std::make_shared<Mesh>("Sphere");
    std::vector<std::pair<float, float>> rows;
    // Gives rings + 1 rows from pole to pole, all with y offset 0. With 24 segments and 16 rings
    // that makes 16 * 24 * 2 - 48 = 720 triangles, the 48 being those left out at the poles.
    for (int j = 0; j <= rings; ++j) rows.push_back({kPi * float(j) / float(rings), 0.f});
    LatLong(*m, radius, segments, rows);
    m->MarkChanged();
    return m;
}

MeshPtr Capsule(float radius, float height, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(1, rings);
    height = std::max(height, 2 * radius);
    // Distance from the origin to each hemisphere's centre: radius 0.5 and height 2 give 0.5. It
    // is 0 when the height is twice the radius, leaving a sphere.
    const float c = height * 0.5f - radius;
    auto m = std::make_shared<Mesh>("Capsule");
    std::vector<std::pair<float, float>> rows;
    // The equator appears twice, at +c and at -c, and the band LatLong puts between these two rows
    // is the straight wall.
    for (int k = 0; k <= rings; ++k) rows.push_back({0.5f * kPi * float(k) / float(rings), c});
    for (int k = 0; k <= rings; ++k) rows.push_back({0.5f * kPi + 0.5f * kPi * float(k) / float(rings), -c});
    LatLong(*m, radius, segments, rows);
    m->MarkChanged();
    return m;
}

MeshPtr Plane(float width, float depth, int subdivX, int subdivZ) {
    subdivX = std::max(1, subdivX);
    subdivZ = std::max(1, subdivZ);
    auto m = std::make_shared<Mesh>("Plane");
    for (int j = 0; j <= subdivZ; ++j) {
        for (int i = 0; i <= subdivX; ++i) {
            const float u = float(i) / float(subdivX), v = float(j) / float(subdivZ);
            m->Vertices.push_back({{(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v}, Colors::White});
        }
    }
    const uint32_t row = uint32_t(subdivX + 1);
    for (int j = 0; j < subdivZ; ++j) {
        for (int i = 0; i < subdivX; ++i) {
            const uint32_t a = uint32_t(j) * row + uint32_t(i), b = a + 1, c = a + row + 1, d = a + row;
            // X x Z points down, so the diagonal corner c comes before b to make the triangles
            // face +Y.
            m->Indices.insert(m->Indices.end(), {a, c, b, a, d, c});
        }
    }
    m->MarkChanged();
    return m;
}

MeshPtr Quad(float width, float height) {
    auto m = std::make_shared<Mesh>("Quad");
    const Vec3 n(0, 0, -1);
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // X runs against U, which makes the order 0, 1, 2 counter-clockwise around the -Z normal.
    for (const Vec2& uv : uvs)
        m->Vertices.push_back({{(0.5f - uv.x) * width, (uv.y - 0.5f) * height, 0}, n, uv, Colors::White});
    m->Indices = {0, 1, 2, 0, 2, 3};
    m->MarkChanged();
    return m;
}

void BuildRibbon(Mesh& m, std::span<const Vec3> points, float width, float tileLength, const Vec3& up) {
    m.Vertices.clear();
    m.Indices.clear();
    // Still marked as changed, so a strip that shrinks to nothing gets a new version and empty
    // bounds.
    if (points.size() < 2) {
        m.MarkChanged();
        return;
    }
    if (tileLength <= 0) tileLength = 1;
    const size_t n = points.size();
    float along = 0;
    Vec3 lastSide(1, 0, 0);
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) along += glm::length(points[i] - points[i - 1]);
        // The direction at an inner point runs from its previous to its next neighbour, which
        // averages the bend; the end points use their single segment. It is zero if those
        // neighbours coincide, and +Z then stands in.
        Vec3 t = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
        const float tl = glm::length(t);
        t = tl > 1e-9f ? t / tl : Vec3(0, 0, 1);
        Vec3 side = glm::cross(up, t);
        const float sl = glm::length(side);
        // A vertical tangent has no sideways direction of its own; keep the last one.
        side = sl > 1e-6f ? side / sl : lastSide;
        lastSide = side;
        Vec3 normal = glm::cross(t, side);
        const float nl = glm::length(normal);
        // Falls back to up if the kept side is parallel to the path, as for a first segment along
        // X with up also along X.
        normal = nl > 1e-9f ? normal / nl : up;
        // With points at 0, 3 and 5 metres and a tile length of 2, U becomes 0, 1.5 and 2.5.
        const float u = along / tileLength;
        m.Vertices.push_back({points[i] + side * (width * 0.5f), normal, {u, 0}, Colors::White});
        m.Vertices.push_back({points[i] - side * (width * 0.5f), normal, {u, 1}, Colors::White});
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const uint32_t l0 = uint32_t(2 * i), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        m.Indices.insert(m.Indices.end(), {l0, r0, r1, l0, r1, l1});
    }
    m.MarkChanged();
}

MeshPtr Ribbon(std::span<const Vec3> points, float width, float tileLength, const Vec3& up) {
    auto m = std::make_shared<Mesh>("Ribbon");
    BuildRibbon(*m, points, width, tileLength, up);
    return m;
}

} // namespace bl::MeshBuilder
