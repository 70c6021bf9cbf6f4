#pragma once
// A small RGBA picture for levelcheck's level maps: filled polygons, rectangles and
// circles, lines and polylines with thickness, text, scaling and PNG output.
// Coordinates are pixels with y down; a pixel is covered when its centre lies inside
// a shape. Colours with alpha below 255 are blended over what is there.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct Rgba {
    std::uint8_t R = 0, G = 0, B = 0, A = 255;
    bool operator==(const Rgba&) const = default;
    // "#RRGGBB" or "#RRGGBBAA"; black for anything else.
    static Rgba Hex(std::string_view hex);
    Rgba WithAlpha(std::uint8_t a) const { return {R, G, B, a}; }
};

struct PixelPoint {
    float X = 0, Y = 0;
};

class MapImage {
public:
    MapImage() = default;
    MapImage(int width, int height, Rgba fill = {0, 0, 0, 255});

    int Width() const { return m_w; }
    int Height() const { return m_h; }
    Rgba At(int x, int y) const; // transparent black outside
    void Set(int x, int y, Rgba c);
    void Blend(int x, int y, Rgba c);
    const std::vector<std::uint8_t>& Bytes() const { return m_px; }

    void Fill(Rgba c);
    // Pixels x0 <= x < x1, y0 <= y < y1.
    void FillRect(int x0, int y0, int x1, int y1, Rgba c);
    // Even-odd rule, so a self-touching outline still fills as drawn.
    void FillPolygon(const std::vector<PixelPoint>& outline, Rgba c);
    void FillCircle(PixelPoint centre, float radius, Rgba c);
    void Ring(PixelPoint centre, float radius, float width, Rgba c);
    void Line(PixelPoint a, PixelPoint b, float width, Rgba c);
    // Round joins and caps; a translucent stroke is blended once where its parts overlap.
    void Polyline(const std::vector<PixelPoint>& points, float width, Rgba c);
    // Text from the baseline at (x, y) in the game's Noto Sans; returns the advance in pixels.
    // Nothing is drawn when the font cannot be read.
    float Text(float x, float y, std::string_view text, float pixelSize, Rgba c, bool bold = false);
    static float TextWidth(std::string_view text, float pixelSize, bool bold = false);

    void Blit(const MapImage& src, int x, int y);
    MapImage Crop(int x, int y, int w, int h) const;
    // Area-averaged, for thumbnails.
    MapImage Resized(int w, int h) const;

    bool WritePng(const std::filesystem::path& file, std::string* error = nullptr) const;

private:
    // Pixels of the union of `points`' round-capped segments, one mark per pixel.
    void StrokeMask(const std::vector<PixelPoint>& points, float width, std::vector<std::uint8_t>& mask,
                    int& x0, int& y0, int& x1, int& y1) const;
    int m_w = 0, m_h = 0;
    std::vector<std::uint8_t> m_px; // RGBA rows, top first
};
