/*
 * Runs the whole localization path on real files: each test writes small JSON tables into its own
 * folder, loads them and asks for captions in a chosen language. Localization keeps its state in
 * statics, so TearDown resets it before the folder goes away. The later tests cover the pseudo
 * language, made from the English captions, and the placeholder syntax that captions share.
 */
#include "engine/i18n/Localization.h"

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "engine/i18n/Placeholders.h"
#include "engine/i18n/PseudoLocale.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests running side by side do not write into
        // each other's tables.
        m_dir = fs::temp_directory_path() /
                ("busline-i18n-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left; a stray table would change the tags and the
        // error counts.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        Write("en.json", R"({"language":"en","name":"English","strings":{
            "Sound":"Sound","{0} of {1}":"{0} of {1}","LEVEL {0}":"LEVEL {0}","Coins: {0}":"Coins: {0}"}})");
        // German lacks "Sound", swaps the two placeholders and drops one from "LEVEL {0}": one
        // entry for each rule the first test checks.
        Write("de.json", R"({"language":"de","name":"Deutsch","numbers":{"groupSeparator":"."},"strings":{
            "{0} of {1}":"{1} von {0}","LEVEL {0}":"LEVEL","Coins: {0}":"Münzen: {0}"}})");
        // Holds no strings of its own; its captions are derived from the English ones.
        Write("qps.json",
              R"({"language":"qps","name":"Pseudo","pseudo":{"from":"en","accents":{"o":"ó","S":"Š"}}})");
    }
    void TearDown() override {
        Localization::Reset();
        fs::remove_all(m_dir);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // Load reads it. Writing the same name again replaces the table.
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_dir / name) << text; }

    fs::path m_dir;
};

TEST_F(LocalizationTest, MissingKeysFallBackToEnglishAndPlaceholdersMayMove) {
    std::vector<std::string> errors;
    // A faulty caption does not fail the load; it is reported and the rest of the table stays in
    // use.
    ASSERT_TRUE(Localization::Load(m_dir, &errors));
    ASSERT_TRUE(Localization::SetLanguage("de"));
    EXPECT_EQ(Localization::Text("Sound"), "Sound") << "de lacks it: English";
    EXPECT_EQ(Localization::Text("No such key"), "No such key");
    // Arguments go by index and not by place: 12345 is argument 1 and lands first. Numbers are
    // grouped with the table's own separator, while text arguments are inserted unchanged.
    EXPECT_EQ(Localization::Format("{0} of {1}", 3, 12345), "12.345 von 3");
    EXPECT_EQ(Localization::Format("Coins: {0}", "viele"), "Münzen: viele");
    // "LEVEL" lost its {0}: it would hide the number, so English shows, and the
    // load says where.
    EXPECT_EQ(Localization::Format("LEVEL {0}", 7), "LEVEL 7");
    // Only the lost placeholder counts as an error; the missing "Sound" is not reported.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("de.json: strings.\"LEVEL {0}\": lacks placeholder {0}"), std::string::npos)
        << errors[0];
}

TEST_F(LocalizationTest, ABrokenTableIsLeftOutAndNamed) {
    Write("fr.json", R"({"language":"fr","name":"Français","strings":{"Sound":42}})");
    Write("tr.json", R"({"language":"ru","name":"Русский","strings":{}})");
    std::vector<std::string> errors;
    ASSERT_TRUE(Localization::Load(m_dir, &errors));
    auto reported = [&](const std::string& what) {
        for (const std::string& e : errors)
            if (e.find(what) != std::string::npos) return true;
        return false;
    };
    // One each for fr.json and tr.json, and one for the lost placeholder in the de.json that SetUp
    // writes.
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_TRUE(reported("fr.json: strings.\"Sound\": a number where a string was expected"));
    EXPECT_TRUE(reported("tr.json: language: \"ru\" but the file is named for \"tr\""));
    EXPECT_EQ(Localization::Find("fr"), nullptr);
    EXPECT_FALSE(Localization::SetLanguage("fr"));
    EXPECT_EQ(Localization::Language(), "en");

    fs::remove(m_dir / "en.json");
    // Emptied so that the last entry cannot be one from the first load.
    errors.clear();
    EXPECT_FALSE(Localization::Load(m_dir, &errors)) << "nothing to fall back to";
    EXPECT_NE(errors.back().find("en.json"), std::string::npos);
}

TEST_F(LocalizationTest, ChangingTheLanguageTellsListenersOnce) {
    ASSERT_TRUE(Localization::Load(m_dir));
    // English leads although de sorts before it.
    EXPECT_EQ((std::vector<std::string>{"en", "de", "qps"}), Localization::Tags());
    int calls = 0;
    Connection c = Localization::OnChanged([&] { ++calls; });
    const auto before = Localization::Revision();
    Localization::SetLanguage("de");
    // Choosing the language already in use is no change, so the listener is not called again.
    Localization::SetLanguage("de");
    EXPECT_EQ(calls, 1);
    EXPECT_NE(Localization::Revision(), before);
    // The call returns false and still changes the language, from de to en, which is why the count
    // below reaches 2.
    EXPECT_FALSE(Localization::SetLanguage("xx")) << "unknown: English";
    EXPECT_EQ(Localization::Language(), "en");
    // The German dot must be gone after the switch; en.json sets no number style, so the default
    // one applies.
    EXPECT_EQ(Localization::Number(1234567), "1,234,567");
    EXPECT_EQ(calls, 2);
}

TEST_F(LocalizationTest, PseudoLanguageIsLongerAndKeepsPlaceholders) {
    ASSERT_TRUE(Localization::Load(m_dir));
    ASSERT_TRUE(Localization::SetLanguage("qps"));
    EXPECT_TRUE(Localization::Find("qps")->Pseudo);
    // Brackets show where a caption is cut off, accents show that it went through the table, and
    // the padding stands in for longer translations.
    EXPECT_EQ(Localization::Text("Sound"), "[Šóund ]");
    EXPECT_EQ(Localization::Format("{0} of {1}", 5, 6), "[5 óf 6 ~]");

    const std::map<char, std::string> accents = {{'a', "á"}, {'o', "ó"}};
    for (const char* english :
         {"OK", "Ad", "Sound", "Tap anywhere to close", "{0}% completed",
          "Busline is played on a wide screen.\nTurn your phone sideways.", "{{0}} {1} {0}"}) {
        const std::string pseudo = PseudoLocale::Transform(english, accents);
        // At least 1.4 times as long, in whole numbers. Code points are counted because an
        // accented letter takes several bytes and would make the caption look longer than it is.
        EXPECT_GE(PseudoLocale::CodePoints(pseudo) * 10, PseudoLocale::CodePoints(english) * 14) << pseudo;
        // Bit masks with one bit for each placeholder index, so equal masks mean the same set of
        // arguments.
        unsigned want = 0, have = 0;
        std::string why;
        ASSERT_TRUE(Placeholders::Scan(english, want, why));
        ASSERT_TRUE(Placeholders::Scan(pseudo, have, why)) << pseudo << ": " << why;
        EXPECT_EQ(have, want) << pseudo;
        // Round trip: every argument lands in the pseudo caption as often as in English.
        auto count = [](const std::string& s, const std::string& what) {
            size_t n = 0;
            for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
                ++n;
            return n;
        };
        // The markers contain a character that none of the captions has, so each hit in the result
        // is an inserted argument.
        const std::string en = Placeholders::Format(english, {"#0#", "#1#"});
        const std::string ps = Placeholders::Format(pseudo, {"#0#", "#1#"});
        EXPECT_EQ(count(ps, "#0#"), count(en, "#0#")) << ps;
        EXPECT_EQ(count(ps, "#1#"), count(en, "#1#")) << ps;
        EXPECT_EQ(count(ps, "{0}"), count(en, "{0}")) << "escaped braces stay literal: " << ps;
    }
}

TEST(PlaceholdersTest, FormatsReorderedAndEscapedPlaceholders) {
    EXPECT_EQ(Placeholders::Format("{1} von {0}", {"3", "12"}), "12 von 3");
    EXPECT_EQ(Placeholders::Format("{{0}} = {0}", {"7"}), "{0} = 7");
    EXPECT_EQ(Placeholders::Format("{0}{0}", {"ab"}), "abab");
    // An index without an argument stays visible in the text instead of vanishing.
    EXPECT_EQ(Placeholders::Format("{2}", {"a"}), "{2}") << "no argument: written as is";
    unsigned used = 0;
    std::string why;
    EXPECT_TRUE(Placeholders::Scan("{0} and {3}", used, why));
    // Bits 0 and 3 are set for {0} and {3}, so the mask is 1 + 8 = 9.
    EXPECT_EQ(used, 0b1001u);
    // Empty, a name, unclosed, an index beyond the 32 bits of the mask, and a space before the
    // digit.
    for (const char* bad : {"{}", "{x}", "{0", "{32}", "{ 0}"}) {
        EXPECT_FALSE(Placeholders::Scan(bad, used, why)) << bad;
        EXPECT_NE(why.find("bad placeholder"), std::string::npos) << why;
    }
}

} // namespace
} // namespace bl
