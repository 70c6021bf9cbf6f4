// skinicons: renders the shop's skin icons from the bus templates of the skin table.
//
//   skinicons <asset folder> <output folder> [size]
//   skinicons --app-icon <asset folder> <output folder>
//
// For every row of <asset folder>/Table/skin.0.json it shows a display-only copy of
// "cars/<Prefab>" (no physics, no game code needed) in a small studio: a three-
// quarter front view under a fixed sun, framed to the model's bounds so long, short
// and double-deck buses all fill the picture alike. The frame is drawn at twice
// the icon size and box-filtered down, then written as <output folder>/<Icon>.png
// (size x size, default 256). It uses the real GLES renderer through SDL, with the
// "offscreen" video driver when no display is set, so it runs in CI.
//
// With --app-icon it renders only the bus a new player starts with (the table's first
// unlocked row) as the web app's icons: icon-192.png and icon-512.png, and
// icon-maskable-192.png and icon-maskable-512.png, where the bus is drawn smaller so it
// stays inside the circle that launchers may cut a maskable icon to.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include "engine/content/EngineComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Transform.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/IRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"

namespace fs = std::filesystem;
using namespace bl;

namespace {

constexpr int kSuperSample = 2;
constexpr int kModelLayer = 5;
// How much of the picture's half-size the model's box spans on its longer side (see
// Frame). The shop's leaves the bus a small margin; the maskable icon's keeps the box's
// corners inside the centred circle of 80% of the icon's side, its safe zone.
constexpr float kShopFill = 0.86f;
constexpr float kMaskableFill = 0.56f;
constexpr int kAppIconSizes[] = {192, 512};
// The studio backdrop: the colour of the shop's slots, so icons sit in them seamlessly.
const Color kBackdrop{0.86f, 0.91f, 0.96f, 1};

struct Row {
    std::string prefab;
    std::string icon;
    bool unlocked = false;
};

bool ReadTable(const fs::path& file, std::vector<Row>& rows) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "skinicons: cannot read %s\n", file.string().c_str());
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_array()) {
        std::fprintf(stderr, "skinicons: %s is not a JSON array\n", file.string().c_str());
        return false;
    }
    for (size_t i = 0; i < doc.size(); ++i) {
        const auto& e = doc[i];
        if (!e.is_object() || !e.contains("Prefab") || !e["Prefab"].is_string() || !e.contains("Icon") ||
            !e["Icon"].is_string()) {
            std::fprintf(stderr, "skinicons: %s: element %zu needs string members Prefab and Icon\n",
                         file.string().c_str(), i);
            return false;
        }
        const bool unlocked =
            e.contains("IsUnlock") && e["IsUnlock"].is_boolean() && e["IsUnlock"].get<bool>();
        rows.push_back({e["Prefab"].get<std::string>(), e["Icon"].get<std::string>(), unlocked});
    }
    return true;
}

Bounds ModelBounds(GameObject* model) {
    Bounds b;
    for (Renderer* r : model->GetComponentsInChildren<Renderer>())
        b.Encapsulate(r->WorldBounds());
    return b;
}

// Places the camera on a fixed three-quarter direction so the model's box, as the
// camera sees it, fills the picture (the centre square of the frame) up to
// `fill` of its half-size on its longer side and sits in its middle. A bounding
// sphere would leave a long bus cut at its nose in this view, so the box's
// corners are projected and the distance and aim corrected until they fit.
void Frame(Camera& cam, const Bounds& b, float fill) {
    const Vec3 dir = glm::normalize(Vec3(-0.8f, 0.6f, 0.85f)); // from the model towards the camera
    const float halfFov = glm::radians(cam.FieldOfView * 0.5f);
    Vec3 aim = b.Center();
    float distance = glm::length(b.Extents()) / std::sin(halfFov);
    const Vec3 lo = b.Min, hi = b.Max;
    const Vec2 screen = cam.PixelSize();
    const float side = std::min(screen.x, screen.y);
    for (int pass = 0; pass < 8; ++pass) {
        cam.transform()->SetPosition(aim + dir * distance);
        cam.transform()->LookAt(aim);
        cam.NearClip = 0.05f;
        cam.FarClip = distance * 3;
        // The corners in the picture square, -1..1 on both axes (y up).
        Vec2 pmin(INFINITY), pmax(-INFINITY);
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
            const Vec3 px = cam.WorldToScreenPoint(corner);
            const Vec2 p((px.x - screen.x * 0.5f) / (side * 0.5f), (screen.y * 0.5f - px.y) / (side * 0.5f));
            pmin = glm::min(pmin, p);
            pmax = glm::max(pmax, p);
        }
        // Centre the box: move the aim across the view by the box's offset.
        const Vec2 mid = (pmin + pmax) * 0.5f;
        const float halfView = distance * std::tan(halfFov) * side / screen.y;
        // The picture's right is forward x up (the view is a right-handed look-at).
        const Vec3 right = glm::cross(cam.transform()->Forward(), cam.transform()->Up());
        aim += (right * mid.x + cam.transform()->Up() * mid.y) * halfView;
        // Nearer or farther until its longer side spans `fill`.
        const Vec2 half = (pmax - pmin) * 0.5f;
        distance *= std::max(half.x, half.y) / fill;
    }
    cam.transform()->SetPosition(aim + dir * distance);
    cam.transform()->LookAt(aim);
}

std::vector<uint8_t> Downsample(const std::vector<uint8_t>& src, int w, int h, int size) {
    // Centre square of the frame, box-filtered by kSuperSample.
    const int side = std::min(w, h);
    const int x0 = (w - side) / 2, y0 = (h - side) / 2;
    std::vector<uint8_t> out(size_t(size) * size * 4);
    const float step = float(side) / float(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int acc[4] = {0, 0, 0, 0}, n = 0;
            const int sx0 = x0 + int(x * step), sy0 = y0 + int(y * step);
            const int sx1 = x0 + int((x + 1) * step), sy1 = y0 + int((y + 1) * step);
            for (int sy = sy0; sy < std::max(sy1, sy0 + 1); ++sy)
                for (int sx = sx0; sx < std::max(sx1, sx0 + 1); ++sx) {
                    const uint8_t* p = &src[(size_t(sy) * w + sx) * 4];
                    for (int c = 0; c < 4; ++c)
                        acc[c] += p[c];
                    ++n;
                }
            uint8_t* o = &out[(size_t(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c)
                o[c] = uint8_t(acc[c] / n);
            o[3] = 255;
        }
    return out;
}

bool WritePng(const fs::path& file, const std::vector<uint8_t>& pixels, int size) {
    if (stbi_write_png(file.string().c_str(), size, size, 4, pixels.data(), size * 4)) return true;
    std::fprintf(stderr, "skinicons: cannot write %s\n", file.string().c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const bool appIcon = argc > 1 && std::string(argv[1]) == "--app-icon";
    if (appIcon) {
        --argc;
        ++argv;
    }
    if (argc < 3 || (appIcon && argc > 3)) {
        std::fprintf(stderr, "usage: skinicons <asset folder> <output folder> [size]\n"
                             "       skinicons --app-icon <asset folder> <output folder>\n");
        return 2;
    }
    const fs::path assets = argv[1];
    const fs::path outDir = argv[2];
    const int size = appIcon    ? kAppIconSizes[std::size(kAppIconSizes) - 1]
                     : argc > 3 ? std::clamp(std::atoi(argv[3]), 16, 1024)
                                : 256;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);

    std::vector<Row> rows;
    if (!ReadTable(assets / "Table" / "skin.0.json", rows)) return 1;
    if (appIcon) {
        if (rows.empty()) {
            std::fprintf(stderr, "skinicons: %s has no rows\n",
                         (assets / "Table" / "skin.0.json").string().c_str());
            return 1;
        }
        auto starter = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.unlocked; });
        rows = {starter != rows.end() ? *starter : rows.front()};
    }

    Paths::SetAssetRoot(assets);
    Engine engine;
    RegisterEngineComponents(ComponentRegistry::Get());

    Window window;
    WindowConfig cfg;
    cfg.Title = "skinicons";
    cfg.Width = size * kSuperSample;
    cfg.Height = size * kSuperSample;
    cfg.VSync = false;
    cfg.HighDpi = false;
    if (!window.Open(cfg)) {
        std::fprintf(stderr, "skinicons: no GLES 3 context: %s\n", window.Error().c_str());
        return 1;
    }
    std::string error;
    auto renderer = CreateGlesRenderer({}, &error);
    if (!renderer) {
        std::fprintf(stderr, "skinicons: no renderer: %s\n", error.c_str());
        return 1;
    }
    auto& render = engine.System<RenderSystem>();
    render.SetRenderer(renderer.get());
    render.SetScreenSize(window.DrawableWidth(), window.DrawableHeight());

    GameObject* sunGo = GameObject::Create("Sun");
    sunGo->transform()->SetRotation(EulerToQuat(Vec3(48, 150, 0)));
    Light* sun = sunGo->AddComponent<Light>();
    sun->Intensity = 1.05f;
    sun->ShadowStrength = 0.45f;
    GameObject* lightingGo = GameObject::Create("Lighting");
    auto* lighting = lightingGo->AddComponent<SceneLighting>();
    lighting->Settings.FogEnabled = false;
    lighting->Settings.AmbientSky = Color(0.7f, 0.74f, 0.82f, 1);
    lighting->Settings.AmbientGround = Color(0.42f, 0.4f, 0.38f, 1);
    GameObject* camGo = GameObject::Create("Camera");
    camGo->tag = "MainCamera";
    Camera* cam = camGo->AddComponent<Camera>();
    cam->FieldOfView = 26;
    cam->BackgroundColor = kBackdrop;
    cam->CullingMask = 1u << kModelLayer;

    std::error_code ec;
    fs::create_directories(outDir, ec);
    int failures = 0;
    for (const Row& row : rows) {
        GameObject* model = InstantiateForDisplay("cars/" + row.prefab, nullptr, kModelLayer);
        if (!model) {
            std::fprintf(stderr, "skinicons: cannot build the model cars/%s\n", row.prefab.c_str());
            ++failures;
            continue;
        }
        engine.Step(1.f / 60.f); // places the tree so its bounds are final
        const Bounds bounds = ModelBounds(model);
        // One frame per framing: the shop's, and for the app also the maskable one.
        for (const float fill : {kShopFill, kMaskableFill}) {
            if (!appIcon && fill != kShopFill) continue;
            Frame(*cam, bounds, fill);
            engine.Step(1.f / 60.f);
            std::vector<uint8_t> pixels;
            int w = 0, h = 0;
            if (!renderer->ReadPixels(pixels, w, h)) {
                std::fprintf(stderr, "skinicons: cannot read the frame of %s\n", row.prefab.c_str());
                return 1;
            }
            window.SwapBuffers();
            if (!appIcon) {
                if (!WritePng(outDir / (row.icon + ".png"), Downsample(pixels, w, h, size), size)) return 1;
                continue;
            }
            const char* kind = fill == kShopFill ? "icon-" : "icon-maskable-";
            for (const int side : kAppIconSizes)
                if (!WritePng(outDir / (kind + std::to_string(side) + ".png"), Downsample(pixels, w, h, side),
                              side))
                    return 1;
        }
        GameObject::Destroy(model);
        engine.Step(1.f / 60.f);
    }
    render.SetRenderer(nullptr);
    return failures ? 1 : 0;
}
