/*
 * Checks the size and locale parsers against tables of inputs, then the state kept by Device.
 * Presets, screen size and reported insets go in through static calls and come back through
 * SafeArea, which takes either the preset's insets scaled to the screen or the reported ones as
 * given. That state outlives a test, so the preset tests share a fixture that puts it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Device.h"
#include "engine/platform/Window.h"

using namespace bl;

TEST(ParseWindowSize, AcceptsOnlyWellFormedSizes) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {
        {"1280x720", true, 1280, 720}, {"640X480", true, 640, 480}, {"1x1", true, 1, 1},
        {"0x720", false, 0, 0},        {"1280x", false, 0, 0},      {"x720", false, 0, 0},
        {"12a0x720", false, 0, 0},     {"1280*720", false, 0, 0},   {"-5x10", false, 0, 0},
        {"20000x100", false, 0, 0},    {"", false, 0, 0},
    };
    // Both outputs start at -1, which no accepted size produces, so a write made before the text
    // is refused shows up. "1280x" must leave the width alone even though its first number is
    // good.
    for (const auto& c : cases) {
        int w = -1, h = -1;
        EXPECT_EQ(ParseWindowSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.text;
            EXPECT_EQ(h, c.h) << c.text;
        } else {
            EXPECT_EQ(w, -1) << "outputs touched on failure: " << c.text;
        }
    }
}

TEST(FitSizeWithin, KeepsTheShapeAndNeverGrows) {
    struct Case {
        int w, h, maxW, maxH, outW, outH;
    } cases[] = {
        {2436, 1125, 1824, 972, 1824, 842}, // the notched phone on a 1920x1080 monitor: width decides
        {2048, 1536, 1824, 972, 1296, 972}, // the tablet: height decides
        {1280, 720, 1824, 972, 1280, 720},  // fits: unchanged, not enlarged
        {1920, 1080, 0, 0, 1920, 1080},     // no display known: unchanged
        {5000, 10, 100, 100, 100, 1},       // never below one pixel
    };
    // The smaller of the two ratios scales both sides: for 2436x1125 that is 1824/2436 = 0.749,
    // not 972/1125 = 0.864, giving 1824x842. For 5000x10 the factor 0.02 makes 10 into 0.2, which
    // is raised to 1.
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        FitSizeWithin(w, h, c.maxW, c.maxH);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
    }
}

TEST(Device, CountryFromLocaleString) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"en_US.UTF-8", "US"}, {"de_DE", "DE"}, {"pt-br", "BR"}, {"fr_CA@euro", "CA"}, {"C", ""},
                 {"POSIX", ""},         {"en_USA", ""},  {"en_1A", ""}};
    // The code after the separator must be exactly two letters and comes back in upper case;
    // otherwise the result is empty, not a partial code.
    for (const auto& c : cases)
        EXPECT_EQ(Device::CountryFromLocaleString(c.in), c.out) << c.in;
}

class DevicePresetTest : public ::testing::Test {
protected:
    void TearDown() override {
        Device::SelectPreset("desktop");
        Device::SetScreenSize(0, 0);
        Device::ClearReportedInsets();
    }
};

TEST_F(DevicePresetTest, PresetsSetSizeModelAndSafeArea) {
    // A refused name leaves the current preset in place.
    ASSERT_FALSE(Device::SelectPreset("toaster"));
    EXPECT_EQ(Device::CurrentPreset().Name, "desktop");
    EXPECT_EQ(Device::ScreenWidth(), 1280);
    EXPECT_EQ(Device::SafeArea(), (PixelRect{0, 0, 1280, 720}));

    ASSERT_TRUE(Device::SelectPreset("tablet"));
    EXPECT_EQ(Device::Model(), "iPad7,5");
    EXPECT_EQ(Device::ScreenWidth(), 2048);
    EXPECT_EQ(Device::ScreenHeight(), 1536);

    ASSERT_TRUE(Device::SelectPreset("phone-notch"));
    const PixelRect safe = Device::SafeArea();
    EXPECT_EQ(safe.X, 132);
    EXPECT_EQ(safe.X + safe.Width, 2436 - 132);
    EXPECT_LT(safe.Height, 1125);
}

TEST_F(DevicePresetTest, SafeAreaScalesWithSmallerWindow) {
    ASSERT_TRUE(Device::SelectPreset("phone-notch"));
    // The side insets of 132 px become 66 each, so the width loses 132 in total.
    Device::SetScreenSize(1218, 562); // half size window
    const PixelRect safe = Device::SafeArea();
    EXPECT_EQ(safe.X, 66);
    EXPECT_EQ(safe.Width, 1218 - 132);
}

// A browser on a notched phone measures the insets of the real screen: they
// replace the preset's as given (no scaling), stay inside the screen, and clearing
// them brings the preset's back.
TEST_F(DevicePresetTest, ReportedInsetsReplaceThePresetsUntilCleared) {
    ASSERT_TRUE(Device::SelectPreset("phone-notch"));
    Device::SetScreenSize(1000, 500);
    struct Case {
        int l, t, r, b;
        PixelRect safe;
    };
    const Case cases[] = {
        {0, 0, 0, 0, {0, 0, 1000, 500}},     // a screen without a notch: no preset inset left
        {88, 0, 44, 21, {88, 0, 868, 479}},  // notch on the left, home bar at the bottom
        {-5, 10, -1, 0, {0, 10, 1000, 490}}, // negatives count as 0
        {900, 0, 300, 0, {900, 0, 0, 500}},  // insets wider than the screen leave nothing, never less
        {2000, 800, 0, 0, {1000, 500, 0, 0}},
    };
    for (const Case& c : cases) {
        // A call replaces all four insets, so the 88 of the second row does not linger in the
        // third. In the fourth row 1000 - 900 - 300 would be -200, and the width stops at 0.
        Device::SetReportedInsets(c.l, c.t, c.r, c.b);
        EXPECT_EQ(Device::SafeArea(), c.safe) << c.l << "," << c.t << "," << c.r << "," << c.b;
    }
    Device::ClearReportedInsets();
    EXPECT_EQ(Device::SafeArea().X, 54) << "the preset's 132 px at 1000/2436 of its width";
}

TEST(Device, OpenURLRefusesNonWebSchemes) {
    // With this variable set, an accepted URL still returns true and is recorded. The last URL
    // below is refused for its newline although its scheme is https.
    setenv("BUSLINE_NO_OPEN_URL", "1", 1);
    EXPECT_TRUE(Device::OpenURL("https://example.org/app"));
    EXPECT_EQ(Device::LastOpenedURL(), "https://example.org/app");
    EXPECT_FALSE(Device::OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(Device::OpenURL("javascript:alert(1)"));
    EXPECT_FALSE(Device::OpenURL("https://x.org/\n--evil"));
}

TEST(Device, VibrateWithoutControllerIsNoOp) {
    // The count carries over between tests, hence the difference. It rises even when nothing
    // vibrates: it counts requests, not effects.
    const int before = Device::VibrationCount();
    EXPECT_FALSE(Device::Vibrate(50));
    EXPECT_EQ(Device::VibrationCount(), before + 1);
}
