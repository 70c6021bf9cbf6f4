/*
 * Builds textures from image files, memory, raw pixels or simple generated patterns, and edits
 * their pixels on the CPU. The factories go through the constructor, which gives the pixel vector
 * exactly width × height × bytes per pixel, and the pixel methods index by that layout. Edits,
 * sampler changes and resizes raise m_version, which is how a holder of an uploaded copy can tell
 * it is stale. Render targets have an empty pixel vector, so the pixel methods must do nothing for
 * them.
 */
#include "engine/render/Texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bl {
namespace {

// Clamps before scaling, so colours outside 0..1 saturate instead of wrapping, and rounds to
// nearest: 0.5 gives 127.5, stored as 128.
uint8_t ToByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// Takes ownership of `data` and frees it after the copy. The buffer must hold four channels per
// pixel, which is why both callers ask stb for 4 whatever the image contains.
TexturePtr FromStbResult(stbi_uc* data, int w, int h, const std::string& what, std::string* error) {
    if (!data) {
        if (error)
            *error = what + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot decode image");
        return nullptr;
    }
    auto t = std::make_shared<Texture>(w, h, TextureFormat::RGBA8);
    std::memcpy(t->Pixels().data(), data, size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    t->Name = what;
    return t;
}

} // namespace

// Sizes below 1 become 1, so the pixel vector starts with at least one zeroed pixel.
Texture::Texture(int width, int height, TextureFormat format)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_format(format) {
    m_pixels.assign(size_t(m_width) * size_t(m_height) * size_t(BytesPerPixel()), 0);
}

Texture::~Texture() {
    // The kinds follow the order of the ids in the slot. The depth id is a texture or a
    // renderbuffer depending on m_depthTexture, and GL deletes the two through different calls.
    GpuGarbage::Release(m_gpu, GpuGarbage::Kind::Texture, GpuGarbage::Kind::Framebuffer,
                        m_depthTexture ? GpuGarbage::Kind::Texture : GpuGarbage::Kind::Renderbuffer,
                        GpuGarbage::Kind::Renderbuffer);
}

TexturePtr Texture::LoadPng(const std::filesystem::path& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // Top row first, as stored; the renderer flips V where GL needs it.
    stbi_set_flip_vertically_on_load(0);
    stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    return FromStbResult(data, w, h, path.string(), error);
}

TexturePtr Texture::FromMemory(const uint8_t* bytes, size_t size, std::string* error) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
    return FromStbResult(data, w, h, "<memory>", error);
}

TexturePtr Texture::FromColor(const Color& color, int size) {
    auto t = std::make_shared<Texture>(size, size, TextureFormat::RGBA8);
    for (int y = 0; y < t->Height(); ++y)
        for (int x = 0; x < t->Width(); ++x)
            t->SetPixel(x, y, color);
    t->Name = "color";
    return t;
}

// `pixels` must hold the full image at the clamped size, tightly packed; null leaves it zeroed.
TexturePtr Texture::FromPixels(int width, int height, TextureFormat format, const uint8_t* pixels) {
    auto t = std::make_shared<Texture>(width, height, format);
    if (pixels) std::memcpy(t->m_pixels.data(), pixels, t->m_pixels.size());
    return t;
}

TexturePtr Texture::Checker(int size, int cells, const Color& a, const Color& b) {
    auto t = std::make_shared<Texture>(size, size, TextureFormat::RGBA8);
    // Integer division can give more squares than asked: size 10 with 4 cells makes squares of 2
    // pixels, five across. Both max calls matter, against dividing by zero here and in the loop.
    const int cell = std::max(1, size / std::max(1, cells));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t->SetPixel(x, y, ((x / cell) + (y / cell)) % 2 ? b : a);
    t->Name = "checker";
    return t;
}

TexturePtr Texture::SoftDisc(int size) {
    auto t = std::make_shared<Texture>(size, size, TextureFormat::RGBA8);
    // Centre in pixel indices: 31.5 for size 64, so distances are divided by 32 and the corners,
    // at about 1.39, clamp to alpha 0.
    const float c = (float(size) - 1.f) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / (c + 0.5f);
            const float a = std::clamp(1.f - d, 0.f, 1.f);
            // Smoothstep of the linear falloff, which flattens the slope at the centre and the rim
            // so neither shows an edge.
            t->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
        }
    }
    // With Repeat, filtering at the border would blend in texels from the opposite side.
    t->SetWrap(TextureWrap::Clamp);
    t->Name = "soft-disc";
    return t;
}

TexturePtr Texture::CreateRenderTarget(int width, int height, bool depthTexture) {
    // It lives on the GPU only: no pixels in memory (a screen-sized buffer made and
    // zero-filled for nothing, and kept, on every model view and map).
    auto t = std::make_shared<Texture>(0, 0, TextureFormat::RGBA8);
    t->m_width = std::max(1, width);
    t->m_height = std::max(1, height);
    // Swapping with an empty vector frees the storage; clear() would keep the capacity.
    std::vector<uint8_t>().swap(t->m_pixels);
    t->m_renderTarget = true;
    t->m_depthTexture = depthTexture;
    t->m_wrap = TextureWrap::Clamp;
    t->Name = "render-target";
    return t;
}

const TexturePtr& Texture::White() {
    // Made on first call and shared by every caller, so changing its pixels changes it for all of
    // them.
    static const TexturePtr white = FromColor(Colors::White, 1);
    return white;
}

void Texture::ResizeRenderTarget(int width, int height) {
    // A CPU texture is left alone, since its pixel vector would no longer match the new size.
    if (!m_renderTarget) return;
    m_width = std::max(1, width);
    m_height = std::max(1, height);
    ++m_version;
}

void Texture::SetFilter(TextureFilter f) {
    if (f != m_filter) {
        m_filter = f;
        ++m_version;
    }
}

void Texture::SetWrap(TextureWrap w) {
    if (w != m_wrap) {
        m_wrap = w;
        ++m_version;
    }
}

void Texture::UpdateRegion(int x, int y, int width, int height, const uint8_t* pixels) {
    if (m_renderTarget || !pixels) return;
    const int bpp = BytesPerPixel();
    for (int row = 0; row < height; ++row) {
        // Pixels outside the texture are skipped one by one while the source is still indexed by
        // the full block width, so a block hanging over an edge keeps its alignment.
        const int ty = y + row;
        if (ty < 0 || ty >= m_height) continue;
        for (int col = 0; col < width; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= m_width) continue;
            std::memcpy(&m_pixels[(size_t(ty) * size_t(m_width) + size_t(tx)) * size_t(bpp)],
                        pixels + (size_t(row) * size_t(width) + size_t(col)) * size_t(bpp), size_t(bpp));
        }
    }
    // One bump for the whole block, where SetPixel bumps once per pixel.
    ++m_version;
}

void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_pixels.empty()) return;
    const size_t i = (size_t(y) * size_t(m_width) + size_t(x)) * size_t(BytesPerPixel());
    if (m_format == TextureFormat::RGBA8) {
        m_pixels[i] = ToByte(c.r);
        m_pixels[i + 1] = ToByte(c.g);
        m_pixels[i + 2] = ToByte(c.b);
        m_pixels[i + 3] = ToByte(c.a);
    } else {
        m_pixels[i] = ToByte(c.r);
    }
    ++m_version;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_pixels.empty()) return Colors::Clear;
    const size_t i = (size_t(y) * size_t(m_width) + size_t(x)) * size_t(BytesPerPixel());
    // R8 reads back as red with full alpha; SetPixel stored only the red channel.
    if (m_format == TextureFormat::R8) return Color(m_pixels[i] / 255.f, 0, 0, 1);
    return Color(m_pixels[i] / 255.f, m_pixels[i + 1] / 255.f, m_pixels[i + 2] / 255.f,
                 m_pixels[i + 3] / 255.f);
}

} // namespace bl
