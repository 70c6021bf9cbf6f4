#pragma once
// What a run needs beyond playing: a throwaway profile (`--level N`, replays), one
// seed for every random generator (`--seed`), and recording or replaying every
// input the run receives (`--record FILE`, `--replay FILE`).
//
// A recording is JSON lines, written as the run goes so a crash still leaves a
// usable file:
//   {"recording":"busline-input","version":1,"seed":S,"settings":{...},"profile":{key: value}}
//   {"f":F,"dt":0.016666668}              the frame time from frame F on
//   {"f":F,"screen":[w,h]}                the drawable size from frame F on
//   {"f":F,"e":"down","id":1,"x":..,"y":..} an input event applied in frame F
//   {"end":{...final state...}}           results, bus pose (bit-exact), profile
// A replay runs headless with the recorded settings, seed, initial profile (on a
// throwaway copy), frame times, screen sizes and events, then compares its final
// state with the recorded one.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AppOptions.h"
#include "engine/core/Signal.h"
#include "engine/input/Input.h"

namespace bl {
class RenderSystem;
}

class RunSession {
public:
    RunSession() = default;
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // The session of this process while one is prepared (null otherwise).
    static RunSession* Current() { return s_current; }

    // Reads a replay, makes a throwaway profile, picks the seed; adjusts `o` to what
    // the run must use. False (with the reason on `err`) when it cannot.
    bool Prepare(AppOptions& o, std::ostream& err);

    // The seed of a headless or fixed-frame-time run given none, so such runs repeat.
    static constexpr std::uint64_t DefaultSeed = 1;

    // Seeds the engine's generator, the toolkit's picks and the sandbox ad networks,
    // each from its own seed derived from `seed`.
    static void SeedEveryGenerator(std::uint64_t seed);
    // The seed the analytics ids (install, session) are drawn from in a run seeded so.
    static std::uint64_t AnalyticsIdSeed(std::uint64_t seed);

    // Around each engine frame: returns the frame time to use (the recorded one in a
    // replay), and sets the recorded screen size; records frame time and size.
    float BeforeStep(long frame, float dt, bl::RenderSystem& render);
    void AfterStep();
    // A replay stops after its recorded frames.
    bool Done(long frame) const { return m_replaying && frame >= m_replayFrames; }
    // Writes the recording's last line, or compares a replay's end; returns the
    // process status (a replay that ends elsewhere is 3).
    int Finish(long frames, int status);

    bool Recording() const { return m_out != nullptr; }
    bool Replaying() const { return m_replaying; }

    // The run's final state as recordings hold it (also used by tests).
    static nlohmann::ordered_json CaptureState(const std::filesystem::path& profile,
                                               const nlohmann::ordered_json& results, long frames);
    // The prefs of a profile database as {key: int or string} ({} when unreadable).
    static nlohmann::ordered_json ReadProfile(const std::filesystem::path& profile);

private:
    static void OnInputEvent(void* self, const bl::InputEvent& e);
    void WriteEvent(const bl::InputEvent& e);
    bool LoadReplay(const std::string& file, AppOptions& o, std::ostream& err);
    bool MakeThrowawayProfile(AppOptions& o, const nlohmann::ordered_json& prefs, std::ostream& err);

    struct Step {
        long frame;
        float dt;
    };
    struct Screen {
        long frame;
        int width, height;
    };
    struct Event {
        long frame;
        bl::InputEvent e;
    };

    std::FILE* m_out = nullptr;
    long m_frame = 0;
    float m_lastDt = -1;
    int m_lastW = -1, m_lastH = -1;

    bool m_replaying = false;
    long m_replayFrames = 0;
    std::vector<Step> m_steps;
    std::vector<Screen> m_screens;
    std::vector<Event> m_events;
    size_t m_nextStep = 0, m_nextScreen = 0, m_nextEvent = 0;
    float m_replayDt = 1.f / 60.f;
    nlohmann::ordered_json m_recordedEnd;

    std::filesystem::path m_profile;   // the profile the run plays on
    std::filesystem::path m_throwaway; // its folder when it is a throwaway one
    nlohmann::ordered_json m_results = nlohmann::ordered_json::array();
    bl::Connection m_attemptEnded;
    bool m_connected = false;

    static inline RunSession* s_current = nullptr;
};
