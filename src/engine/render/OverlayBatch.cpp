/*
 * Collects a frame's 2D quads into one vertex list, one index list and a list of draw commands.
 * Begin empties them, the draw calls work out corners, UVs, packed colours and shape data, and all
 * of them end in Append, which either extends the last command or opens a new one. The clip stack
 * is read at the moment of each draw, so a push or pop affects only the quads that come after it.
 */
#include "engine/render/OverlayBatch.h"

#include <algorithm>
#include <cmath>

namespace bl {

// Room for 1024 quads, at 4 vertices and 6 indices each, before the lists have to grow.
OverlayBatch::OverlayBatch() {
    m_vertices.reserve(4096);
    m_indices.reserve(6144);
    m_commands.reserve(64);
}

uint32_t OverlayBatch::Pack(const Color& c) {
    // Clamping first keeps a channel within its 8 bits, so an overbright colour can't spill into
    // the next one. 0.5 becomes 127.5 and rounds to 128.
    auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

void OverlayBatch::Begin(int widthPx, int heightPx) {
    m_width = widthPx;
    m_height = heightPx;
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
    // Dropping leftover clips keeps a push without its pop from cutting the next frame.
    m_clips.clear();
}

void OverlayBatch::PushClip(const PixelRect& rect) {
    PixelRect r = rect;
    if (!m_clips.empty()) {
        const PixelRect& c = m_clips.back();
        const int x0 = std::max(r.X, c.X), y0 = std::max(r.Y, c.Y);
        const int x1 = std::min(r.X + r.Width, c.X + c.Width), y1 = std::min(r.Y + r.Height, c.Y + c.Height);
        // Pushing (80, 10, 40 x 60) inside (0, 0, 100 x 50) leaves (80, 10, 20 x 40). Rectangles
        // that don't meet get size 0 rather than a negative one, and Append then drops whatever is
        // drawn under them.
        r = PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    m_clips.push_back(r);
}

void OverlayBatch::PopClip() {
    if (!m_clips.empty()) m_clips.pop_back();
}

// The empty rectangle returned without a clip looks like a clip of no area; HasClip tells the two
// apart. The reference may dangle after the next push or pop.
const PixelRect& OverlayBatch::CurrentClip() const {
    static const PixelRect none{};
    return m_clips.empty() ? none : m_clips.back();
}

void OverlayBatch::Append(const Vec2 pos[4], const Vec2 uvs[4], const uint32_t rgba[4], const Vec2 local[4],
                          const Vec4& shape, float mode, const Texture* texture) {
    if (!m_clips.empty() && (m_clips.back().Width <= 0 || m_clips.back().Height <= 0)) return; // clipped away
    const bool clipped = !m_clips.empty();
    const PixelRect clip = clipped ? m_clips.back() : PixelRect{};
    if (texture == Texture::White().get()) texture = nullptr;
    // Untextured quads (panels, shapes, outlines) ignore the texture in the shader, so
    // they join whatever run they fall in: labels on panels are one draw instead of a
    // glyph run and a shape run alternating. A run of untextured quads takes on the
    // first texture drawn into it.
    if (!texture) mode += kOverlayUntextured;
    OverlayCommand* last = m_commands.empty() ? nullptr : &m_commands.back();
    const bool sameClip = last && last->Clipped == clipped && (!clipped || last->Clip == clip);
    if (sameClip && texture && !last->TextureRef) last->TextureRef = texture;
    // Example under one clip: a panel, a glyph from atlas A, another panel, then an image B. The
    // panel opens a command without texture, the glyph gives it A, the second panel joins, and B
    // opens the second command. With no command yet, sameClip is false, so last isn't
    // dereferenced.
    if (!sameClip || (texture && last->TextureRef != texture))
        m_commands.push_back({texture, clip, clipped, uint32_t(m_indices.size()), 0});
    const uint32_t base = uint32_t(m_vertices.size());
    // Render targets are stored bottom row first (GL); images top row first.
    const bool flip = texture && texture->IsRenderTarget();
    for (int i = 0; i < 4; ++i) {
        const Vec2 uv = flip ? Vec2(uvs[i].x, 1.f - uvs[i].y) : uvs[i];
        m_vertices.push_back({pos[i], uv, rgba[i], local[i], shape, mode});
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2. QuadCount relies on there
    // being exactly six indices per quad.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m_indices.push_back(base + i);
    m_commands.back().IndexCount += 6;
}

namespace {

// Corners run clockwise from the top left, the same order as in UvCorners and the colour arrays,
// since Append pairs them by index.
void RectCorners(const OverlayRect& r, Vec2 pos[4], Vec2 local[4]) {
    pos[0] = {r.X, r.Y};
    pos[1] = {r.X + r.Width, r.Y};
    pos[2] = {r.X + r.Width, r.Y + r.Height};
    pos[3] = {r.X, r.Y + r.Height};
    const Vec2 h(r.Width * 0.5f, r.Height * 0.5f);
    local[0] = {-h.x, -h.y};
    local[1] = {h.x, -h.y};
    local[2] = {h.x, h.y};
    local[3] = {-h.x, h.y};
}

void UvCorners(const Vec4& uv, Vec2 uvs[4]) {
    uvs[0] = {uv.x, uv.y};
    uvs[1] = {uv.z, uv.y};
    uvs[2] = {uv.z, uv.w};
    uvs[3] = {uv.x, uv.w};
}

float ModeFor(const Texture* t) {
    return t && t->Format() == TextureFormat::R8 ? 1.f : 0.f;
}

} // namespace

void OverlayBatch::DrawRect(const OverlayRect& r, const Color& color) {
    DrawImage(r, nullptr, color);
}

void OverlayBatch::DrawImage(const OverlayRect& r, const Texture* texture, const Color& color,
                             const Vec4& uv) {
    const Color c[4] = {color, color, color, color};
    DrawGradient(r, c, texture, uv);
}

void OverlayBatch::DrawGradient(const OverlayRect& r, const Color corners[4], const Texture* texture,
                                const Vec4& uv) {
    Vec2 pos[4], local[4], uvs[4];
    RectCorners(r, pos, local);
    UvCorners(uv, uvs);
    const uint32_t rgba[4] = {Pack(corners[0]), Pack(corners[1]), Pack(corners[2]), Pack(corners[3])};
    Append(pos, uvs, rgba, local, Vec4(r.Width * 0.5f, r.Height * 0.5f, 0, 0), ModeFor(texture), texture);
}

void OverlayBatch::DrawGlyph(const OverlayRect& r, const Texture* atlas, const Vec4& uv, const Color& color) {
    Vec2 pos[4], local[4], uvs[4];
    RectCorners(r, pos, local);
    UvCorners(uv, uvs);
    const uint32_t p = Pack(color);
    const uint32_t rgba[4] = {p, p, p, p};
    // Mode 1 is passed outright, so the atlas is read as alpha whatever its format.
    Append(pos, uvs, rgba, local, Vec4(r.Width * 0.5f, r.Height * 0.5f, 0, 0), 1.f, atlas);
}

void OverlayBatch::DrawShape(const OverlayRect& r, OverlayShape shape, const Color& color, float cornerRadius,
                             float thickness, const Texture* texture, const Vec4& uv) {
    const Vec2 corners[4] = {
        {r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X, r.Y + r.Height}};
    DrawQuad(corners, texture, color, uv, shape, Vec2(r.Width, r.Height), cornerRadius, thickness);
}

void OverlayBatch::DrawQuad(const Vec2 corners[4], const Texture* texture, const Color& color, const Vec4& uv,
                            OverlayShape shape, const Vec2& size, float cornerRadius, float thickness) {
    Vec2 uvs[4];
    UvCorners(uv, uvs);
    Vec2 sz = size;
    // If either side of the size is missing, both are measured along the top and left edges, which
    // also holds for a rotated quad.
    if (sz.x <= 0 || sz.y <= 0)
        sz = Vec2(glm::length(corners[1] - corners[0]), glm::length(corners[3] - corners[0]));
    const Vec2 h = sz * 0.5f;
    const Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    const uint32_t p = Pack(color);
    const uint32_t rgba[4] = {p, p, p, p};
    float mode = ModeFor(texture);
    float radius = 0;
    switch (shape) {
    case OverlayShape::Rect:
        break;
    case OverlayShape::RoundedRect:
        mode = 2;
        // A corner can't be rounder than half the shorter side: a 100 x 40 rectangle allows at
        // most 20.
        radius = std::clamp(cornerRadius, 0.f, std::min(h.x, h.y));
        break;
    case OverlayShape::Circle:
    case OverlayShape::Ring:
        mode = 2;
        radius = std::min(h.x, h.y);
        break;
    }
    if (shape == OverlayShape::Circle) thickness = 0;
    // Thickness 0 means a filled shape, so a ring without one gets 1 pixel to remain an outline,
    // while a circle has any thickness removed above.
    if (shape == OverlayShape::Ring && thickness <= 0) thickness = 1;
    Append(corners, uvs, rgba, local, Vec4(h.x, h.y, radius, std::max(0.f, thickness)), mode, texture);
}

} // namespace bl
