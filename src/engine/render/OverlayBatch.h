#pragma once
// Screen-space 2D drawing for the UI: quads in pixels (origin top-left, y down),
// per-vertex colour, a clip rectangle, and SDF shapes (rounded rectangle, circle,
// ring) evaluated per pixel so edges stay crisp at any size. Commands are kept in
// submission order; a new batch starts only when the texture or the clip changes
// (untextured quads join any run), so a typical screen is a handful of draw calls. Reuse one batch object per
// frame (Begin clears it but keeps its memory).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/Device.h"
#include "engine/render/Texture.h"

namespace bl {

struct OverlayRect {
    float X = 0, Y = 0, Width = 0, Height = 0; // pixels
};

enum class OverlayShape : uint8_t {
    Rect,        // plain (textured) quad
    RoundedRect, // corner radius; thickness > 0 draws only the outline
    Circle,      // disc of the rect's smaller side (a stadium for a non-square rect)
    Ring,        // circle outline of the given thickness
};

struct OverlayVertex {
    Vec2 Position; // pixels
    Vec2 UV;
    uint32_t Rgba; // packed 8-bit RGBA (R in the lowest byte)
    Vec2 Local;    // pixels from the shape's centre (SDF)
    Vec4 Shape;    // half width, half height, corner radius, outline thickness
    float Mode;    // 0 texture, 1 alpha-only texture (R8 font atlas), 2 SDF shape;
                   // + kOverlayUntextured: the texture is not sampled (white)
};
inline constexpr float kOverlayUntextured = 4.f;

struct OverlayCommand {
    const Texture* TextureRef = nullptr; // null = white
    PixelRect Clip;                      // pixels, top-left origin
    bool Clipped = false;
    uint32_t FirstIndex = 0;
    uint32_t IndexCount = 0;
};

class OverlayBatch {
public:
    OverlayBatch();

    // Starts a frame of `widthPx` x `heightPx`; drops previous contents.
    void Begin(int widthPx, int heightPx);
    int ScreenWidth() const { return m_width; }
    int ScreenHeight() const { return m_height; }

    // Clip stack: each push intersects with the current clip.
    void PushClip(const PixelRect& rect);
    void PopClip();
    bool HasClip() const { return !m_clips.empty(); }
    const PixelRect& CurrentClip() const;

    void DrawRect(const OverlayRect& r, const Color& color);
    // Textured quad; `uv` is (u0, v0, u1, v1) with v0 the top edge.
    void DrawImage(const OverlayRect& r, const Texture* texture, const Color& color = Colors::White,
                   const Vec4& uv = Vec4(0, 0, 1, 1));
    // Per-corner colours: top-left, top-right, bottom-right, bottom-left.
    void DrawGradient(const OverlayRect& r, const Color corners[4], const Texture* texture = nullptr,
                      const Vec4& uv = Vec4(0, 0, 1, 1));
    // A glyph or image from a single-channel atlas (R8): colour with the atlas as alpha.
    void DrawGlyph(const OverlayRect& r, const Texture* atlas, const Vec4& uv, const Color& color);
    // SDF shape; `texture` (optional) is shown inside it, masked by the shape.
    void DrawShape(const OverlayRect& r, OverlayShape shape, const Color& color, float cornerRadius = 0,
                   float thickness = 0, const Texture* texture = nullptr, const Vec4& uv = Vec4(0, 0, 1, 1));
    // Free quad (rotated images, the steering wheel): corners clockwise from the
    // top-left as the image is seen, in pixels; SDF shape evaluated in the quad's
    // own frame of `size` pixels.
    void DrawQuad(const Vec2 corners[4], const Texture* texture, const Color& color,
                  const Vec4& uv = Vec4(0, 0, 1, 1), OverlayShape shape = OverlayShape::Rect,
                  const Vec2& size = Vec2(0), float cornerRadius = 0, float thickness = 0);

    const std::vector<OverlayVertex>& Vertices() const { return m_vertices; }
    const std::vector<uint32_t>& Indices() const { return m_indices; }
    const std::vector<OverlayCommand>& Commands() const { return m_commands; }
    int QuadCount() const { return int(m_indices.size() / 6); }

    static uint32_t Pack(const Color& c);

private:
    void Append(const Vec2 pos[4], const Vec2 uvs[4], const uint32_t rgba[4], const Vec2 local[4],
                const Vec4& shape, float mode, const Texture* texture);

    int m_width = 0;
    int m_height = 0;
    std::vector<OverlayVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<OverlayCommand> m_commands;
    std::vector<PixelRect> m_clips;
};

} // namespace bl
