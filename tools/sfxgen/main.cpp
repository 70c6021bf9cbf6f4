// sfxgen: synthesises the game's sound effects as 16-bit mono 44.1 kHz WAV files.
//
//   sfxgen <output folder>     writes every clip as <folder>/<name>.wav
//   sfxgen --list              prints the clip names, one per line
//
// Every clip is built from a fixed recipe with fixed noise seeds, so a build always
// produces byte-identical files. Each one-shot is normalised to a peak of 0.8 full
// scale and gets a short fade in and out so it starts and stops without a click;
// the engine loop is built only from whole-hertz partials so its last sample flows
// into its first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr float kPeak = 0.8f;

using Buffer = std::vector<float>;

// Small deterministic generator; the standard engines are not guaranteed to give
// the same sequence everywhere.
struct Rng {
    std::uint32_t state;
    explicit Rng(std::uint32_t seed) : state(seed ? seed : 1) {}
    std::uint32_t NextU32() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uniform in [-1, 1).
    float Noise() { return static_cast<float>(NextU32() >> 8) / 8388608.0f - 1.0f; }
    // Uniform in [lo, hi).
    double Range(double lo, double hi) { return lo + (hi - lo) * (NextU32() >> 8) / 16777216.0; }
};

enum class Wave { Sine, Triangle, Square, Saw };

// Band-limited enough for effects at these pitches: a handful of harmonics.
double Shape(Wave wave, double phase) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(phase);
    case Wave::Triangle: {
        double s = 0;
        for (int n = 1, sign = 1; n <= 9; n += 2, sign = -sign)
            s += sign * std::sin(n * phase) / (n * n);
        return s * 8 / (kPi * kPi);
    }
    case Wave::Square: {
        double s = 0;
        for (int n = 1; n <= 9; n += 2)
            s += std::sin(n * phase) / n;
        return s * 4 / kPi * 0.85;
    }
    case Wave::Saw: {
        double s = 0;
        for (int n = 1; n <= 10; ++n)
            s += std::sin(n * phase) / n;
        return s * 2 / kPi * 0.85;
    }
    }
    return 0;
}

int Samples(double seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

Buffer Make(double seconds) {
    return Buffer(static_cast<std::size_t>(Samples(seconds)), 0.0f);
}

// Attack, then exponential decay with time constant `tau` seconds.
double Pluck(double t, double attack, double tau) {
    if (t < 0) return 0;
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return a * std::exp(-t / tau);
}

// A tone from `start` for `dur` seconds; `freq(t)` and `amp(t)` take the time since
// the tone began. The phase is integrated, so glides stay smooth.
void Tone(Buffer& buf, double start, double dur, Wave wave, const std::function<double(double)>& freq,
          const std::function<double(double)>& amp, double phase0 = 0) {
    int s0 = Samples(start);
    int n = Samples(dur);
    double phase = phase0;
    for (int i = 0; i < n; ++i) {
        int idx = s0 + i;
        if (idx < 0 || idx >= static_cast<int>(buf.size())) break;
        double t = static_cast<double>(i) / kRate;
        buf[static_cast<std::size_t>(idx)] += static_cast<float>(amp(t) * Shape(wave, phase));
        phase += kTwoPi * freq(t) / kRate;
    }
}

// Chamberlin state-variable filter over white noise; `cutoff(t)` in Hz, `q` in
// (0, 2] where small is resonant. Returns the band-pass or low-pass output.
enum class NoiseFilter { LowPass, BandPass, HighPass };
void Noise(Buffer& buf, double start, double dur, Rng& rng, NoiseFilter mode,
           const std::function<double(double)>& cutoff, double q, const std::function<double(double)>& amp) {
    int s0 = Samples(start);
    int n = Samples(dur);
    double low = 0, band = 0;
    for (int i = 0; i < n; ++i) {
        int idx = s0 + i;
        if (idx < 0 || idx >= static_cast<int>(buf.size())) break;
        double t = static_cast<double>(i) / kRate;
        double f = 2 * std::sin(kPi * std::min(cutoff(t), kRate / 6.0) / kRate);
        double in = rng.Noise();
        low += f * band;
        double high = in - low - q * band;
        band += f * high;
        double out = mode == NoiseFilter::LowPass ? low : mode == NoiseFilter::BandPass ? band : high;
        buf[static_cast<std::size_t>(idx)] += static_cast<float>(amp(t) * out);
    }
}

double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void Normalise(Buffer& buf) {
    float peak = 0;
    for (float v : buf)
        peak = std::max(peak, std::fabs(v));
    if (peak <= 0) return;
    float k = kPeak / peak;
    for (float& v : buf)
        v *= k;
}

// Raised-cosine fades; without them a one-shot clicks where it starts or stops.
void Fade(Buffer& buf, double inSeconds, double outSeconds) {
    int nIn = std::min(Samples(inSeconds), static_cast<int>(buf.size()));
    int nOut = std::min(Samples(outSeconds), static_cast<int>(buf.size()));
    for (int i = 0; i < nIn; ++i)
        buf[static_cast<std::size_t>(i)] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / nIn));
    for (int i = 0; i < nOut; ++i) {
        std::size_t idx = buf.size() - 1 - static_cast<std::size_t>(i);
        buf[idx] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / nOut));
    }
}

// --- the clips ---------------------------------------------------------------

// A short bright blip with a quick upward flick.
Buffer Button01() {
    Buffer b = Make(0.12);
    auto f = [](double t) { return 900 + 500 * std::min(1.0, t / 0.02); };
    Tone(b, 0, 0.12, Wave::Sine, f, [](double t) { return Pluck(t, 0.002, 0.03); });
    Tone(
        b, 0, 0.12, Wave::Sine, [&](double t) { return 2 * f(t); },
        [](double t) { return 0.3 * Pluck(t, 0.002, 0.02); });
    return b;
}

// A low thud: a falling sine kick, a burst of dark noise and a hint of panel rattle.
Buffer CarContact() {
    Buffer b = Make(0.5);
    Rng rng(0xC0417AC7u);
    Tone(
        b, 0, 0.5, Wave::Sine, [](double t) { return 40 + 70 * std::exp(-t / 0.05); },
        [](double t) { return Pluck(t, 0.003, 0.12); });
    Noise(
        b, 0, 0.5, rng, NoiseFilter::LowPass, [](double) { return 600; }, 1.0,
        [](double t) { return 1.2 * Pluck(t, 0.001, 0.05); });
    Tone(
        b, 0.005, 0.4, Wave::Triangle, [](double) { return 320; },
        [](double t) { return 0.2 * Pluck(t, 0.002, 0.08); });
    return b;
}

// Ascending C major arpeggio on a soft bell, the top note held.
Buffer LevelComplete() {
    Buffer b = Make(1.2);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        double hz = NoteHz(notes[i]);
        double tau = i == 3 ? 0.35 : 0.2;
        double start = 0.11 * i;
        Tone(
            b, start, 1.2 - start, Wave::Triangle, [=](double) { return hz; },
            [=](double t) { return Pluck(t, 0.004, tau); });
        Tone(
            b, start, 1.2 - start, Wave::Sine, [=](double) { return 2 * hz; },
            [=](double t) { return 0.25 * Pluck(t, 0.004, tau * 0.6); });
    }
    return b;
}

// Brass-like fanfare: three short pickups then a held major chord with vibrato.
Buffer Win() {
    Buffer b = Make(2.3);
    auto brass = [&](double start, double dur, int midi, double gain, bool vibrato) {
        double hz = NoteHz(midi);
        Tone(
            b, start, dur, Wave::Saw,
            [=](double t) {
                return hz * (vibrato ? 1 + 0.006 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.3) : 1.0);
            },
            [=](double t) {
                double a = std::min(1.0, t / 0.02);
                double r = std::min(1.0, std::max(0.0, (dur - t) / 0.06));
                return gain * a * r * (0.75 + 0.25 * std::exp(-t / 0.1));
            });
    };
    brass(0.00, 0.14, 67, 0.5, false);
    brass(0.16, 0.14, 67, 0.5, false);
    brass(0.32, 0.14, 67, 0.5, false);
    brass(0.48, 0.45, 72, 0.5, false);
    brass(0.48, 0.45, 76, 0.35, false);
    for (int midi : {72, 76, 79, 84})
        brass(0.95, 1.3, midi, 0.3, true);
    return b;
}

// Descending A minor line on a hollow square voice; the last note sags and wobbles.
Buffer Fail() {
    Buffer b = Make(1.8);
    const int notes[] = {76, 72, 69};
    for (int i = 0; i < 3; ++i) {
        double hz = NoteHz(notes[i]);
        bool last = i == 2;
        double start = 0.32 * i;
        double dur = last ? 1.8 - start : 0.3;
        Tone(
            b, start, dur, Wave::Square,
            [=](double t) {
                if (!last) return hz;
                double sag = std::pow(2.0, -std::min(1.0, t / 0.9) / 12.0);
                return hz * sag * (1 + 0.012 * std::sin(kTwoPi * 6 * t));
            },
            [=](double t) {
                double a = std::min(1.0, t / 0.01);
                double r = std::min(1.0, std::max(0.0, (dur - t) / 0.08));
                return 0.5 * a * r * (last ? std::exp(-t / 0.6) : 1.0);
            });
    }
    return b;
}

// Ticking coins: a run of short metallic clicks with inharmonic partials.
Buffer CashCounter() {
    Buffer b = Make(0.6);
    Rng rng(0xCA5C0u);
    for (int i = 0; i < 7; ++i) {
        double start = 0.075 * i;
        double base = 2637 * (i % 2 ? 1.06 : 1.0);
        // Init-captures: clang 14 cannot capture structured bindings (the fuzz build).
        for (auto [ratio, gain] : {std::pair{1.0, 1.0}, std::pair{1.5, 0.6}, std::pair{2.76, 0.3}})
            Tone(
                b, start, 0.12, Wave::Sine, [base, r = ratio](double) { return base * r; },
                [g = gain](double t) { return g * Pluck(t, 0.0005, 0.025); });
        Noise(
            b, start, 0.01, rng, NoiseFilter::HighPass, [](double) { return 5000; }, 1.0,
            [](double t) { return 0.3 * Pluck(t, 0.0002, 0.003); });
    }
    return b;
}

// Sparkle: scattered high pings that climb, over a soft rising shimmer.
Buffer CashAppear() {
    Buffer b = Make(0.9);
    Rng rng(0x5BA4C1Eu);
    Tone(
        b, 0, 0.9, Wave::Sine, [](double t) { return 1500 + 1700 * t; },
        [](double t) { return 0.15 * std::sin(kPi * std::min(1.0, t / 0.9)); });
    for (int i = 0; i < 14; ++i) {
        double start = 0.6 * i / 14.0 + rng.Range(0, 0.03);
        double hz = 2000 + 3000 * (i / 14.0) + rng.Range(-300, 300);
        Tone(
            b, start, 0.3, Wave::Sine, [=](double) { return hz; },
            [](double t) { return 0.5 * Pluck(t, 0.001, 0.07); });
    }
    return b;
}

// Whoosh: band-passed noise whose centre sweeps up, swelling and fading.
Buffer PageSlide() {
    Buffer b = Make(0.45);
    Rng rng(0x9A6E51DEu);
    Noise(
        b, 0, 0.45, rng, NoiseFilter::BandPass, [](double t) { return 300 * std::pow(10.0, t / 0.45); }, 0.5,
        [](double t) {
            double s = std::sin(kPi * t / 0.45);
            return s * s;
        });
    return b;
}

// Two-tone confirm, a fifth up.
Buffer CarSelect() {
    Buffer b = Make(0.32);
    Tone(
        b, 0, 0.1, Wave::Square, [](double) { return 660; },
        [](double t) { return 0.5 * Pluck(t, 0.002, 0.05); });
    Tone(
        b, 0.09, 0.23, Wave::Square, [](double) { return 990; },
        [](double t) { return 0.5 * Pluck(t, 0.002, 0.07); });
    return b;
}

// A rising, shimmering glide (three detuned voices with tremolo).
Buffer SkinUnlockSelect() {
    Buffer b = Make(0.85);
    for (double detune : {1.0, 1.007, 0.993}) {
        Tone(
            b, 0, 0.85, Wave::Triangle,
            [=](double t) { return detune * 440 * std::pow(4.0, std::min(1.0, t / 0.5)); },
            [](double t) {
                double a = std::min(1.0, t / 0.03);
                double tail = t < 0.5 ? 1.0 : std::exp(-(t - 0.5) / 0.1);
                return 0.3 * a * tail * (0.8 + 0.2 * std::sin(kTwoPi * 12 * t));
            });
    }
    return b;
}

// FM bells ringing a D major chord, staggered.
Buffer CarRewardGet() {
    Buffer b = Make(1.7);
    const int notes[] = {74, 78, 81, 86};
    for (int i = 0; i < 4; ++i) {
        double hz = NoteHz(notes[i]);
        double start = 0.07 * i;
        int s0 = Samples(start);
        for (int s = s0; s < static_cast<int>(b.size()); ++s) {
            double t = static_cast<double>(s - s0) / kRate;
            double index = 3.0 * std::exp(-t / 0.25);
            double mod = index * std::sin(kTwoPi * hz * 1.4 * t);
            b[static_cast<std::size_t>(s)] +=
                static_cast<float>(0.3 * Pluck(t, 0.002, 0.45) * std::sin(kTwoPi * hz * t + mod));
        }
    }
    return b;
}

// Starter motor cranking (pulsed whine and grind), then the engine catches and
// settles into a low idle.
Buffer EngineStart() {
    Buffer b = Make(1.9);
    Rng rng(0xE5A27u);
    auto crank = [](double t) { return 0.55 + 0.45 * std::sin(kTwoPi * 9 * t); };
    Tone(
        b, 0, 0.75, Wave::Saw, [](double t) { return 170 + 20 * std::sin(kTwoPi * 9 * t); },
        [&](double t) {
            return 0.25 * crank(t) * std::min(1.0, t / 0.03) * std::min(1.0, (0.75 - t) / 0.05);
        });
    Noise(
        b, 0, 0.75, rng, NoiseFilter::BandPass, [](double) { return 900; }, 0.8,
        [&](double t) {
            return 0.35 * crank(t) * std::min(1.0, t / 0.03) * std::min(1.0, (0.75 - t) / 0.05);
        });
    auto idle = [](double t) { return 55 - 20 * std::exp(-t / 0.15); };
    auto swell = [](double t) { return std::min(1.0, t / 0.05) * (0.7 + 0.6 * std::exp(-t / 0.25)); };
    Tone(b, 0.7, 1.2, Wave::Saw, idle,
         [&](double t) { return 0.45 * swell(t) * (0.6 + 0.4 * std::sin(kTwoPi * 13 * t)); });
    Tone(
        b, 0.7, 1.2, Wave::Sine, [&](double t) { return idle(t) / 2; },
        [&](double t) { return 0.35 * swell(t); });
    Noise(
        b, 0.7, 1.2, rng, NoiseFilter::LowPass, [](double) { return 300; }, 1.0,
        [&](double t) { return 0.5 * swell(t); });
    return b;
}

// A mechanical double click: a sharp latch and a duller clunk.
Buffer GearShift() {
    Buffer b = Make(0.25);
    Rng rng(0x6EA25u);
    Noise(
        b, 0, 0.05, rng, NoiseFilter::HighPass, [](double) { return 3000; }, 1.0,
        [](double t) { return Pluck(t, 0.0003, 0.006); });
    Tone(
        b, 0, 0.06, Wave::Sine, [](double) { return 1800; },
        [](double t) { return 0.5 * Pluck(t, 0.0005, 0.01); });
    Tone(
        b, 0.06, 0.19, Wave::Sine, [](double t) { return 140 - 30 * std::min(1.0, t / 0.05); },
        [](double t) { return 0.8 * Pluck(t, 0.001, 0.04); });
    Noise(
        b, 0.06, 0.1, rng, NoiseFilter::BandPass, [](double) { return 1200; }, 0.7,
        [](double t) { return 0.8 * Pluck(t, 0.0005, 0.012); });
    return b;
}

// A one-second idle loop. Every partial is a whole number of hertz, so the clip
// holds whole cycles and wraps without a seam; the "noise" is a bed of such
// partials with fixed random phases.
Buffer EngineLoop() {
    Buffer b = Make(1.0);
    Rng rng(0x100Bu);
    const int n = static_cast<int>(b.size());
    std::vector<std::pair<int, double>> partials; // (Hz, amplitude)
    std::vector<double> phases;
    for (int h = 1; h <= 8; ++h)
        partials.push_back({45 * h, 1.0 / h});
    for (int hz = 200; hz <= 1200; hz += 7)
        partials.push_back({hz, 0.02});
    for (std::size_t i = 0; i < partials.size(); ++i)
        phases.push_back(rng.Range(0, kTwoPi));
    for (int s = 0; s < n; ++s) {
        double t = static_cast<double>(s) / kRate;
        double v = 0;
        for (std::size_t i = 0; i < partials.size(); ++i)
            v += partials[i].second * std::sin(kTwoPi * partials[i].first * t + phases[i]);
        double firing = 0.75 + 0.25 * std::sin(kTwoPi * 15 * t);
        b[static_cast<std::size_t>(s)] = static_cast<float>(v * firing);
    }
    return b;
}

struct Clip {
    const char* name;
    Buffer (*make)();
    bool loop;
};

const Clip kClips[] = {
    {"Button_01", Button01, false},
    {"car_contact", CarContact, false},
    {"level_complete", LevelComplete, false},
    {"Win", Win, false},
    {"Fail", Fail, false},
    {"CashCounter", CashCounter, false},
    {"Cash_Appear", CashAppear, false},
    {"page_slide", PageSlide, false},
    {"car_select", CarSelect, false},
    {"skin_unlock_select", SkinUnlockSelect, false},
    {"car_reward_get", CarRewardGet, false},
    {"engine_start", EngineStart, false},
    {"gear_shift", GearShift, false},
    {"engine_loop", EngineLoop, true},
};

void PutLE(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string EncodeWav(const Buffer& buf) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(buf.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2); // PCM
    PutLE(out, 1, 2); // mono
    PutLE(out, kRate, 4);
    PutLE(out, kRate * 2, 4); // byte rate
    PutLE(out, 2, 2);         // block align
    PutLE(out, 16, 2);        // bits per sample
    out += "data";
    PutLE(out, dataBytes, 4);
    for (float v : buf) {
        long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        PutLE(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(s)) & 0xFFFF, 2);
    }
    return out;
}

// Written to a temporary name and renamed, so an interrupted build never leaves a
// truncated clip that looks up to date.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!f) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Clip& c : kClips)
            std::printf("%s\n", c.name);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: sfxgen <output folder> | --list\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "sfxgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const Clip& c : kClips) {
        Buffer buf = c.make();
        Normalise(buf);
        if (!c.loop) Fade(buf, 0.003, 0.015);
        std::filesystem::path path = dir / (std::string(c.name) + ".wav");
        if (!WriteFile(path, EncodeWav(buf))) {
            std::fprintf(stderr, "sfxgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
