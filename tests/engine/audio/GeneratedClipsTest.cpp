// Checks the sound effects sfxgen writes into the build's asset folder: every clip
// the game names exists, is short, clean (no clipping, no click at either end) and
// sounds different from every other clip.
#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Paths.h"

namespace bl {
namespace {

// Clips that play once and must fade to silence at both ends. The loop is kept apart below because
// it must do the opposite; a name added here is covered by the one-shot checks and by the pairwise
// comparison.
const char* const kOneShots[] = {"Button_01",  "car_contact",        "level_complete", "Win",
                                 "Fail",       "CashCounter",        "Cash_Appear",    "page_slide",
                                 "car_select", "skin_unlock_select", "car_reward_get", "engine_start",
                                 "gear_shift"};
const char* const kLoop = "engine_loop";

// Dividing by 32768 maps the 16-bit range to -1 up to just under 1, so the limits in the tests are
// fractions of full scale.
std::vector<float> Samples(const AudioClip& clip) {
    std::vector<float> out;
    out.reserve(clip.Samples().size());
    for (std::int16_t s : clip.Samples())
        out.push_back(s / 32768.0f);
    return out;
}

float Peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x)
        p = std::max(p, std::fabs(v));
    return p;
}

// The sum stops at the end of x, but the divisor stays n, so a range that runs past the end gives
// a lower mean. n must not be 0.
float MeanAbs(const std::vector<float>& x, std::size_t from, std::size_t n) {
    double s = 0;
    for (std::size_t i = from; i < from + n && i < x.size(); ++i)
        s += std::fabs(x[i]);
    return static_cast<float>(s / static_cast<double>(n));
}

// In-place radix-2 transform; the length must be a power of two. It first reorders the input by
// bit-reversed index and then merges ever longer blocks.
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // j counts upwards with its bits reversed: for n = 8 it runs 4, 2, 6 while i runs 1, 2, 3.
    // Swapping only when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins two transforms of len / 2 into one of len, so 2048 points take 11 passes. wn
    // steps through the powers of the root w; half a block further on the factor only changes
    // sign, which is why one product serves both outputs.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w(std::cos(-2 * M_PI / len), std::sin(-2 * M_PI / len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wn(1);
            for (std::size_t k = 0; k < len / 2; ++k, wn *= w) {
                auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// A fingerprint of how a clip sounds: the share of energy in 12 octave-ish bands
// (timbre and pitch) and a 16-step loudness envelope (rhythm and shape).
struct Fingerprint {
    // Shares that add up to 1, or all 0 for a silent clip.
    std::vector<double> bands;
    // RMS level of each slice, scaled so that the loudest is 1.
    std::vector<double> envelope;
    double seconds = 0;
};

// Dividing out the total energy and the loudest slice makes the result independent of volume; only
// spectrum, shape and length remain.
Fingerprint Measure(const std::vector<float>& x, int rate) {
    constexpr std::size_t kFrame = 2048;
    constexpr int kBands = 12;
    Fingerprint f;
    f.seconds = static_cast<double>(x.size()) / rate;
    f.bands.assign(kBands, 0.0);
    // Frames overlap by half. The start == 0 test gives a clip shorter than a frame one pass,
    // padded with zeros. For 5000 samples the frames start at 0, 1024 and 2048; the last 904
    // samples count only towards the envelope and the length.
    for (std::size_t start = 0; start + kFrame <= x.size() || start == 0; start += kFrame / 2) {
        std::vector<std::complex<double>> a(kFrame);
        for (std::size_t i = 0; i < kFrame; ++i) {
            // A Hann window fades the frame to zero at its edges, so that the cut does not smear
            // energy over unrelated bands.
            double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / kFrame);
            a[i] = start + i < x.size() ? x[start + i] * w : 0.0;
        }
        Fft(a);
        // Bin 0 holds the constant offset, and the bins above the middle mirror the lower ones for
        // real input, so both are left out.
        for (std::size_t k = 1; k < kFrame / 2; ++k) {
            double hz = static_cast<double>(k) * rate / kFrame;
            // Each band spans an octave starting from 40 Hz: 440 Hz gives log2(11) = 3.46, so band
            // 3. At 44100 Hz bin 1 lies at 21.5 Hz, below the first band, and goes into band 0.
            int band = std::clamp(static_cast<int>(std::log2(hz / 40.0)), 0, kBands - 1);
            f.bands[static_cast<std::size_t>(band)] += std::norm(a[k]);
        }
        if (start + kFrame >= x.size()) break;
    }
    double total = 0;
    for (double e : f.bands)
        total += e;
    for (double& e : f.bands)
        e /= total > 0 ? total : 1;

    constexpr int kSteps = 16;
    f.envelope.assign(kSteps, 0.0);
    for (int s = 0; s < kSteps; ++s) {
        // Multiplying before dividing lets the slices meet without gaps: 100 samples split at 0,
        // 6, 12 and so on, and the last slice is 93 to 100.
        std::size_t a = x.size() * static_cast<std::size_t>(s) / kSteps,
                    b = x.size() * static_cast<std::size_t>(s + 1) / kSteps;
        double e = 0;
        for (std::size_t i = a; i < b; ++i)
            e += static_cast<double>(x[i]) * x[i];
        // With fewer than 16 samples some slices are empty; the divisor of at least 1 turns those
        // into 0.
        f.envelope[static_cast<std::size_t>(s)] =
            std::sqrt(e / static_cast<double>(std::max<std::size_t>(1, b - a)));
    }
    double top = *std::max_element(f.envelope.begin(), f.envelope.end());
    for (double& e : f.envelope)
        e /= top > 0 ? top : 1;
    return f;
}

// 0 for identical clips; spectra differ by up to 2, envelopes by up to 1, lengths
// count by their ratio.
double Distance(const Fingerprint& a, const Fingerprint& b) {
    double spec = 0, env = 0;
    for (std::size_t i = 0; i < a.bands.size(); ++i)
        spec += std::fabs(a.bands[i] - b.bands[i]);
    for (std::size_t i = 0; i < a.envelope.size(); ++i)
        env += std::fabs(a.envelope[i] - b.envelope[i]);
    env /= static_cast<double>(a.envelope.size());
    // The logarithm makes the order irrelevant: 2 s against 1 s gives 0.69 either way. Both
    // lengths must be above zero.
    double len = std::fabs(std::log(a.seconds / b.seconds));
    return spec + env + len;
}

// Reports a missing clip but still returns, since a fatal assertion cannot be used in a function
// with a return value. Callers have to check for null themselves.
std::shared_ptr<AudioClip> LoadGenerated(const std::string& name) {
    auto clip = AudioClip::Load(std::string(AudioClip::kResourceFolder) + "/" + name);
    EXPECT_TRUE(clip) << name << " missing from " << Paths::AssetRoot() / AudioClip::kResourceFolder;
    return clip;
}

TEST(GeneratedClipsTest, OneShotsAreShortCleanAndSilentAtBothEnds) {
    for (const char* name : kOneShots) {
        auto clip = LoadGenerated(name);
        if (!clip) continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(clip->SampleRate(), 44100);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_GT(clip->Length(), 0.05f);
        EXPECT_LE(clip->Length(), 2.5f);
        auto x = Samples(*clip);
        float peak = Peak(x);
        EXPECT_LT(peak, 0.9f);
        EXPECT_GT(peak, 0.5f) << "too quiet to hear next to the others";
        // Percussive clips may rise within a few milliseconds, but must ramp from
        // silence rather than jump; tails fade out more slowly.
        const std::size_t halfMs = 22, twoMs = 88;
        EXPECT_LT(std::fabs(x.front()), 0.005f);
        EXPECT_LT(std::fabs(x.back()), 0.005f);
        EXPECT_LT(MeanAbs(x, 0, halfMs), 0.03f) << "click at the start";
        // The clip must hold at least 88 samples, because the unsigned subtraction would otherwise
        // wrap around.
        EXPECT_LT(MeanAbs(x, x.size() - twoMs, twoMs), 0.02f) << "click at the end";
    }
}

TEST(GeneratedClipsTest, EngineLoopIsAboutASecondAndSeamless) {
    auto clip = LoadGenerated(kLoop);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 1.0f, 0.1f);
    auto x = Samples(*clip);
    EXPECT_LT(Peak(x), 0.9f);
    EXPECT_GT(Peak(x), 0.5f);
    // The wrap from the last sample to the first must be no bigger a step than the
    // clip takes anywhere else.
    float maxStep = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        maxStep = std::max(maxStep, std::fabs(x[i] - x[i - 1]));
    EXPECT_LE(std::fabs(x.front() - x.back()), maxStep);
    // 441 samples are the first 10 ms at 44100 Hz.
    EXPECT_GT(MeanAbs(x, 0, 441), 0.05f) << "a loop must not fade out and dip each cycle";
}

TEST(GeneratedClipsTest, EveryClipSoundsDifferent) {
    std::vector<std::string> names(std::begin(kOneShots), std::end(kOneShots));
    names.push_back(kLoop);
    std::vector<Fingerprint> prints;
    for (const auto& n : names) {
        auto clip = LoadGenerated(n);
        // Fatal, because prints and names are matched by index below and a skipped clip would
        // shift them.
        ASSERT_TRUE(clip);
        prints.push_back(Measure(Samples(*clip), clip->SampleRate()));
    }
    // Starting j after i compares each pair once and no clip with itself. If only the lengths
    // differ, one clip must be more than 1.35 times as long as the other to pass 0.3.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_GT(Distance(prints[i], prints[j]), 0.3) << names[i] << " vs " << names[j];
}

TEST(GeneratedClipsTest, FingerprintCatchesACopy) {
    auto clip = LoadGenerated("Win");
    ASSERT_TRUE(clip);
    auto x = Samples(*clip);
    auto quieter = x;
    for (float& v : quieter)
        v *= 0.5f;
    // Halving the samples quarters the energy in each band and halves each slice level, and both
    // cancel out when normalised.
    EXPECT_LT(Distance(Measure(x, 44100), Measure(quieter, 44100)), 0.01)
        << "a re-levelled copy of a clip must count as the same sound";
}

} // namespace
} // namespace bl
