#pragma once
// A window and GLES renderer for screenshot tests (SDL's offscreen driver under
// ctest), attached to the engine's render system. Tests skip when no context can
// be had: `if (!gl.Open(w, h)) GTEST_SKIP() << gl.error;`.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderSystem.h"

namespace bl::test {

struct OffscreenGl {
    Window window;
    std::unique_ptr<IRenderer> renderer;
    std::string error;
    int w = 0, h = 0;

    bool Open(int width, int height) {
        WindowConfig cfg;
        cfg.Width = width;
        cfg.Height = height;
        cfg.VSync = false;
        cfg.HighDpi = false;
        if (!window.Open(cfg)) {
            error = "no GLES 3 context: " + window.Error();
            return false;
        }
        renderer = CreateGlesRenderer({}, &error);
        if (!renderer) return false;
        w = window.DrawableWidth();
        h = window.DrawableHeight();
        auto& render = Engine::Current().System<RenderSystem>();
        render.SetRenderer(renderer.get());
        render.SetScreenSize(w, h);
        return true;
    }
};

} // namespace bl::test
