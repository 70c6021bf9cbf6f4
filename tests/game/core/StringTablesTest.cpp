// The string tables the game ships: complete, consistent with English and with the
// captions the screens name, and writing numbers as each language's players expect.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "engine/i18n/Localization.h"
#include "engine/i18n/Placeholders.h"
#include "engine/i18n/PseudoLocale.h"
#include "engine/i18n/StringTable.h"

namespace {

namespace fs = std::filesystem;

// Taken from the source tree and not from the asset root in use. It is set before main runs, so
// finding the path must not depend on anything a test prepares.
const fs::path kStrings = bl::Paths::SourceAssetRoot() / "strings";

class StringTablesTest : public ::testing::Test {
protected:
    // Load can succeed and still report errors, so each one becomes a failure of its own. English
    // is also read directly as a plain table, the yardstick for the others whatever language is
    // active.
    void SetUp() override {
        std::vector<std::string> errors;
        ASSERT_TRUE(bl::Localization::Load(kStrings, &errors));
        for (const std::string& e : errors)
            ADD_FAILURE() << e;
        english = bl::StringTableReader::Load(kStrings / "en.json").Table;
    }
    // The active language is global, so a test that changes it must not leave it to the next.
    void TearDown() override { bl::Localization::Reset(); }
    bl::StringTable english;
};

TEST_F(StringTablesTest, EveryLanguageHasEveryKeyAndNoOther) {
    const std::set<std::string> expected = {"en", "tr", "ru", "es", "pt-BR", "de",      "fr",
                                            "ar", "hi", "id", "ja", "ko",    "zh-Hans", "qps"};
    const std::vector<std::string> tags = bl::Localization::Tags();
    // Compared as sets, so the order in which the languages are listed does not matter.
    EXPECT_EQ(std::set<std::string>(tags.begin(), tags.end()), expected);
    for (const std::string& tag : tags) {
        // English is the yardstick itself, and the pseudo language is compared with it in a test
        // of its own.
        if (tag == "en" || tag == "qps") continue;
        const bl::StringTableLoad t = bl::StringTableReader::Load(kStrings / (tag + ".json"));
        ASSERT_TRUE(t.Ok) << t.Error;
        // ADD_FAILURE does not stop the test, so one run lists every gap in every language.
        for (const std::string& key : bl::StringTableReader::MissingKeys(t.Table, english))
            ADD_FAILURE() << tag << ".json lacks \"" << key << "\"";
        // Unknown keys and placeholders English has and the translation lacks (or
        // the other way round), each naming the file and the key.
        for (const std::string& problem : bl::StringTableReader::Mismatches(t.Table, english))
            ADD_FAILURE() << problem;
        // Arabic alone must be marked as written from right to left; the mark on any other table
        // is a failure too.
        EXPECT_EQ(t.Table.RightToLeft, tag == "ar") << tag;
    }
}

TEST_F(StringTablesTest, NumbersUseEachLanguagesGrouping) {
    // Written as escapes because on screen both look like a plain space. French uses the narrow
    // one and Russian the ordinary one.
    const std::string nbsp = "\u00a0", nnbsp = "\u202f";
    struct Case {
        const char* tag;
        std::string n1234, n12345, n1234567;
    };
    // The three lengths separate the rules: 1234 shows whether four digits are grouped at all, and
    // 1234567 shows the size of the groups after the first, as in Hindi, where three digits are
    // followed by twos: 12,34,567.
    const Case cases[] = {
        {"en", "1,234", "12,345", "1,234,567"},
        {"de", "1.234", "12.345", "1.234.567"},
        {"tr", "1.234", "12.345", "1.234.567"},
        {"id", "1.234", "12.345", "1.234.567"},
        {"pt-BR", "1.234", "12.345", "1.234.567"},
        {"es", "1234", "12.345", "1.234.567"}, // Spanish leaves four digits together
        {"fr", "1" + nnbsp + "234", "12" + nnbsp + "345", "1" + nnbsp + "234" + nnbsp + "567"},
        {"ru", "1" + nbsp + "234", "12" + nbsp + "345", "1" + nbsp + "234" + nbsp + "567"},
        {"hi", "1,234", "12,345", "12,34,567"},
        {"ar", "1,234", "12,345", "1,234,567"}, // Western digits: see docs/TRANSLATING.md
        {"ja", "1,234", "12,345", "1,234,567"},
        {"ko", "1,234", "12,345", "1,234,567"},
        {"zh-Hans", "1,234", "12,345", "1,234,567"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(bl::Localization::SetLanguage(c.tag)) << c.tag;
        EXPECT_EQ(bl::Localization::Number(1234), c.n1234) << c.tag;
        EXPECT_EQ(bl::Localization::Number(12345), c.n12345) << c.tag;
        EXPECT_EQ(bl::Localization::Number(1234567), c.n1234567) << c.tag;
    }
}

TEST_F(StringTablesTest, PseudoLanguageIsLongerWithTheSamePlaceholders) {
    ASSERT_TRUE(bl::Localization::SetLanguage("qps"));
    for (const auto& [key, value] : english.Strings) {
        const std::string_view pseudo = bl::Localization::Text(key);
        // Multiplying both sides keeps this in whole numbers: the pseudo text must be at least 1.4
        // times as long, so 10 characters need 14. Code points are counted because an accented
        // letter takes more than one byte.
        EXPECT_GE(bl::PseudoLocale::CodePoints(pseudo) * 10, bl::PseudoLocale::CodePoints(value) * 14)
            << pseudo;
        unsigned want = 0, have = 0;
        std::string why;
        bl::Placeholders::Scan(value, want, why);
        EXPECT_TRUE(bl::Placeholders::Scan(pseudo, have, why)) << why;
        EXPECT_EQ(have, want) << pseudo;
        // Only the text before the first placeholder is checked, since a placeholder may contain
        // plain letters. The first character is skipped. With the brace at index 5, substr(1, 5)
        // covers 1 to 5 and so ends with the brace, which is no letter. The bytes are unsigned
        // because isalpha is undefined for negative values.
        for (unsigned char c :
             pseudo.substr(1, pseudo.find('{') == std::string_view::npos ? pseudo.size() : pseudo.find('{')))
            EXPECT_FALSE(std::isalpha(c)) << "a letter left unaccented in " << pseudo;
    }
}

// Every caption a screen shows from its scene file is a key of the English table,
// so it is translated; a caption that must stay as written says "translate": false.
TEST_F(StringTablesTest, EverySceneCaptionIsAKey) {
    // Counted so that a walk that finds nothing cannot pass.
    int captions = 0;
    // Held in a std::function captured by reference, since a plain lambda cannot call itself by
    // name.
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j,
                                                                              const std::string& file) {
        if (j.is_object()) {
            if (j.value("type", "") == "Text" && j.contains("text") && j["text"].is_string() &&
                j.value("translate", true)) {
                const std::string text = j["text"].get<std::string>();
                // A caption without a key of its own is looked up by its text.
                const std::string key = j.value("key", text);
                // Bytes from 0x80 up belong to non-ASCII characters in UTF-8 and count as letters,
                // so accented or non-Latin captions are checked too. A caption of digits and
                // signs, such as "+10", needs no translation and is passed over.
                const bool hasLetter = std::any_of(
                    text.begin(), text.end(), [](unsigned char c) { return c >= 0x80 || std::isalpha(c); });
                if (hasLetter) {
                    ++captions;
                    EXPECT_NE(english.Find(key), nullptr)
                        << file << ": caption \"" << key << "\" is not in en.json";
                    // With a separate key the same English stands in two places, the scene and the
                    // table, and the two must not drift apart.
                    if (const std::string* en = english.Find(key); en && j.contains("key")) {
                        EXPECT_EQ(*en, text) << file << ": the scene's English differs from en.json";
                    }
                }
            }
            // Goes into every member, so captions nested at any depth are found, also below
            // another caption.
            for (const auto& [k, v] : j.items())
                walk(v, file);
        } else if (j.is_array()) {
            for (const auto& v : j)
                walk(v, file);
        }
    };
    for (const auto& entry : fs::recursive_directory_iterator(bl::Paths::SourceAssetRoot())) {
        // The string tables are JSON too, but they hold translations and not screens.
        if (entry.path().extension() != ".json" || entry.path().parent_path().filename() == "strings")
            continue;
        std::ifstream in(entry.path());
        // The last argument turns off exceptions: a file that is not valid JSON gives a discarded
        // value and is skipped.
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_discarded())
            walk(doc, entry.path().lexically_relative(bl::Paths::SourceAssetRoot()).string());
    }
    EXPECT_GT(captions, 40) << "the walk found the screens' captions";
}

} // namespace
