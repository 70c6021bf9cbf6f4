#include "engine/platform/WebPlatform.h"

#include <cmath>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/platform/Device.h"
#include "engine/store/CommitHook.h"

// How a committed write stays durable in the browser. SQLite writes its files to
// emscripten's in-memory file system; /persist is an IDBFS mount, whose files reach
// IndexedDB only when FS.syncfs(false) copies them. Every commit of every database
// calls the commit hook, which asks the page (web/pre.js) to persist:
//  - the copy starts after the current frame (a zero timeout), when no SQLite
//    transaction is open: each commit finishes within the call that made it, and
//    the rollback journal is gone by then, so IndexedDB receives whole commits;
//  - one copy runs at a time; writes made while it runs mark the folder dirty and
//    one more copy follows, so the last commit is always the one that lands;
//  - IDBFS writes every changed file in one IndexedDB transaction, so the profile
//    and the analytics queue (tables of the same file) move together or not at all;
//  - a tab being hidden or closed (visibilitychange, pagehide) starts the copy at
//    once instead of after the timeout.
// A committed write is therefore durable once the copy that follows it completes,
// a few milliseconds later; a tab killed inside that window keeps the previous
// commit, intact.
namespace bl {
namespace {

void OnCommitted() {
    WebPlatform::RequestPersist();
}

} // namespace

std::filesystem::path WebPlatform::PersistentDir() {
    return "/persist";
}

void WebPlatform::Install() {
    SetCommitHook(&OnCommitted);
}

void WebPlatform::RequestPersist() {
    EM_ASM({
        if (Module["buslinePersist"]) Module["buslinePersist"].request();
    });
}

void WebPlatform::SetSafeAreaCss(float left, float top, float right, float bottom) {
    const double ratio = emscripten_get_device_pixel_ratio();
    auto px = [ratio](float css) { return static_cast<int>(std::lround(double(css) * ratio)); };
    Device::SetReportedInsets(px(left), px(top), px(right), px(bottom));
}

} // namespace bl
