#pragma once
// A 2D texture: pixels on the CPU (RGBA8 or single-channel R8) that the GL renderer
// uploads on first use and after every change, or a render target that cameras
// draw into (a minimap camera, for example) and that materials/UI can sample.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GpuSlot.h"

namespace bl {

enum class TextureFormat : uint8_t { RGBA8, R8 };
enum class TextureFilter : uint8_t { Nearest, Linear, Trilinear };
enum class TextureWrap : uint8_t { Repeat, Clamp };

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

class Texture {
public:
    Texture(int width, int height, TextureFormat format);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // PNG (or any stb_image format) from disk, as RGBA8. On failure returns null and
    // sets `error` to "<file>: <reason>".
    static TexturePtr LoadPng(const std::filesystem::path& path, std::string* error = nullptr);
    static TexturePtr FromMemory(const uint8_t* data, size_t size, std::string* error = nullptr);
    static TexturePtr FromColor(const Color& color, int size = 1);
    static TexturePtr FromPixels(int width, int height, TextureFormat format, const uint8_t* pixels);
    static TexturePtr Checker(int size, int cells, const Color& a, const Color& b);
    // White disc fading to transparent at the rim; the default particle look.
    static TexturePtr SoftDisc(int size = 64);
    // A texture cameras render into. `depthTexture` also keeps the depth as a
    // sampleable texture (DepthGpuId on GL).
    static TexturePtr CreateRenderTarget(int width, int height, bool depthTexture = false);
    // Shared 1x1 white, the stand-in for "no texture".
    static const TexturePtr& White();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TextureFormat Format() const { return m_format; }
    int BytesPerPixel() const { return m_format == TextureFormat::RGBA8 ? 4 : 1; }
    bool IsRenderTarget() const { return m_renderTarget; }
    bool HasDepthTexture() const { return m_depthTexture; }
    // Resizes a render target (contents are lost).
    void ResizeRenderTarget(int width, int height);

    TextureFilter Filter() const { return m_filter; }
    void SetFilter(TextureFilter f);
    TextureWrap Wrap() const { return m_wrap; }
    void SetWrap(TextureWrap w);

    std::vector<uint8_t>& Pixels() { return m_pixels; }
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }
    // Copies a block of pixels in (rows top-down, tightly packed, this format) and
    // marks the texture changed; a font atlas grows glyph by glyph this way.
    void UpdateRegion(int x, int y, int width, int height, const uint8_t* pixels);
    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    void MarkChanged() { ++m_version; }
    uint32_t Version() const { return m_version; }

    std::string Name;
    GpuSlot& Gpu() const { return m_gpu; }

private:
    int m_width;
    int m_height;
    TextureFormat m_format;
    TextureFilter m_filter = TextureFilter::Linear;
    TextureWrap m_wrap = TextureWrap::Repeat;
    bool m_renderTarget = false;
    bool m_depthTexture = false;
    std::vector<uint8_t> m_pixels;
    uint32_t m_version = 1;
    mutable GpuSlot m_gpu; // Ids: [0] colour texture, [1] framebuffer, [2] depth (rb or texture)
};

} // namespace bl
