#pragma once
// Where assets, the profile and user configuration live.
#include <filesystem>
#include <string>

namespace bl::Paths {

// The asset folder: --assets, else $BUSLINE_ASSETS, else the build's asset folder,
// else "assets" next to the executable.
std::filesystem::path AssetRoot();
void SetAssetRoot(const std::filesystem::path& dir);

// The source tree's assets (authored files); used by tools and tests.
std::filesystem::path SourceAssetRoot();

// $XDG_DATA_HOME/busline, else ~/.local/share/busline.
std::filesystem::path UserDataDir();
// $XDG_CONFIG_HOME/busline, else ~/.config/busline.
std::filesystem::path UserConfigDir();

} // namespace bl::Paths
