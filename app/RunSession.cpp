/*
 * Makes a run repeatable by recording what it receives, or by feeding a recording back and
 * comparing how the run ends. Prepare has to come first: it settles options, seed and profile,
 * then opens the recording and hooks the input observer, or fills the replay lists from the file.
 * Around each frame, BeforeStep stamps m_frame and writes or feeds frame time, size and input,
 * while AfterStep subscribes to attempt results once a game exists. Finish captures the end state
 * and writes or compares it, and the destructor cleans up what is left.
 */
#include "RunSession.h"

#include <chrono>
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <ostream>
#include <random>

#include <sqlite3.h>
#include <unistd.h>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Device.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/PersistentStore.h"
#include "game/core/GamePlay.h"
#include "game/driving/Bus.h"
#include "game/framework/RandomTools.h"
#include "services/adsdk/Sandbox.h"

namespace {

using Json = nlohmann::ordered_json;

// These names are part of the recording format, so changing one makes existing recordings
// unreadable. EventType has to accept each name that WriteEvent can write.
const char* EventName(bl::InputEvent::Type t) {
    switch (t) {
    case bl::InputEvent::PointerDown:
        return "down";
    case bl::InputEvent::PointerMove:
        return "move";
    case bl::InputEvent::PointerUp:
        return "up";
    case bl::InputEvent::KeyDown:
        return "keydown";
    case bl::InputEvent::KeyRepeat:
        return "keyrepeat";
    case bl::InputEvent::KeyUp:
        return "keyup";
    case bl::InputEvent::Scroll:
        return "scroll";
    case bl::InputEvent::Resize:
        return "resize";
    case bl::InputEvent::Quit:
        return "quit";
    case bl::InputEvent::PadAdded:
        return "padadded";
    case bl::InputEvent::PadRemoved:
        return "padremoved";
    case bl::InputEvent::PadButtonDown:
        return "padbuttondown";
    case bl::InputEvent::PadButtonUp:
        return "padbuttonup";
    case bl::InputEvent::PadAxisMotion:
        return "padaxis";
    }
    return "?";
}

// The reverse of EventName. "quit" has no entry because WriteEvent drops that event, so a line
// holding it is refused as unknown. `out` is left untouched when the result is false.
bool EventType(const std::string& name, bl::InputEvent::Type& out) {
    static const std::pair<const char*, bl::InputEvent::Type> kTypes[] = {
        {"down", bl::InputEvent::PointerDown},    {"move", bl::InputEvent::PointerMove},
        {"up", bl::InputEvent::PointerUp},        {"keydown", bl::InputEvent::KeyDown},
        {"keyrepeat", bl::InputEvent::KeyRepeat}, {"keyup", bl::InputEvent::KeyUp},
        {"scroll", bl::InputEvent::Scroll},       {"resize", bl::InputEvent::Resize},
        {"padadded", bl::InputEvent::PadAdded},   {"padremoved", bl::InputEvent::PadRemoved},
        {"padbuttondown", bl::InputEvent::PadButtonDown}, {"padbuttonup", bl::InputEvent::PadButtonUp},
        {"padaxis", bl::InputEvent::PadAxisMotion}};
    for (const auto& [n, t] : kTypes)
        if (name == n) return out = t, true;
    return false;
}

// The raw bit pattern, so floats can be compared and printed exactly: 1.0f gives 0x3f800000, and
// 0.0f and -0.0f count as different.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

std::filesystem::path ProfileOf(const AppOptions& o) {
    return o.profile.empty() ? bl::PersistentStore::DefaultPath() : std::filesystem::path(o.profile);
}

// Which generator a derived seed is for; a new generator takes the next number, so
// the seeds of the others (and the runs they repeat) stay as they are.
enum SeedStream : std::uint64_t { EngineStream = 0, ToolkitStream = 1, AdsStream = 2, AnalyticsStream = 3 };

// Keys the outside services keep in the profile with wall-clock values (session
// starts, fetch times): they say when a run happened, not how it went.
bool IsClockKey(const std::string& key) {
    // Matching is case-sensitive, hence both spellings of some prefixes. A key is caught only when
    // the prefix stands at its very start.
    static const char* kPrefixes[] = {"ga_", "GA_", "rc_", "RC_", "fb_", "analytics", "remoteconfig"};
    for (const char* p : kPrefixes)
        if (key.rfind(p, 0) == 0) return true;
    return false;
}

} // namespace

RunSession::~RunSession() {
    if (m_out) {
        // The observer writes through m_out, so it is unhooked before the file closes. Finish sets
        // m_out to null, which leaves this branch to runs that end without it.
        bl::Input::SetEventObserver(nullptr, nullptr);
        std::fclose(m_out);
    }
    if (s_current == this) s_current = nullptr;
    if (!m_throwaway.empty()) {
        // The error_code overload keeps a failed delete from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_throwaway, ec);
    }
}

void RunSession::SeedEveryGenerator(std::uint64_t seed) {
    bl::Random::Seed(static_cast<std::uint32_t>(bl::Random::DeriveSeed(seed, EngineStream)));
    RandomTools::Reseed(static_cast<std::uint32_t>(bl::Random::DeriveSeed(seed, ToolkitStream)));
    // The sandbox networks roll their fills and latencies from their own generator.
    auto rng = std::make_shared<std::mt19937_64>(bl::Random::DeriveSeed(seed, AdsStream));
    // Copies of the lambda share one generator through the shared_ptr, so they draw from a single
    // sequence, and the generator lives as long as the last copy.
    bl::svc::ads::Sandbox::SetRandom(
        [rng] { return std::uniform_real_distribution<double>(0.0, 1.0)(*rng); });
}

std::uint64_t RunSession::AnalyticsIdSeed(std::uint64_t seed) {
    return bl::Random::DeriveSeed(seed, AnalyticsStream);
}

bool RunSession::MakeThrowawayProfile(AppOptions& o, const Json& prefs, std::ostream& err) {
    // The process id keeps runs going on at the same time apart, for example "busline-run-4242".
    // Ids get reused, so a folder left under the same name is removed first to start from an empty
    // profile.
    m_throwaway = std::filesystem::temp_directory_path() / ("busline-run-" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(m_throwaway, ec);
    std::filesystem::create_directories(m_throwaway, ec);
    if (ec) {
        err << "busline: cannot make a throwaway profile in " << m_throwaway << ": " << ec.message() << "\n";
        // Cleared so that the destructor does not try to delete a folder that was not made.
        m_throwaway.clear();
        return false;
    }
    const auto path = m_throwaway / "profile.db";
    {
        // The store handle is scoped to this block and is released before o.profile sends the run
        // to the file. Values that are neither integers nor strings are skipped.
        auto store = bl::PersistentStore::Open(path);
        for (auto it = prefs.begin(); it != prefs.end(); ++it) {
            if (it->is_number_integer())
                store->SetInt(it.key(), it->get<int>());
            else if (it->is_string())
                store->SetString(it.key(), it->get<std::string>());
        }
    }
    o.profile = path.string();
    return true;
}

// Reads the whole recording into m_steps, m_screens and m_events, then rewrites `o` to match the
// recorded run. Entries stay in file order and are not sorted, because BeforeStep walks each list
// once with a forward cursor; their frame numbers therefore have to rise through the file.
bool RunSession::LoadReplay(const std::string& file, AppOptions& o, std::ostream& err) {
    std::ifstream in(file);
    if (!in) {
        err << "busline: cannot read the recording " << file << "\n";
        return false;
    }
    std::string line;
    long lineNo = 0;
    Json header;
    // Returns false so that callers can report and leave in one statement. After the loop, lineNo
    // is the last line read, or 0 for an empty file.
    auto bad = [&](const std::string& why) {
        err << "busline: " << file << ":" << lineNo << ": " << why << "\n";
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        // With exceptions turned off, broken text such as a line cut short by a crash comes back
        // as a discarded value and is reported with its line number.
        Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return bad("not a JSON object");
        // The header has to be the first physical line: blank lines are skipped but still counted.
        if (lineNo == 1) {
            if (j.value("recording", "") != "busline-input") return bad("not a busline input recording");
            if (j.value("version", 0) != 1)
                return bad("recording version " + std::to_string(j.value("version", 0)) +
                           " is not supported");
            header = std::move(j);
            continue;
        }
        // Tested before "f" because the end line carries no frame number.
        if (j.contains("end")) {
            m_recordedEnd = j["end"];
            continue;
        }
        if (!j.contains("f") || !j["f"].is_number_integer()) return bad("expected a frame number \"f\"");
        const long f = j["f"].get<long>();
        if (j.contains("dt")) {
            if (!j["dt"].is_number() || j["dt"].get<double>() <= 0)
                return bad("\"dt\" must be a positive number");
            m_steps.push_back({f, j["dt"].get<float>()});
        } else if (j.contains("screen")) {
            const auto& s = j["screen"];
            if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer())
                return bad("\"screen\" must be [width, height]");
            m_screens.push_back({f, s[0].get<int>(), s[1].get<int>()});
        } else if (j.contains("e")) {
            bl::InputEvent e;
            if (!j["e"].is_string() || !EventType(j["e"].get<std::string>(), e.type))
                return bad("unknown event");
            // Fields missing from a line fall back to zero: WriteEvent leaves "y" out of pad
            // events and "pad" out of the others.
            e.id = j.value("id", 0);
            e.x = j.value("x", 0.f);
            e.y = j.value("y", 0.f);
            e.pad = j.value("pad", 0); // recordings from before game controllers have none
            m_events.push_back({f, e});
        } else {
            return bad("expected \"dt\", \"screen\", \"e\" or \"end\"");
        }
    }
    if (header.is_null()) return bad("empty recording");
    if (m_recordedEnd.is_null()) {
        // A run that crashed or was killed: replay what it received.
        err << "busline: " << file << " has no end line (the run did not finish); replaying what it holds\n";
        // Frames count from 0, so the length is the highest frame plus one: a last event in frame
        // 119 gives 120 frames, and Done turns true at frame 120.
        m_replayFrames = 0;
        for (const auto& s : m_steps)
            m_replayFrames = std::max(m_replayFrames, s.frame + 1);
        for (const auto& e : m_events)
            m_replayFrames = std::max(m_replayFrames, e.frame + 1);
    } else {
        m_replayFrames = m_recordedEnd.value("frames", 0L);
    }
    const Json settings = header.value("settings", Json::object());
    // From here the recording overrides the command line. The replay's length comes from
    // m_replayFrames through Done, so the frame and second counts are reset.
    o.headless = true;
    o.autopilot = false; // its touches are in the recording
    o.attempts = 0;
    o.frames = -1;
    o.seconds = -1;
    o.screenshot.clear();
    // The parser stores whole numbers from 0 up as unsigned, so this turns away -1, 1.5 and
    // strings before they could be converted into some other seed.
    if (header.contains("seed") && !header["seed"].is_number_unsigned())
        return bad("\"seed\" must be a whole number from 0 to 18446744073709551615");
    o.seed = header.value("seed", std::uint64_t{0});
    o.device = settings.value("device", "");
    o.remoteConfig = settings.value("remoteConfig", "");
    // The first recorded frame time and size become the starting options; BeforeStep applies later
    // changes at their own frames.
    o.fixedDt = m_steps.empty() ? 1.0 / 60.0 : m_steps.front().dt;
    if (!m_screens.empty()) {
        o.windowWidth = m_screens.front().width;
        o.windowHeight = m_screens.front().height;
    }
    const std::string country = settings.value("country", "");
    if (!country.empty() && country != bl::Device::CountryCode())
        err << "busline: the recording was made in country " << country << ", this machine says "
            << bl::Device::CountryCode() << "; ad lists may differ\n";
    m_replaying = true;
    Json prefs = header.value("profile", Json::object());
    // Recordings from before the A/B group came from the run's seed drew it from the
    // wall clock (or always put the player in B): start the replay in the group the
    // recorded run drew.
    const Json endPrefs =
        m_recordedEnd.is_object() ? m_recordedEnd.value("profile", Json::object()) : Json::object();
    if (!prefs.contains("ABTest") && endPrefs.contains("ABTest")) prefs["ABTest"] = endPrefs["ABTest"];
    return MakeThrowawayProfile(o, prefs, err);
}

// The order matters: a replay or level run replaces o.profile, and a replay also sets o.seed, so
// both come before the seed choice and before m_profile is taken. A replay takes precedence over
// o.level.
bool RunSession::Prepare(AppOptions& o, std::ostream& err) {
    if (!o.replay.empty() && !o.record.empty()) {
        err << "busline: --record and --replay cannot be used together\n";
        return false;
    }
    if (!o.replay.empty()) {
        if (!LoadReplay(o.replay, o, err)) return false;
    } else if (o.level > 0) {
        if (!MakeThrowawayProfile(o, Json{{"LevelNum", o.level}}, err)) return false;
    }
    // This asks whether a seed is present, not whether it is nonzero, so an explicit 0 is kept.
    if (!o.seed && (o.headless || o.fixedDt > 0)) {
        // Headless and fixed-frame-time runs repeat exactly; --seed varies them.
        o.seed = DefaultSeed;
    } else if (!o.seed && !o.record.empty()) {
        // Every recording has a seed, so its replay draws the same numbers.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // Keeps the last six digits of the clock in milliseconds: 1700000123456 gives 123456.
        o.seed = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000000);
    }
    m_profile = ProfileOf(o);
    if (!o.record.empty()) {
        m_out = std::fopen(o.record.c_str(), "w");
        if (!m_out) {
            err << "busline: cannot write the recording " << o.record << ": " << std::strerror(errno) << "\n";
            return false;
        }
        Json header;
        header["recording"] = "busline-input";
        header["version"] = 1;
        header["seed"] = *o.seed;
        header["settings"] = {{"headless", o.headless},
                              {"fixedDt", o.fixedDt},
                              {"device", o.device.empty() ? "desktop" : o.device},
                              {"window", {o.windowWidth, o.windowHeight}},
                              {"level", o.level},
                              {"autopilot", o.autopilot},
                              {"remoteConfig", o.remoteConfig},
                              {"assets", o.assets},
                              {"country", bl::Device::CountryCode()}};
        // Read before the run can change it, since a replay has to start from these same prefs.
        header["profile"] = ReadProfile(m_profile);
        std::fprintf(m_out, "%s\n", header.dump().c_str());
        // Flushed at once so that the header is on disk even if the run dies early. The observer
        // is hooked afterwards, which keeps the header on the first line.
        std::fflush(m_out);
        bl::Input::SetEventObserver(&RunSession::OnInputEvent, this);
    }
    // Reached only on success, so a failed Prepare leaves Current() as it was.
    s_current = this;
    return true;
}

float RunSession::BeforeStep(long frame, float dt, bl::RenderSystem& render) {
    // Set before anything else because WriteEvent and the attempt-ended callback stamp their
    // entries with it.
    m_frame = frame;
    if (m_replaying) {
        // Takes in each entry due by this frame, and the last one stays in m_replayDt until the
        // next. With entries at frames 0 and 90, frames 0 to 89 use the first and frame 90
        // switches to the second.
        while (m_nextStep < m_steps.size() && m_steps[m_nextStep].frame <= frame)
            m_replayDt = m_steps[m_nextStep++].dt;
        dt = m_replayDt;
        while (m_nextScreen < m_screens.size() && m_screens[m_nextScreen].frame <= frame) {
            const Screen& s = m_screens[m_nextScreen++];
            render.SetScreenSize(s.width, s.height);
            bl::Device::SetScreenSize(s.width, s.height);
        }
        // Events go in with their recorded order kept, after the size is set, so those of one
        // frame meet the screen size that was recorded for it.
        while (m_nextEvent < m_events.size() && m_events[m_nextEvent].frame <= frame)
            bl::Input::Inject(m_events[m_nextEvent++].e);
    }
    if (m_out) {
        // Only changes are written. m_lastDt, m_lastW and m_lastH start at -1, so the first frame
        // writes both lines. Nine significant digits are enough to read the same float back: 1/60
        // is written as 0.0166666675.
        if (Bits(dt) != Bits(m_lastDt)) {
            m_lastDt = dt;
            std::fprintf(m_out, "{\"f\":%ld,\"dt\":%.9g}\n", frame, static_cast<double>(dt));
        }
        if (render.ScreenWidth() != m_lastW || render.ScreenHeight() != m_lastH) {
            m_lastW = render.ScreenWidth();
            m_lastH = render.ScreenHeight();
            std::fprintf(m_out, "{\"f\":%ld,\"screen\":[%d,%d]}\n", frame, m_lastW, m_lastH);
        }
        // A crash loses at most the last second of input.
        if (frame % 60 == 0) std::fflush(m_out);
    }
    return dt;
}

// Called after each frame because the game may not exist yet in the first ones. m_connected keeps
// it to a single subscription; a second one would enter each result twice.
void RunSession::AfterStep() {
    if (m_connected) return;
    GamePlay* game = GamePlay::Instance();
    if (!game) return;
    m_connected = true;
    m_attemptEnded = game->ConnectAttemptEnded([this](bool succeeded, int level) {
        m_results.push_back(
            {{"frame", m_frame}, {"level", level}, {"result", succeeded ? "success" : "fail"}});
    });
}

// The observer is a plain function pointer, so the session travels as `self`, the `this` that
// Prepare registered.
void RunSession::OnInputEvent(void* self, const bl::InputEvent& e) {
    static_cast<RunSession*>(self)->WriteEvent(e);
}

void RunSession::WriteEvent(const bl::InputEvent& e) {
    // Closing the window ends the recording; a replay ends by its frame count.
    if (!m_out || e.type == bl::InputEvent::Quit) return;
    // Relies on the enum order: types from PadAdded on are written in the pad form, without "y". A
    // new pointer or key type has to be declared before PadAdded to keep its "y".
    if (e.type >= bl::InputEvent::PadAdded)
        std::fprintf(m_out, "{\"f\":%ld,\"e\":\"%s\",\"pad\":%d,\"id\":%d,\"x\":%.9g}\n", m_frame,
                     EventName(e.type), e.pad, e.id, static_cast<double>(e.x));
    else
        std::fprintf(m_out, "{\"f\":%ld,\"e\":\"%s\",\"id\":%d,\"x\":%.9g,\"y\":%.9g}\n", m_frame,
                     EventName(e.type), e.id, static_cast<double>(e.x), static_cast<double>(e.y));
}

// An unreadable database or a missing prefs table yields an empty object rather than an error.
Json RunSession::ReadProfile(const std::filesystem::path& profile) {
    Json out = Json::object();
    std::error_code ec;
    if (profile.empty() || !std::filesystem::exists(profile, ec)) return out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(profile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it still has to be
        // closed. Closing null does nothing.
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    // The sort matters: ordered_json keeps insertion order and compares in that order, so two
    // equal profiles read in different row orders would count as different.
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs ORDER BY key", -1, &st, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (IsClockKey(key)) continue;
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (type == "int")
                out[key] = sqlite3_column_int(st, 2);
            else
                out[key] = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        }
    }
    // Finalized before closing, because sqlite3_close refuses while a statement is open.
    // Finalizing null, after a failed prepare, is harmless.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

Json RunSession::CaptureState(const std::filesystem::path& profile, const Json& results, long frames) {
    Json s;
    s["frames"] = frames;
    s["time"] = bl::Time::TimeSinceStart();
    s["results"] = results;
    // Without a game the fields are still written with stand-by values, such as -1 for the state,
    // so the object keeps the same keys in the same order.
    GamePlay* game = GamePlay::Instance();
    s["level"] = game ? game->CurrentLevel() : 0;
    s["gameState"] = game ? static_cast<int>(game->GameState) : -1;
    s["hearts"] = game ? game->Heart() : 0;
    s["resets"] = game ? game->ResetCount : 0;
    Bus* bus = game ? game->Bus.Get() : nullptr;
    if (bus) {
        const bl::Vec3 p = bus->transform()->Position();
        const bl::Quat q = bus->transform()->Rotation();
        const float v[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        // Seven groups of eight hex digits and a space make 63 characters plus the terminator.
        // Each snprintf overwrites the terminator of the group before, and the last space is then
        // cut off at index 62.
        char bits[7 * 9 + 1] = {};
        for (int i = 0; i < 7; ++i)
            std::snprintf(bits + i * 9, 10, "%08" PRIx32 " ", Bits(v[i]));
        bits[7 * 9 - 1] = '\0';
        s["bus"] = {{"position", {p.x, p.y, p.z}}, {"rotation", {q.x, q.y, q.z, q.w}}, {"bits", bits}};
    } else {
        s["bus"] = nullptr;
    }
    s["profile"] = ReadProfile(profile);
    return s;
}

int RunSession::Finish(long frames, int status) {
    // Captured in each kind of run, before the recording closes, so a recording and its replay
    // describe their ends through the same code.
    const Json state = CaptureState(m_profile, m_results, frames);
    if (m_out) {
        bl::Input::SetEventObserver(nullptr, nullptr);
        std::fprintf(m_out, "%s\n", Json{{"end", state}}.dump().c_str());
        std::fclose(m_out);
        // Tells the destructor that the file is already closed, and makes Recording() false.
        m_out = nullptr;
    }
    if (!m_replaying) return status;
    if (m_recordedEnd.is_null()) {
        std::printf("replay: %ld frames replayed (the recording has no final state to compare)\n", frames);
        return status;
    }
    if (state == m_recordedEnd) {
        std::printf("replay: same final state after %ld frames\n", frames);
        return status;
    }
    std::printf("replay: the final state differs from the recording\n");
    // Walks the recorded keys, so a key that the replayed state lacks is printed as null.
    for (auto it = m_recordedEnd.begin(); it != m_recordedEnd.end(); ++it) {
        const Json mine = state.value(it.key(), Json());
        if (mine != *it)
            std::printf("  %s: recorded %s, replayed %s\n", it.key().c_str(), it->dump().c_str(),
                        mine.dump().c_str());
    }
    // A failure status from the run itself wins: 2 stays 2, and only 0 becomes 3.
    return status ? status : 3;
}
