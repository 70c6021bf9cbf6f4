#pragma once
// Surface description shared by many renderers. Named values live in Properties
// (the material's own "_Color", "_MainTex_ST", "_Offset", "_EnableDither",
// "_EmissionColor"); a renderer's PropertyBlock overrides them per object.
#include <memory>
#include <string>

#include "engine/render/PropertyBlock.h"
#include "engine/render/Texture.h"

namespace bl {

enum class BlendMode : uint8_t { Opaque, AlphaBlend, Additive };

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
public:
    Material();
    explicit Material(std::string name) : Material() { Name = std::move(name); }

    static MaterialPtr Create(const bl::Color& color, BlendMode blend = BlendMode::Opaque);
    // Unlit, alpha-blended, not shadow casting: sprites, flashes, particles.
    static MaterialPtr CreateUnlit(const bl::Color& color, TexturePtr texture = nullptr,
                                   BlendMode blend = BlendMode::AlphaBlend);
    // A copy with its own properties (for per-object materials like a pulsing alpha).
    MaterialPtr Clone() const;

    std::string Name;
    TexturePtr MainTexture;  // null = white
    BlendMode Blend = BlendMode::Opaque;
    bool Lit = true;         // sun, ambient and shadows; false = colour/texture as is
    bool DoubleSided = false;
    bool ReceiveShadows = true;
    bool Fog = true;
    // Drawing order: opaque (< 2500) front to back first, then transparent back to
    // front. -1 = derived from Blend.
    int RenderQueue = -1;
    PropertyBlock Properties;

    bl::Color Color() const;
    void SetColor(const bl::Color& c) { Properties.SetVector(ShaderProperty::Color(), c); }
    bl::Color EmissionColor() const;
    void SetEmissionColor(const bl::Color& c) { Properties.SetVector(ShaderProperty::EmissionColor(), c); }
    // Tiling (xy) and offset (zw) of the main texture.
    Vec4 MainTextureST() const { return Properties.GetVector(ShaderProperty::MainTexST(), Vec4(1, 1, 0, 0)); }
    void SetMainTextureST(const Vec4& st) { Properties.SetVector(ShaderProperty::MainTexST(), st); }
    bool DitherEnabled() const { return Properties.GetFloat(ShaderProperty::EnableDither()) > 0.5f; }
    void SetDither(bool on) { Properties.SetFloat(ShaderProperty::EnableDither(), on ? 1.f : 0.f); }

    Vec4 GetVector(std::string_view name) const { return Properties.GetVector(name); }
    float GetFloat(std::string_view name) const { return Properties.GetFloat(name); }
    void SetVector(std::string_view name, const Vec4& v) { Properties.SetVector(name, v); }
    void SetFloat(std::string_view name, float f) { Properties.SetFloat(name, f); }
    bool HasProperty(std::string_view name) const { return Properties.Has(name); }

    int EffectiveQueue() const { return RenderQueue >= 0 ? RenderQueue : (Blend == BlendMode::Opaque ? 2000 : 3000); }
    bool IsTransparent() const { return EffectiveQueue() >= 2500; }
};

// Final shader values of one draw: the block's value, else the material's, else
// the built-in default.
struct ResolvedSurface {
    Color BaseColor{1};
    Color Emission{0, 0, 0, 0};
    Vec4 MainTexST{1, 1, 0, 0};
    Vec4 Offset{0};
    bool Dither = false;
};
ResolvedSurface ResolveSurface(const Material& material, const PropertyBlock* block);

} // namespace bl
