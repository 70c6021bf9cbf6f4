/*
 * Checks how a JSON document turns into key, controller button and axis bindings, and what becomes
 * of entries that cannot be read. The documents go through FromJson, which returns the bindings
 * and reports each bad entry in the caller's list, and fields a document leaves out are expected
 * to equal Defaults(). The last test goes through Load() instead, which looks for a user's file in
 * directories held by Paths and Settings, so both have to be set before the call.
 */
#include "game/driving/InputBindings.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Paths.h"
#include "engine/input/Key.h"
#include "services/settings/Settings.h"

namespace {

using Json = nlohmann::json;

// Json::parse throws on malformed text, so `errors` only ever concerns well-formed JSON with
// unusable content. "input.json" is just the label the messages start with; no file is opened
// here.
InputBindings Parse(const char* text, std::vector<std::string>& errors) {
    return InputBindings::FromJson(Json::parse(text), "input.json", errors);
}

TEST(InputBindingsTest, TheShippedFileGivesTheDefaults) {
    std::ifstream in(std::filesystem::path(BUSLINE_SOURCE_ASSETS) / "settings" / "input.json");
    // Stops the test at a missing file, where Json::parse would otherwise throw a syntax error
    // that does not mention it.
    ASSERT_TRUE(in);
    std::vector<std::string> errors;
    const InputBindings b = InputBindings::FromJson(Json::parse(in), "input.json", errors);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    const InputBindings d = InputBindings::Defaults();
    EXPECT_EQ(b.Keys, d.Keys);
    EXPECT_EQ(b.PadButtons, d.PadButtons);
    EXPECT_EQ(b.PadAxes, d.PadAxes);
    // The literal values from here on matter beside the comparisons with `d`: if the file and
    // Defaults() lost the same binding together, those comparisons would still pass.
    EXPECT_EQ(b.SteerAxis, bl::PadAxis::LeftX);
    EXPECT_EQ(b.TurnRateDegreesPerSecond, 360.f);
    EXPECT_EQ(b.GentleTurnLock, d.GentleTurnLock);
    EXPECT_TRUE(b.KeyBound(InputBindings::Drive, static_cast<std::int32_t>(bl::Key::W)));
    EXPECT_TRUE(b.KeyBound(InputBindings::SteerGently, static_cast<std::int32_t>(bl::Key::LeftShift)));
    EXPECT_TRUE(b.KeyBound(InputBindings::Confirm, static_cast<std::int32_t>(bl::Key::KeypadEnter)));
}

TEST(InputBindingsTest, NamesAreReadAsSdlSpellsThem) {
    std::vector<std::string> errors;
    const InputBindings b = Parse(R"({"keyboard": {"drive": ["Space", "i"], "gear": []},
                                      "gamepad": {"drive": ["lefttrigger", "b"], "steer": "rightx"},
                                      "turn_rate_degrees_per_second": 540, "gentle_turn_lock": 0.5})",
                                  errors);
    EXPECT_TRUE(errors.empty());
    // The codes of these keys are their characters: Space is ' ' (32) and i is 'i' (105).
    EXPECT_EQ(b.Keys[InputBindings::Drive], (std::vector<std::int32_t>{' ', 'i'}));
    EXPECT_TRUE(b.Keys[InputBindings::Gear].empty()); // an empty list unbinds
    // One gamepad list feeds two members: from ["lefttrigger", "b"] the button goes to PadButtons
    // and the trigger to PadAxes.
    EXPECT_EQ(b.PadButtons[InputBindings::Drive], std::vector<bl::PadButton>{bl::PadButton::B});
    EXPECT_EQ(b.PadAxes[InputBindings::Drive], std::vector<bl::PadAxis>{bl::PadAxis::TriggerLeft});
    EXPECT_EQ(b.SteerAxis, bl::PadAxis::RightX);
    EXPECT_EQ(b.TurnRateDegreesPerSecond, 540.f);
    EXPECT_EQ(b.GentleTurnLock, 0.5f);
    // What the file does not name keeps its default.
    EXPECT_EQ(b.Keys[InputBindings::Pause], InputBindings::Defaults().Keys[InputBindings::Pause]);
}

TEST(InputBindingsTest, EachBadEntryIsReportedWithTheFileAndField) {
    struct Case {
        const char* doc;
        const char* error;
    } cases[] = {
        {R"({"keyboard": {"drive": ["Uup"]}})", R"(input.json: keyboard.drive[0]: "Uup" is not a key name)"},
        {R"({"keyboard": {"gear": "R"}})", "input.json: keyboard.gear: must be a list of names"},
        {R"({"keyboard": {"brake": ["S"]}})", "input.json: keyboard.brake: is not an action"},
        {R"({"keyboard": {"pause": [27]}})", "input.json: keyboard.pause[0]: 27 is not a name"},
        {R"({"gamepad": {"confirm": ["a", "z"]}})",
         R"(input.json: gamepad.confirm[1]: "z" is not a controller button or axis name)"},
        {R"({"gamepad": {"steer": "wheel"}})", R"(input.json: gamepad.steer: "wheel" is not an axis name)"},
        {R"({"gamepad": {"dead_zone": 1.5}})", "input.json: gamepad.dead_zone: 1.5 must lie in [0, 0.95]"},
        {R"({"turn_rate_degrees_per_second": 0})",
         "input.json: turn_rate_degrees_per_second: 0 must lie in (0"},
        {R"({"gentle_turn_lock": 1.2})", "input.json: gentle_turn_lock: 1.2 must lie in (0, 1]"},
        {R"({"keybord": {}})", "input.json: keybord: is not a field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        std::vector<std::string> errors;
        const InputBindings b = Parse(c.doc, errors);
        // Must be an ASSERT, because errors[0] is read next. Exactly one message also means that a
        // bad entry causes no follow-on errors.
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 matches only at the start, so c.error is a prefix. That is why the
        // turn rate case can end at "(0" and leave the upper bound open.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        // A field that could not be read keeps its built-in binding.
        const InputBindings d = InputBindings::Defaults();
        // PadButtons is not compared: the confirm case has a good "a" beside the bad "z", and good
        // entries stay, so that list may differ from the default.
        EXPECT_EQ(b.Keys, d.Keys);
        EXPECT_EQ(b.PadDeadZone, d.PadDeadZone);
        EXPECT_EQ(b.TurnRateDegreesPerSecond, d.TurnRateDegreesPerSecond);
        EXPECT_EQ(b.GentleTurnLock, d.GentleTurnLock);
        EXPECT_EQ(b.SteerAxis, d.SteerAxis);
    }
    // The good entries beside a bad one stay.
    std::vector<std::string> errors;
    // The bad name comes first, so reading has to go on past it. The result is exactly {Y}, which
    // shows that a list replaces the default buttons and does not add to them.
    const InputBindings b = Parse(R"({"gamepad": {"confirm": ["z", "y"]}})", errors);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(b.PadButtons[InputBindings::Confirm], std::vector<bl::PadButton>{bl::PadButton::Y});
}

TEST(InputBindingsTest, TheUsersFileOverridesThroughTheSettingsService) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("busline-bindings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before Load() reads it.
    std::ofstream(dir / "input.json")
        << R"({"keyboard": {"drive": ["Space"]}, "gamepad": {"pause": ["back"]}})";
    bl::Paths::SetAssetRoot(BUSLINE_SOURCE_ASSETS);
    bl::svc::Settings::SetUserDir(dir);
    const InputBindings b = InputBindings::Load();
    // The setting outlives this test, so it is cleared before the directory is deleted; a later
    // Load() in the same process would otherwise look in a directory that is gone.
    bl::svc::Settings::SetUserDir({});
    std::filesystem::remove_all(dir);
    EXPECT_EQ(b.Keys[InputBindings::Drive], std::vector<std::int32_t>{' '});
    EXPECT_EQ(b.PadButtons[InputBindings::Pause], std::vector<bl::PadButton>{bl::PadButton::Back});
    EXPECT_EQ(b.Keys[InputBindings::SteerLeft], InputBindings::Defaults().Keys[InputBindings::SteerLeft]);
}

} // namespace
