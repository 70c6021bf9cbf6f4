/*
 * Turns WAV files into shared clips. Load checks a resource path, tries the cache, and otherwise
 * has LoadFile read the file and Create wrap the samples. The cache holds shared references, so a
 * cached clip outlives its last source until ClearCache. The cache and the set of reported
 * failures have no lock, so loading belongs on one thread.
 */
#include "engine/audio/AudioClip.h"

#include <unordered_map>
#include <unordered_set>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavReader.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace bl {
namespace {

struct ClipCache {
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> byResource;
    std::unordered_set<std::string> reported; // paths whose failure was logged
};

// Never destroyed: clips may outlive static destruction order otherwise, and a
// clip's destructor talks to the audio system.
ClipCache& Cache() {
    static auto* cache = new ClipCache;
    return *cache;
}

// Pre-increment makes the first id 1, so the 0 in a backend channel that has not played yet
// matches no clip.
std::uint32_t NextId() {
    static std::uint32_t next = 0;
    return ++next;
}

void ReportOnce(const std::string& key, std::string_view line) {
    if (Cache().reported.insert(key).second) Log::Warn(line);
}

bool EscapesAssetRoot(const std::filesystem::path& p) {
    // An empty path is refused too. Parts are compared whole: "a..b" passes, while "a/../b" is
    // refused although it would stay inside.
    if (p.empty() || p.is_absolute() || p.has_root_name()) return true;
    for (const auto& part : p)
        if (part == "..") return true;
    return false;
}

} // namespace

// m_length reads m_data, not the moved-from parameter, and relies on m_data being declared before
// it.
AudioClip::AudioClip(std::string name, WavData data)
    : m_name(std::move(name)), m_data(std::move(data)), m_length(static_cast<float>(m_data.Length())),
      m_id(NextId()) {}

AudioClip::~AudioClip() {
    AudioSystem::OnClipDestroyed(m_id);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, WavData data) {
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(data)));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        ReportOnce(path.string(), fmt::format("AudioClip: missing clip file {}", path.string()));
        return nullptr;
    }
    WavData data;
    std::string error;
    if (!WavReader::ReadFile(path, data, error)) {
        ReportOnce(path.string(), fmt::format("AudioClip: cannot load {}: {}", path.string(), error));
        return nullptr;
    }
    return Create(path.stem().string(), std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view resourcePath) {
    std::string key(resourcePath);
    auto& cache = Cache();
    if (auto it = cache.byResource.find(key); it != cache.byResource.end()) return it->second;
    std::filesystem::path rel(key);
    std::shared_ptr<AudioClip> clip;
    if (EscapesAssetRoot(rel)) {
        ReportOnce(key,
                   fmt::format("AudioClip: refusing resource path \"{}\" outside the asset folder", key));
    } else {
        // Appends instead of replacing an extension: "hit.v2" becomes "hit.v2.wav".
        rel += ".wav";
        clip = LoadFile(Paths::AssetRoot() / rel);
    }
    // Failures are not cached (only their report is), so a clip that appears later
    // still loads.
    if (clip) cache.byResource.emplace(std::move(key), clip);
    return clip;
}

void AudioClip::ClearCache() {
    auto& cache = Cache();
    // Clips still held by a source survive this; loading one again then makes a second clip with a
    // new id.
    cache.byResource.clear();
    cache.reported.clear();
}

} // namespace bl
