/*
 * Builds WAV files byte by byte in memory, checks how they are decoded or rejected, and then
 * checks loading such files from disk as clips. Put and Tag append the fields that Wav assembles
 * into a file; the parser tests hand those bytes straight to WavReader::Parse, while the
 * ClipLoadTest cases write them below a temporary asset root and go through AudioClip. The asset
 * root and the clip cache are shared by the whole process, so the fixture swaps the root and
 * clears the cache around every test.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/WavReader.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// Appends the low bytes of x in little-endian order, as WAV headers need: Put(v, 0x1234, 2) adds
// 0x34, then 0x12. The count must not exceed 4, because shifting a 32-bit value by 32 or more is
// undefined.
void Put(std::vector<std::uint8_t>& v, std::uint32_t x, int bytes) {
    for (int i = 0; i < bytes; ++i)
        v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
// Reads exactly four characters without looking for a terminator, so t must have that many; this
// is why "fmt " carries a trailing space.
void Tag(std::vector<std::uint8_t>& v, const char* t) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<std::uint8_t>(t[i]));
}

// A WAV with the given header fields around raw sample bytes.
std::vector<std::uint8_t> Wav(int format, int channels, int rate, int bits,
                              const std::vector<std::uint8_t>& data, bool extensible = false) {
    std::vector<std::uint8_t> v;
    Tag(v, "RIFF");
    Put(v, 0, 4); // size is not trusted anyway
    Tag(v, "WAVE");
    Tag(v, "LIST"); // an unrelated chunk of odd length, padded
    // The size says 3 although four bytes follow, since RIFF does not count the pad byte. A reader
    // that skips only three bytes would look for the next chunk one byte early.
    Put(v, 3, 4);
    v.insert(v.end(), {1, 2, 3, 0});
    Tag(v, "fmt ");
    // The extensible form adds 2 + 2 + 4 + 2 + 14 = 24 bytes to the basic 16, which gives 40.
    Put(v, extensible ? 40 : 16, 4);
    Put(v, extensible ? 0xFFFE : static_cast<std::uint32_t>(format), 2);
    Put(v, static_cast<std::uint32_t>(channels), 2);
    Put(v, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second: 44100 Hz, 2 channels and 16 bits give 176400. The next field is the size
    // of one frame, here 4.
    Put(v, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    Put(v, static_cast<std::uint32_t>(channels * bits / 8), 2);
    Put(v, static_cast<std::uint32_t>(bits), 2);
    if (extensible) {
        Put(v, 22, 2);
        Put(v, static_cast<std::uint32_t>(bits), 2);
        Put(v, 0, 4);
        // With 0xFFFE in the main format field, the real format moves to the first two bytes of
        // the 16-byte sub-format; the 14 zeros below fill up the rest.
        Put(v, static_cast<std::uint32_t>(format), 2);
        for (int i = 0; i < 14; ++i)
            v.push_back(0);
    }
    Tag(v, "data");
    Put(v, static_cast<std::uint32_t>(data.size()), 4);
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

std::vector<std::uint8_t> FloatBytes(std::initializer_list<float> fs) {
    std::vector<std::uint8_t> v;
    for (float f : fs) {
        std::uint32_t u;
        // Copies the bit pattern rather than converting the value: 0.5f is 0x3F000000 and is
        // stored as 00 00 00 3F.
        std::memcpy(&u, &f, 4);
        Put(v, u, 4);
    }
    return v;
}

TEST(WavReaderTest, DecodesEverySupportedLayoutToSixteenBits) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int channels;
        std::vector<std::int16_t> samples;
    };
    // 8-bit samples are unsigned around 128, so 255 becomes 127 << 8 and 0 becomes -32768. 24-bit
    // samples keep their upper two bytes, so 00 34 12 becomes 0x1234. Floats scale by 32767 and
    // clamp: 0.5 gives 16383.5, rounded to 16384, and 2.0 gives 32767.
    const std::vector<Case> cases = {
        {"pcm8", Wav(1, 1, 8000, 8, {128, 255, 0}), 1, {0, 127 << 8, -32768}},
        {"pcm16 stereo",
         Wav(1, 2, 44100, 16, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F}),
         2,
         {1, -1, -32768, 32767}},
        {"pcm24", Wav(1, 1, 48000, 24, {0x00, 0x34, 0x12, 0x00, 0x00, 0x80}), 1, {0x1234, -32768}},
        {"float32", Wav(3, 1, 22050, 32, FloatBytes({0.5f, -1.0f, 2.0f})), 1, {16384, -32767, 32767}},
        {"extensible pcm16", Wav(1, 1, 44100, 16, {0x10, 0x00}, true), 1, {16}},
        {"odd trailing byte ignored", Wav(1, 1, 44100, 16, {0x10, 0x00, 0x7F}), 1, {16}},
    };
    for (const Case& c : cases) {
        WavData d;
        std::string error;
        ASSERT_TRUE(WavReader::Parse(c.file, d, error)) << c.name << ": " << error;
        EXPECT_EQ(d.Channels, c.channels) << c.name;
        EXPECT_EQ(d.Samples, c.samples) << c.name;
    }
}

TEST(WavReaderTest, RejectsBrokenFilesWithAReason) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* reason;
    };
    auto noData = Wav(1, 1, 8000, 16, {});
    // The data is empty, so the last 8 bytes are exactly the chunk's tag and size.
    noData.resize(noData.size() - 8); // drop the data chunk header
    const std::vector<Case> cases = {
        {"not riff", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, "not a RIFF/WAVE"},
        {"compressed", Wav(2, 1, 8000, 4, {0, 0}), "unsupported sample format 2"},
        {"12 bit", Wav(1, 1, 8000, 12, {0, 0}), "unsupported bits per sample 12"},
        {"zero channels", Wav(1, 0, 8000, 16, {0, 0}), "bad channel count"},
        {"no data", noData, "no data chunk"},
    };
    for (const Case& c : cases) {
        WavData d;
        std::string error;
        EXPECT_FALSE(WavReader::Parse(c.file, d, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

class ClipLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldRoot = Paths::AssetRoot();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        root = fs::temp_directory_path() / ("bl_audio_clip_test_" + std::to_string(::getpid()));
        fs::create_directories(root / "AudioClip");
        Paths::SetAssetRoot(root);
        AudioClip::ClearCache();
    }
    void TearDown() override {
        // Clips of the temporary root must not stay cached once the old root is back, or a later
        // test could be given one by name.
        AudioClip::ClearCache();
        Paths::SetAssetRoot(m_oldRoot);
        fs::remove_all(root);
    }
    void Write(const fs::path& rel, const std::vector<std::uint8_t>& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the test goes on to load them.
        std::ofstream(root / rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path root;

private:
    fs::path m_oldRoot;
};

TEST_F(ClipLoadTest, LoadsByResourcePathOnceAndNamesTheClip) {
    // 44100 / 4 = 11025 samples of two bytes each make 22050 bytes.
    std::vector<std::uint8_t> pcm(44100 / 4 * 2, 0); // 0.25 s of 16-bit mono
    EXPECT_FALSE(AudioClip::Load("AudioClip/Beep"));
    Write("AudioClip/Beep.wav", Wav(1, 1, 44100, 16, pcm));
    auto a = AudioClip::Load("AudioClip/Beep");
    ASSERT_TRUE(a) << "a clip that was missing earlier loads once it exists";
    EXPECT_EQ(a->Name(), "Beep");
    EXPECT_FLOAT_EQ(a->Length(), 0.25f);
    EXPECT_EQ(a->SampleRate(), 44100);
    // With the file gone, reading it again could not succeed, so an equal pointer can only come
    // from the first load.
    fs::remove(root / "AudioClip/Beep.wav");
    EXPECT_EQ(AudioClip::Load("AudioClip/Beep"), a) << "second load is served from the cache";
}

TEST_F(ClipLoadTest, MissingOrBrokenClipIsReportedOnceWithItsPath) {
    Write("AudioClip/broken.wav", {'j', 'u', 'n', 'k'});
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(AudioClip::Load("AudioClip/nope"));
        EXPECT_FALSE(AudioClip::Load("AudioClip/broken"));
        // LoadFile gets the full path that the first Load resolves to. Six attempts on the missing
        // file must therefore still add up to a single report.
        EXPECT_FALSE(AudioClip::LoadFile(root / "AudioClip/nope.wav"));
    }
    const std::string missing = (root / "AudioClip/nope.wav").string();
    EXPECT_EQ(log.Count(missing), 1);
    EXPECT_EQ(log.Count("missing clip file " + missing), 1);
    EXPECT_EQ(log.Count((root / "AudioClip/broken.wav").string() + ": not a RIFF/WAVE file"), 1);
}

TEST_F(ClipLoadTest, ResourcePathsCannotLeaveTheAssetFolder) {
    Write("secret.wav", Wav(1, 1, 8000, 16, {0, 0}));
    LogCapture log;
    for (const char* p : {"../secret", "AudioClip/../../secret", "/tmp/secret", ""})
        EXPECT_FALSE(AudioClip::Load(p)) << p;
    // A false result alone would also fit a file that is merely missing; the count shows that each
    // path was refused for where it points.
    EXPECT_EQ(log.Count("outside the asset folder"), 4);
    EXPECT_TRUE(AudioClip::Load("secret")) << "the same file by a plain path loads";
}

} // namespace
} // namespace bl
