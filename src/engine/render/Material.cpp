/*
 * Fills materials with starting values and works out what one draw uses. The lookup order is the
 * renderer's block, then the material, then a fixed default that matches the one used by the
 * material's own getters.
 */
#include "engine/render/Material.h"

namespace bl {

Material::Material() {
    Properties.SetVector(ShaderProperty::Color(), Colors::White);
    Properties.SetVector(ShaderProperty::MainTexST(), Vec4(1, 1, 0, 0));
    Properties.SetVector(ShaderProperty::Offset(), Vec4(0));
    Properties.SetFloat(ShaderProperty::EnableDither(), 0.f);
}

MaterialPtr Material::Create(const bl::Color& color, BlendMode blend) {
    auto m = std::make_shared<Material>();
    m->SetColor(color);
    m->Blend = blend;
    return m;
}

MaterialPtr Material::CreateUnlit(const bl::Color& color, TexturePtr texture, BlendMode blend) {
    auto m = Create(color, blend);
    m->Lit = false;
    m->DoubleSided = true;
    m->ReceiveShadows = false;
    m->MainTexture = std::move(texture);
    return m;
}

// Copies every member, so the clone's values can be changed alone while MainTexture still points
// at the same texture.
MaterialPtr Material::Clone() const {
    auto m = std::make_shared<Material>();
    *m = *this;
    m->Name = Name + " (Instance)";
    return m;
}

bl::Color Material::Color() const { return Properties.GetVector(ShaderProperty::Color(), Colors::White); }
bl::Color Material::EmissionColor() const { return Properties.GetVector(ShaderProperty::EmissionColor(), Vec4(0)); }

ResolvedSurface ResolveSurface(const Material& material, const PropertyBlock* block) {
    // The fallback works per property, not per block: a block holding only an offset still takes
    // its colour and tiling from the material.
    auto get = [&](int id, const Vec4& def) {
        if (block)
            if (const Vec4* v = block->Find(id)) return *v;
        if (const Vec4* v = material.Properties.Find(id)) return *v;
        return def;
    };
    ResolvedSurface s;
    s.BaseColor = get(ShaderProperty::Color(), Colors::White);
    s.Emission = get(ShaderProperty::EmissionColor(), Vec4(0));
    s.MainTexST = get(ShaderProperty::MainTexST(), Vec4(1, 1, 0, 0));
    s.Offset = get(ShaderProperty::Offset(), Vec4(0));
    // The flag is stored as a float and arrives in x; above 0.5 counts as on, as in DitherEnabled.
    s.Dither = get(ShaderProperty::EnableDither(), Vec4(0)).x > 0.5f;
    return s;
}

} // namespace bl
