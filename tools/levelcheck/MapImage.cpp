/*
 * A small software canvas: a row-by-row buffer of four bytes per pixel, with shapes, text,
 * copying, scaling and PNG output. Shapes decide for each pixel by its centre, without smoothing,
 * while text is smoothed through glyph coverage. The drawing calls end in Blend or Set, which drop
 * pixels outside the image, so callers may draw across the edges. Text and TextWidth share font
 * data that Face loads on first use and keeps until the program ends.
 */
#include "MapImage.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include "engine/text/Font.h"

namespace {

// Returns -1 for a character that is not a hex digit, which Hex tests for.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Adding 127 rounds to the nearest value instead of down. The ends are exact: a = 0 gives dst and
// a = 255 gives src.
std::uint8_t Mix(std::uint8_t dst, std::uint8_t src, int a) {
    return static_cast<std::uint8_t>((src * a + dst * (255 - a) + 127) / 255);
}

float SegmentDistance(float px, float py, PixelPoint a, PixelPoint b) {
    const float dx = b.X - a.X, dy = b.Y - a.Y;
    const float len2 = dx * dx + dy * dy;
    // The nearest point on the line, held between the two ends, which gives strokes round caps.
    // Equal end points would divide by zero; t = 0 measures from a and draws a dot.
    float t = len2 > 1e-12f ? ((px - a.X) * dx + (py - a.Y) * dy) / len2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    return std::hypot(px - (a.X + t * dx), py - (a.Y + t * dy));
}

// The Latin face of the game's fonts (the build's fonts/NotoSans-*.ttf), read once;
// stb_truetype reads the files directly, which are trusted here (a tool, not the
// game's content, and only Latin captions).
struct FaceFile {
    // Info keeps a pointer into these bytes, so they must not change or move after stbtt_InitFont.
    std::vector<unsigned char> Data;
    stbtt_fontinfo Info{};
    bool Ok = false;
};

const FaceFile& Face(bool bold) {
    static std::unique_ptr<FaceFile> faces[2];
    auto& face = faces[bold ? 1 : 0];
    // A file that could not be read is remembered too, with Ok false, and is not tried again.
    if (!face) {
        face = std::make_unique<FaceFile>();
        std::ifstream in(bl::Font::DefaultPath(bold), std::ios::binary);
        face->Data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The empty test comes first because stb_truetype would read from the buffer without
        // knowing its length.
        face->Ok = !face->Data.empty() && stbtt_InitFont(&face->Info, face->Data.data(),
                                                         stbtt_GetFontOffsetForIndex(face->Data.data(), 0));
    }
    return *face;
}

} // namespace

// Takes '#' with six or eight hex digits; other input gives a default Rgba and no error.
Rgba Rgba::Hex(std::string_view hex) {
    if (hex.size() != 7 && hex.size() != 9) return {};
    if (hex[0] != '#') return {};
    std::uint8_t v[4] = {0, 0, 0, 255};
    // Each step reads the two digits after i, and i / 2 is the channel. Six digits end after blue
    // and leave alpha at 255; in "#FFFFFF66" the fourth step sets it to 102.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i + 1]), lo = HexDigit(hex[i + 2]);
        if (hi < 0 || lo < 0) return {};
        v[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return {v[0], v[1], v[2], v[3]};
}

// A negative size becomes 0. The buffer's length comes from m_w and m_h, so the class must declare
// those two before m_px.
MapImage::MapImage(int width, int height, Rgba fill)
    : m_w(std::max(0, width)), m_h(std::max(0, height)), m_px(size_t(m_w) * m_h * 4) {
    Fill(fill);
}

// Outside the image the result is fully transparent, which Crop relies on.
Rgba MapImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return {0, 0, 0, 0};
    const std::uint8_t* p = &m_px[(size_t(y) * m_w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Replaces the pixel, alpha included, where Blend mixes.
void MapImage::Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    std::uint8_t* p = &m_px[(size_t(y) * m_w + x) * 4];
    p[0] = c.R, p[1] = c.G, p[2] = c.B, p[3] = c.A;
}

void MapImage::Blend(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h || c.A == 0) return;
    if (c.A == 255) return Set(x, y, c);
    std::uint8_t* p = &m_px[(size_t(y) * m_w + x) * 4];
    p[0] = Mix(p[0], c.R, c.A);
    p[1] = Mix(p[1], c.G, c.A);
    p[2] = Mix(p[2], c.B, c.A);
    // Alpha can only grow: 128 over 128 gives 192, and an opaque pixel stays opaque.
    p[3] = static_cast<std::uint8_t>(std::min(255, p[3] + (c.A * (255 - p[3]) + 127) / 255));
}

void MapImage::Fill(Rgba c) {
    for (size_t i = 0; i < m_px.size(); i += 4)
        m_px[i] = c.R, m_px[i + 1] = c.G, m_px[i + 2] = c.B, m_px[i + 3] = c.A;
}

// x1 and y1 are excluded, so 14 to 16 fills two columns. A rectangle with its ends swapped draws
// nothing.
void MapImage::FillRect(int x0, int y0, int x1, int y1, Rgba c) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, m_w), y1 = std::min(y1, m_h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Blend(x, y, c);
}

// Scanline fill by the even-odd rule: concave outlines work in either winding, and an area the
// outline covers twice stays empty.
void MapImage::FillPolygon(const std::vector<PixelPoint>& outline, Rgba c) {
    if (outline.size() < 3) return;
    float minY = outline[0].Y, maxY = outline[0].Y;
    for (const auto& p : outline)
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    const int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(m_h - 1, int(std::ceil(maxY)));
    std::vector<float> xs;
    for (int y = y0; y <= y1; ++y) {
        const float yc = y + 0.5f;
        xs.clear();
        for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            const PixelPoint a = outline[j], b = outline[i];
            // Half-open in y, so a vertex on the scanline counts once.
            if ((a.Y <= yc) == (b.Y <= yc)) continue;
            // The test above has ruled out a level edge, so the division is by a non-zero height.
            xs.push_back(a.X + (yc - a.Y) * (b.X - a.X) / (b.Y - a.Y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // A pixel is painted when its centre lies from the left crossing up to, but not
            // including, the right one: 2.3 and 5.5 paint pixels 2, 3 and 4. Shapes that share an
            // edge, such as mesh triangles, thus neither leave a gap nor paint a pixel twice.
            const int xa = std::max(0, int(std::ceil(xs[k] - 0.5f)));
            const int xb = std::min(m_w, int(std::ceil(xs[k + 1] - 0.5f)));
            for (int x = xa; x < xb; ++x)
                Blend(x, y, c);
        }
    }
}

void MapImage::FillCircle(PixelPoint centre, float radius, Rgba c) {
    // A ring at half the radius and as wide as the radius reaches from 0 to the full radius, which
    // is a disc.
    Ring(centre, radius * 0.5f, radius, c);
}

void MapImage::Ring(PixelPoint centre, float radius, float width, Rgba c) {
    const float outer = radius + width * 0.5f, inner = radius - width * 0.5f;
    const int x0 = int(std::floor(centre.X - outer)), x1 = int(std::ceil(centre.X + outer));
    const int y0 = int(std::floor(centre.Y - outer)), y1 = int(std::ceil(centre.Y + outer));
    for (int y = std::max(0, y0); y <= std::min(m_h - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(m_w - 1, x1); ++x) {
            const float d = std::hypot(x + 0.5f - centre.X, y + 0.5f - centre.Y);
            if (d <= outer && d >= inner) Blend(x, y, c);
        }
}

// Marks the pixels within half the width of the path and returns the box around them, with both
// ends included.
void MapImage::StrokeMask(const std::vector<PixelPoint>& points, float width, std::vector<std::uint8_t>& mask,
                          int& bx0, int& by0, int& bx1, int& by1) const {
    const float half = width * 0.5f;
    mask.assign(size_t(m_w) * m_h, 0);
    // The box starts inside out, so a stroke that misses the image leaves the caller's loops with
    // nothing to do.
    bx0 = m_w, by0 = m_h, bx1 = -1, by1 = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        // The last point is paired with itself, so a path of a single point still gives a dot.
        const PixelPoint a = points[i], b = points[i + 1 < points.size() ? i + 1 : i];
        const int x0 = std::max(0, int(std::floor(std::min(a.X, b.X) - half)));
        const int x1 = std::min(m_w - 1, int(std::ceil(std::max(a.X, b.X) + half)));
        const int y0 = std::max(0, int(std::floor(std::min(a.Y, b.Y) - half)));
        const int y1 = std::min(m_h - 1, int(std::ceil(std::max(a.Y, b.Y) + half)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (SegmentDistance(x + 0.5f, y + 0.5f, a, b) <= half) {
                    mask[size_t(y) * m_w + x] = 1;
                    bx0 = std::min(bx0, x), by0 = std::min(by0, y);
                    bx1 = std::max(bx1, x), by1 = std::max(by1, y);
                }
    }
}

void MapImage::Line(PixelPoint a, PixelPoint b, float width, Rgba c) {
    Polyline({a, b}, width, c);
}

void MapImage::Polyline(const std::vector<PixelPoint>& points, float width, Rgba c) {
    if (points.empty() || m_w == 0 || m_h == 0) return;
    std::vector<std::uint8_t> mask;
    int x0, y0, x1, y1;
    // Blending waits until the whole path is marked, so each pixel is mixed once. Drawn segment by
    // segment, a translucent line would be denser at its joints and crossings.
    StrokeMask(points, width, mask, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (mask[size_t(y) * m_w + x]) Blend(x, y, c);
}

// `y` is the baseline. Returns the distance the pen moved, for placing the next text, or 0 when
// the font is not available.
float MapImage::Text(float x, float y, std::string_view text, float pixelSize, Rgba c, bool bold) {
    const FaceFile& face = Face(bold);
    if (!face.Ok) return 0;
    const float scale = stbtt_ScaleForPixelHeight(&face.Info, pixelSize);
    float pen = x;
    std::vector<unsigned char> glyph;
    for (size_t i = 0; i < text.size(); ++i) {
        // One byte is one code point, so accented letters must be Latin-1; a UTF-8 sequence would
        // come out as several letters.
        const int cp = static_cast<unsigned char>(text[i]);
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&face.Info, cp, &advance, &lsb);
        int gx0, gy0, gx1, gy1;
        // The glyph is rendered at the pen's fraction of a pixel, which keeps the spacing even: a
        // pen at 10.3 places it at column 10 with a shift of 0.3.
        const float shift = pen - std::floor(pen);
        stbtt_GetCodepointBitmapBoxSubpixel(&face.Info, cp, scale, scale, shift, 0, &gx0, &gy0, &gx1, &gy1);
        const int gw = gx1 - gx0, gh = gy1 - gy0;
        // A space has no bitmap but still moves the pen below.
        if (gw > 0 && gh > 0) {
            glyph.assign(size_t(gw) * gh, 0);
            stbtt_MakeCodepointBitmapSubpixel(&face.Info, glyph.data(), gw, gh, gw, scale, scale, shift, 0,
                                              cp);
            const int ox = int(std::floor(pen)) + gx0, oy = int(std::lround(y)) + gy0;
            for (int gy = 0; gy < gh; ++gy)
                for (int gx = 0; gx < gw; ++gx)
                    if (const int cov = glyph[size_t(gy) * gw + gx])
                        Blend(ox + gx, oy + gy, c.WithAlpha(std::uint8_t(cov * c.A / 255)));
        }
        pen += advance * scale;
        if (i + 1 < text.size())
            pen += scale *
                   stbtt_GetCodepointKernAdvance(&face.Info, cp, static_cast<unsigned char>(text[i + 1]));
    }
    return pen - x;
}

// Adds up the same advances and kerning as Text; a change to one must be made in the other, or
// centred and right-aligned labels shift.
float MapImage::TextWidth(std::string_view text, float pixelSize, bool bold) {
    const FaceFile& face = Face(bold);
    if (!face.Ok) return 0;
    const float scale = stbtt_ScaleForPixelHeight(&face.Info, pixelSize);
    float w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int cp = static_cast<unsigned char>(text[i]);
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&face.Info, cp, &advance, &lsb);
        w += advance * scale;
        if (i + 1 < text.size())
            w += scale *
                 stbtt_GetCodepointKernAdvance(&face.Info, cp, static_cast<unsigned char>(text[i + 1]));
    }
    return w;
}

// Blends instead of copying, so transparent source pixels leave the picture below unchanged.
void MapImage::Blit(const MapImage& src, int x, int y) {
    for (int sy = 0; sy < src.m_h; ++sy)
        for (int sx = 0; sx < src.m_w; ++sx)
            Blend(x + sx, y + sy, src.At(sx, sy));
}

// The rectangle may reach past the image; that part stays transparent.
MapImage MapImage::Crop(int x, int y, int w, int h) const {
    MapImage out(w, h, {0, 0, 0, 0});
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < w; ++cx)
            out.Set(cx, cy, At(x + cx, y + cy));
    return out;
}

MapImage MapImage::Resized(int w, int h) const {
    MapImage out(w, h, {0, 0, 0, 0});
    if (w <= 0 || h <= 0 || m_w == 0 || m_h == 0) return out;
    for (int y = 0; y < h; ++y) {
        // Each target row averages a block of source rows: from 10 rows to 4, row 1 takes rows 2
        // to 4. When enlarging, a block could be empty; the max gives it one row, so pixels repeat
        // and n is never 0.
        const int sy0 = y * m_h / h, sy1 = std::max(sy0 + 1, (y + 1) * m_h / h);
        for (int x = 0; x < w; ++x) {
            const int sx0 = x * m_w / w, sx1 = std::max(sx0 + 1, (x + 1) * m_w / w);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx) {
                    const std::uint8_t* p = &m_px[(size_t(sy) * m_w + sx) * 4];
                    for (int k = 0; k < 4; ++k)
                        sum[k] += p[k];
                }
            // Adding n / 2 before dividing rounds to the nearest value.
            const unsigned n = unsigned((sy1 - sy0) * (sx1 - sx0));
            out.Set(x, y,
                    {std::uint8_t((sum[0] + n / 2) / n), std::uint8_t((sum[1] + n / 2) / n),
                     std::uint8_t((sum[2] + n / 2) / n), std::uint8_t((sum[3] + n / 2) / n)});
        }
    }
    return out;
}

// On failure returns false and, if `error` is not null, puts a message with the file's path there;
// on success `error` is left as it was.
bool MapImage::WritePng(const std::filesystem::path& file, std::string* error) const {
    if (m_w == 0 || m_h == 0) {
        if (error) *error = file.string() + ": the picture is empty";
        return false;
    }
    if (!stbi_write_png(file.string().c_str(), m_w, m_h, 4, m_px.data(), m_w * 4)) {
        if (error) *error = file.string() + ": cannot be written";
        return false;
    }
    return true;
}
