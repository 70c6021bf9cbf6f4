/*
 * Finds the asset and user folders from environment variables, build-time macros and the
 * executable's location. AssetRoot caches its first answer in g_assetRoot, so later changes to
 * BUSLINE_ASSETS go unnoticed, while SetAssetRoot replaces the answer at any time.
 */
#include "engine/core/Paths.h"

#include <cstdlib>
#include <unistd.h>

namespace bl::Paths {
namespace {

std::filesystem::path g_assetRoot;

std::filesystem::path HomeBased(const char* xdgVar, const char* fallback) {
    // A variable that is set but empty counts as unset.
    if (const char* x = std::getenv(xdgVar); x && *x) return std::filesystem::path(x) / "busline";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / fallback / "busline";
}

std::filesystem::path ExeDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink adds no terminator; the size passed above leaves room for this one.
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path();
}

} // namespace

std::filesystem::path AssetRoot() {
    if (!g_assetRoot.empty()) return g_assetRoot;
    if (const char* e = std::getenv("BUSLINE_ASSETS"); e && *e) return g_assetRoot = e;
    std::filesystem::path built = BUSLINE_BUILD_ASSETS;
    std::error_code ec;
    // With the error code a failed check reads as false instead of throwing.
    if (std::filesystem::is_directory(built, ec)) return g_assetRoot = built;
    return g_assetRoot = ExeDir() / "assets";
}

void SetAssetRoot(const std::filesystem::path& dir) { g_assetRoot = dir; }

std::filesystem::path SourceAssetRoot() { return BUSLINE_SOURCE_ASSETS; }

std::filesystem::path UserDataDir() { return HomeBased("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path UserConfigDir() { return HomeBased("XDG_CONFIG_HOME", ".config"); }

} // namespace bl::Paths
