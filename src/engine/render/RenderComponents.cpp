/*
 * Makes the render components and assets loadable from JSON. RegisterRenderComponents installs the
 * texture and material loaders, then lists the file fields of each component type. Nested structs
 * such as particle settings and the environment are read by FieldCodec specialisations, each built
 * on an ObjectReader table of key names and member pointers. Component data reports problems
 * through the LoadContext and goes on reading, while the asset loaders report through Resources
 * and return null at the first problem.
 */
#include "engine/render/RenderComponents.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Resources.h"

namespace bl {

namespace {

// Reads the keys of a JSON object into a struct through per-key readers; unknown
// keys are errors so a typo in a level file is reported, not ignored.
template <class S> struct ObjectReader {
    using Fn = std::function<bool(S&, const Json&, LoadContext&, const std::string&, GameObject&)>;
    // Searched from front to back for each JSON key, which is cheap enough for tables of this
    // size.
    std::vector<std::pair<std::string, Fn>> keys;
    // The member's type selects the FieldCodec that reads it, so a member that is itself a struct
    // or a list needs a codec for its type. Returning the reader lets calls be chained into one
    // table.
    template <class V> ObjectReader& Key(std::string name, V S::*member) {
        keys.push_back({std::move(name), [member](S& s, const Json& j, LoadContext& ctx, const std::string& path,
                                                  GameObject& go) { return FieldCodec<V>::Read(s.*member, j, ctx, path, go); }});
        return *this;
    }
    // Goes on after a bad key, so one load reports every mistake in the object. Members whose keys
    // are absent keep the value they had in out, which is how defaults survive. A false result can
    // therefore leave out partly filled.
    bool Read(S& out, const Json& j, LoadContext& ctx, const std::string& path, GameObject& go) const {
        if (!j.is_object()) return ctx.Error(path, "expected an object"), false;
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            auto k = std::find_if(keys.begin(), keys.end(), [&](const auto& e) { return e.first == it.key(); });
            if (k == keys.end()) {
                // The path grows by one key per level, so an unknown key "sped" under "a/b" is
                // reported at "a/b/sped".
                ctx.Error(path + "/" + it.key(), "unknown field");
                ok = false;
                continue;
            }
            // Unlike &&, &= still runs the reader after an earlier failure.
            ok &= k->second(out, it.value(), ctx, path + "/" + it.key(), go);
        }
        return ok;
    }
};

// These names are also what ParseBlend accepts. A new blend mode needs its own case here, or it
// would be called "opaque".
const char* BlendName(BlendMode b) {
    switch (b) {
    case BlendMode::AlphaBlend: return "alpha";
    case BlendMode::Additive: return "additive";
    default: return "opaque";
    }
}

// Tries each mode's name, so the two directions cannot drift apart. A new mode must be added to
// this list as well. The match is exact and case-sensitive, and out is left alone when nothing
// matches.
bool ParseBlend(const std::string& s, BlendMode& out) {
    for (BlendMode b : {BlendMode::Opaque, BlendMode::AlphaBlend, BlendMode::Additive}) {
        if (s == BlendName(b)) {
            out = b;
            return true;
        }
    }
    return false;
}

// The array must have exactly n numbers. A wrong element partway through leaves the earlier ones
// already written, so callers must drop the result on false.
bool ReadVec(const nlohmann::json& j, float* out, int n) {
    if (!j.is_array() || int(j.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!j[size_t(i)].is_number()) return false;
        out[i] = j[size_t(i)].get<float>();
    }
    return true;
}

// A material file: {"color": [r,g,b,a] | "#RRGGBB[AA]", "texture": "Textures/x",
// "blend": "opaque"|"alpha"|"additive", "lit", "doubleSided", "receiveShadows",
// "fog", "dither" (bools), "mainTexST": [tx,ty,ox,oy], "offset": [x,y,z,w],
// "emission": [r,g,b,a], "renderQueue": int}.
std::shared_ptr<Material> LoadMaterial(const std::string& path) {
    // The path may be given without its extension, since .json is passed as the one to try.
    const auto file = Resources::Resolve(path, {".json"});
    std::string text;
    if (file.empty() || !Resources::ReadFile(file, text)) {
        Resources::ReportMissing("Material", path, "no such file");
        return nullptr;
    }
    // The false argument turns parse exceptions off, so broken JSON comes back as a discarded
    // value and is reported like any other load failure.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Resources::ReportMissing("Material", path, file.string() + ": not a JSON object");
        return nullptr;
    }
    auto m = std::make_shared<Material>(path);
    // Always returns null, so each check below can report and leave in one statement. The
    // half-filled material is dropped with it, and the caller never sees one with only some fields
    // applied.
    auto fail = [&](const std::string& field, const std::string& why) {
        Resources::ReportMissing("Material", path, file.string() + ": field '" + field + "': " + why);
        return nullptr;
    };
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& k = it.key();
        const auto& v = it.value();
        if (k == "color" || k == "emission") {
            Vec4 c(1);
            // Colours may be text or an array; any other JSON type falls through to ReadVec, which
            // rejects it.
            if (v.is_string()) {
                if (!ParseHexColor(v.get<std::string>(), c)) return fail(k, "expected #RRGGBB or #RRGGBBAA");
            } else if (!ReadVec(v, &c[0], 4)) {
                return fail(k, "expected [r, g, b, a]");
            }
            // Both keys share the parsing above and differ only in the setter called here.
            k == "color" ? m->SetColor(c) : m->SetEmissionColor(c);
        } else if (k == "mainTexST" || k == "offset") {
            Vec4 st(0);
            if (!ReadVec(v, &st[0], 4)) return fail(k, "expected four numbers");
            // Stored under the names that ShaderProperty::MainTexST and ShaderProperty::Offset
            // intern, so the spelling must match theirs.
            m->SetVector(k == "mainTexST" ? "_MainTex_ST" : "_Offset", st);
        } else if (k == "texture") {
            if (!v.is_string()) return fail(k, "expected a texture path");
            m->MainTexture = Resources::Load<Texture>(v.get<std::string>());
            // A missing texture fails the whole material instead of leaving it untextured.
            if (!m->MainTexture) return fail(k, "texture '" + v.get<std::string>() + "' could not be loaded");
        } else if (k == "blend") {
            // The type is tested first because get<std::string> throws on a value that is not a
            // string. The other branches check before get for the same reason.
            if (!v.is_string() || !ParseBlend(v.get<std::string>(), m->Blend))
                return fail(k, "expected \"opaque\", \"alpha\" or \"additive\"");
        } else if (k == "lit" || k == "doubleSided" || k == "receiveShadows" || k == "fog" || k == "dither") {
            if (!v.is_boolean()) return fail(k, "expected true or false");
            const bool b = v.get<bool>();
            if (k == "lit") m->Lit = b;
            else if (k == "doubleSided") m->DoubleSided = b;
            else if (k == "receiveShadows") m->ReceiveShadows = b;
            else if (k == "fog") m->Fog = b;
            else m->SetDither(b);
        } else if (k == "renderQueue") {
            // A number written with a decimal point, such as 3000.0, is parsed as a float and
            // rejected here.
            if (!v.is_number_integer()) return fail(k, "expected an integer");
            m->RenderQueue = v.get<int>();
        } else {
            // A misspelt key rejects the material, so new fields need a branch above before files
            // can use them.
            return fail(k, "unknown field");
        }
    }
    return m;
}

std::shared_ptr<Texture> LoadTexture(const std::string& path) {
    // An extension may be left out of the path, and these are the ones offered for it.
    const auto file = Resources::Resolve(path, {".png", ".jpg", ".jpeg"});
    if (file.empty()) {
        Resources::ReportMissing("Texture", path, "no such image (.png/.jpg)");
        return nullptr;
    }
    std::string error;
    auto t = Texture::LoadPng(file, &error);
    if (!t) {
        Resources::ReportMissing("Texture", path, error);
        return nullptr;
    }
    // Named after the path that was asked for, not the file it resolved to.
    t->Name = path;
    t->SetFilter(TextureFilter::Trilinear);
    return t;
}

} // namespace

// This and the burst codec must stay above the ParticleSettings codec. Its table uses lists of
// both types, and a specialisation has to be declared before the first use that would instantiate
// the general template.
template <> struct FieldCodec<ParticleColorKey> {
    static bool Read(ParticleColorKey& out, const Json& j, LoadContext& ctx, const std::string& path, GameObject& go) {
        // The table is built once, on the first read, and then shared by all later reads. That
        // works because Read is const and keeps its results in out.
        static const auto reader =
            ObjectReader<ParticleColorKey>{}.Key("time", &ParticleColorKey::Time).Key("color", &ParticleColorKey::Value);
        return reader.Read(out, j, ctx, path, go);
    }
};

template <> struct FieldCodec<ParticleBurst> {
    static bool Read(ParticleBurst& out, const Json& j, LoadContext& ctx, const std::string& path, GameObject& go) {
        static const auto reader =
            ObjectReader<ParticleBurst>{}.Key("time", &ParticleBurst::Time).Key("count", &ParticleBurst::Count);
        return reader.Read(out, j, ctx, path, go);
    }
};

template <> struct FieldCodec<ParticleSettings> {
    static bool Read(ParticleSettings& out, const Json& j, LoadContext& ctx, const std::string& path, GameObject& go) {
        using P = ParticleSettings;
        // A new setting has to be added here as well as to the struct, otherwise a level file that
        // uses it gets an "unknown field" error. A file that gives only "duration" and "looping"
        // leaves the other settings as they were.
        static const auto reader = ObjectReader<P>{}
                                       .Key("duration", &P::Duration)
                                       .Key("looping", &P::Looping)
                                       .Key("playOnAwake", &P::PlayOnAwake)
                                       .Key("startLifetime", &P::StartLifetime)
                                       .Key("startSpeed", &P::StartSpeed)
                                       .Key("startSize", &P::StartSize)
                                       .Key("startColor", &P::StartColor)
                                       .Key("colorOverLifetime", &P::ColorOverLifetime)
                                       .Key("endSizeScale", &P::EndSizeScale)
                                       .Key("gravityModifier", &P::GravityModifier)
                                       .Key("emissionRate", &P::EmissionRate)
                                       .Key("maxParticles", &P::MaxParticles)
                                       .Key("coneAngle", &P::ConeAngle)
                                       .Key("shapeRadius", &P::ShapeRadius)
                                       .Key("worldSpace", &P::WorldSpace)
                                       .Key("bursts", &P::Bursts)
                                       .Key("seed", &P::Seed);
        return reader.Read(out, j, ctx, path, go);
    }
};

// Here the JSON key "fog" sets FogEnabled, so key and member names do not always match.
template <> struct FieldCodec<Environment> {
    static bool Read(Environment& out, const Json& j, LoadContext& ctx, const std::string& path, GameObject& go) {
        using E = Environment;
        static const auto reader = ObjectReader<E>{}
                                       .Key("ambientSky", &E::AmbientSky)
                                       .Key("ambientGround", &E::AmbientGround)
                                       .Key("fog", &E::FogEnabled)
                                       .Key("fogColor", &E::FogColor)
                                       .Key("fogStart", &E::FogStart)
                                       .Key("fogEnd", &E::FogEnd);
        return reader.Read(out, j, ctx, path, go);
    }
};

void RegisterRenderComponents(ComponentRegistry& registry) {
    // Materials can name a texture, and LoadMaterial asks Resources for it, so both loaders belong
    // together.
    Resources::RegisterLoader<Texture>(LoadTexture);
    Resources::RegisterLoader<Material>(LoadMaterial);

    // Property takes a getter and a setter, for values whose change has to run code in the
    // component. Field takes a pointer to a plain data member.
    registry.Register<MeshRenderer>("MeshRenderer", [](FieldSet<MeshRenderer>& f) {
        f.Property<std::string>("primitive", &MeshRenderer::Primitive, &MeshRenderer::SetPrimitive);
        f.Property<Vec3>("size", &MeshRenderer::Size, &MeshRenderer::SetSize);
        f.Property<Color>("color", &MeshRenderer::FileColor, &MeshRenderer::SetFileColor);
        f.Property<std::shared_ptr<Texture>>("texture", &MeshRenderer::FileTexture, &MeshRenderer::SetFileTexture);
        f.Property<std::shared_ptr<Material>>("material", &MeshRenderer::SharedMaterial,
                                              &MeshRenderer::SetSharedMaterial);
        // CastShadows is inherited, so its pointer has the type of a Renderer member; the cast
        // turns it into the MeshRenderer member pointer expected here.
        f.Field<bool>("castShadows", static_cast<bool MeshRenderer::*>(&Renderer::CastShadows));
        f.Field("isStatic", &MeshRenderer::IsStatic);
    });
    registry.Register<SpriteRenderer>("SpriteRenderer", [](FieldSet<SpriteRenderer>& f) {
        f.Property<std::shared_ptr<Texture>>("sprite", &SpriteRenderer::Sprite, &SpriteRenderer::SetSprite);
        f.Property<Color>("color", &SpriteRenderer::Color, &SpriteRenderer::SetColor);
        f.Property<Vec2>("size", &SpriteRenderer::Size, &SpriteRenderer::SetSize);
        f.Field("sortingOrder", &SpriteRenderer::SortingOrder);
    });
    // What a template instantiated for display keeps (a bus shown in a menu).
    registry.MarkForDisplay("MeshRenderer");
    // Particle systems, cameras and lights are registered below without this mark.
    registry.MarkForDisplay("SpriteRenderer");
    registry.Register<ParticleSystem>("ParticleSystem", [](FieldSet<ParticleSystem>& f) {
        // The settings are handed over as one struct, because SetSettings also calls
        // ApplySettings. Writing the members directly would leave the pool at its old size and new
        // bursts unsorted.
        f.Property<ParticleSettings>("settings", &ParticleSystem::CopySettings, &ParticleSystem::SetSettings);
        f.Property<std::shared_ptr<Material>>("material", &ParticleSystem::SharedMaterial,
                                              &ParticleSystem::SetSharedMaterial);
    });
    // Apart from targetTexture, which has a setter, these values are written straight into the
    // camera's members.
    registry.Register<Camera>("Camera", [](FieldSet<Camera>& f) {
        f.Field("fieldOfView", &Camera::FieldOfView);
        f.Field("nearClip", &Camera::NearClip);
        f.Field("farClip", &Camera::FarClip);
        f.Field("orthographic", &Camera::Orthographic);
        f.Field("orthographicSize", &Camera::OrthographicSize);
        f.Field("viewport", &Camera::Viewport);
        f.Field("clearFlags", &Camera::ClearFlags);
        f.Field("backgroundColor", &Camera::BackgroundColor);
        f.Field("cullingMask", &Camera::CullingMask);
        f.Field("depth", &Camera::Depth);
        f.Field("depthTexture", &Camera::DepthTexture);
        f.Property<std::shared_ptr<Texture>>("targetTexture", &Camera::TargetTexture, &Camera::SetTargetTexture);
    });
    registry.Register<Light>("Light", [](FieldSet<Light>& f) {
        f.Field("color", &Light::LightColor);
        f.Field("intensity", &Light::Intensity);
        f.Field("shadows", &Light::Shadows);
        f.Field("shadowStrength", &Light::ShadowStrength);
        f.Field("shadowDistance", &Light::ShadowDistance);
    });
    registry.Register<SceneLighting>("SceneLighting",
                                     [](FieldSet<SceneLighting>& f) { f.Field("settings", &SceneLighting::Settings); });
}

} // namespace bl
