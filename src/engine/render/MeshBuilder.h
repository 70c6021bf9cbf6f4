#pragma once
// Procedural meshes, centred on the origin, Y up, counter-clockwise front faces,
// unit-length normals. Sizes in metres.
#include <span>

#include "engine/render/Mesh.h"

namespace bl::MeshBuilder {

MeshPtr Box(const Vec3& size = Vec3(1));
// A box whose edges and corners are rounded with `radius` (clamped to half the
// smallest side); `segments` steps per rounded edge.
MeshPtr RoundedBox(const Vec3& size, float radius, int segments = 4);
// Axis along Y.
MeshPtr Cylinder(float radius = 0.5f, float height = 1.f, int segments = 24);
MeshPtr Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Axis along Y; `height` is the full length including both caps (at least 2 radius).
// `rings` latitude steps per hemisphere.
MeshPtr Capsule(float radius = 0.5f, float height = 2.f, int segments = 24, int rings = 8);
// In the XZ plane, normal +Y; UV (0,0) at (-x,-z).
MeshPtr Plane(float width = 10.f, float depth = 10.f, int subdivX = 1, int subdivZ = 1);
// In the XY plane, facing -Z (towards a camera behind it), 1 x 1, for sprites.
MeshPtr Quad(float width = 1.f, float height = 1.f);
// A flat strip along `points` (at least 2), `width` wide, lying across `up`.
// U runs along the path: one texture repeat per `tileLength` metres (so a scrolling
// "_Offset".x moves the texture along the path); V runs 0 (left) to 1 (right).
MeshPtr Ribbon(std::span<const Vec3> points, float width, float tileLength = 1.f, const Vec3& up = Vec3(0, 1, 0));
// Fills an existing mesh (for path meshes rebuilt at run time); same contract.
void BuildRibbon(Mesh& mesh, std::span<const Vec3> points, float width, float tileLength = 1.f,
                 const Vec3& up = Vec3(0, 1, 0));

} // namespace bl::MeshBuilder
