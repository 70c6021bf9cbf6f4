/*
 * Feeds JSON texts straight to StringTableReader, without files, and looks at the table or the
 * error that comes back. The file name passed along serves the messages, which translators rely on
 * to find a fault. Mismatches and MissingKeys then compare two parsed tables by key and by
 * placeholder.
 */
#include "engine/i18n/StringTable.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

TEST(StringTableTest, ReadsATranslatorsTable) {
    const StringTableLoad r = StringTableReader::Parse(R"({
        "language": "hi", "name": "हिन्दी", "direction": "ltr",
        "numbers": {"groupSeparator": ",", "primaryGroup": 3, "secondaryGroup": 2},
        "notes": {"LEVEL {0}": "the level number"},
        "strings": {"LEVEL {0}": "लेवल {0}", "Sound": "ध्वनि"}})",
                                                       "hi.json");
    // Stops here with the reader's message, since the checks below need a filled table.
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Table.Name, "हिन्दी");
    EXPECT_EQ(r.Table.Numbers.SecondaryGroup, 2);
    ASSERT_NE(r.Table.Find("Sound"), nullptr);
    EXPECT_EQ(*r.Table.Find("Sound"), "ध्वनि");
    // The table itself answers null for a key it lacks; falling back to English is left to the
    // caller.
    EXPECT_EQ(r.Table.Find("Vibration"), nullptr);
    EXPECT_TRUE(StringTableReader::Parse(
                    R"({"language":"ar","name":"العربية","direction":"rtl","strings":{}})", "ar.json")
                    .Table.RightToLeft);
}

// A damaged table is refused with an error that names the file and the field, so
// a translator can find the line.
TEST(StringTableTest, DamagedTablesNameTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* expected; // part of the error after "de.json: "
    };
    // Each text has one fault, and the expected part names the field by its path, with keys in
    // quotes because they may contain spaces and braces. A key given twice is an error, not a case
    // of the last one winning.
    const Case cases[] = {
        {R"({"language":"de","name":"Deutsch","strings":{"Sound":"Ton","Vibration":3}})",
         R"(strings."Vibration": a number where a string was expected)"},
        {R"({"language":"de","name":"Deutsch","strings":{"Sound":"Ton","Sound":"Klang"}})",
         R"(strings."Sound": appears twice)"},
        {R"({"language":"de","name":"Deutsch","strings":{"LEVEL {0}":"LEVEL {level}"}})",
         R"(strings."LEVEL {0}": bad placeholder "{level}")"},
        {R"({"language":"de","name":"Deutsch","strings":{"LEVEL {0}":"LEVEL {0"}})",
         R"(strings."LEVEL {0}": bad placeholder)"},
        {R"({"language":"de","name":"Deutsch","strings":{"Sound":""}})", R"(strings."Sound": empty caption)"},
        {R"({"language":"de","name":"Deutsch","strings":["Ton"]})",
         "strings: an array where an object was expected"},
        {R"({"language":"de","name":"Deutsch"})", "strings: missing"},
        {R"({"name":"Deutsch","strings":{}})", "language: missing"},
        {R"({"language":"de","name":"Deutsch","direction":"up","strings":{}})", "direction: must be"},
        {R"({"language":"de","name":"Deutsch","numbers":{"groupSeparator":46},"strings":{}})",
         "numbers.groupSeparator: a number where a string was expected"},
        {R"({"language":"de","name":"Deutsch","numbers":{"primaryGroup":0},"strings":{}})",
         "numbers.primaryGroup"},
        {R"({"language":"de","name":"Deutsch","numbers":{"a":1,"a":2},"strings":{}})",
         R"(numbers."a": appears twice)"},
        {R"({"language":"de","name":"Deutsch","strings":{"Sound":"Ton",}})", "not valid JSON"},
        {R"({"language":"qps","name":"P","pseudo":{"from":"en","accents":{"ab":"x"}}})",
         R"(pseudo.accents."ab")"},
    };
    for (const Case& c : cases) {
        const StringTableLoad r = StringTableReader::Parse(c.text, "de.json");
        EXPECT_FALSE(r.Ok) << c.text;
        // Searching backwards from position 0 can only match at the very start, so this demands
        // the file name as a prefix.
        EXPECT_EQ(r.Error.rfind("de.json: ", 0), 0u) << r.Error;
        EXPECT_NE(r.Error.find(c.expected), std::string::npos) << r.Error << "\n  wanted: " << c.expected;
    }
}

TEST(StringTableTest, MismatchesAgainstEnglishNameTheKey) {
    const StringTable en =
        StringTableReader::Parse(
            R"({"language":"en","name":"English","strings":{"{0} of {1}":"{0} of {1}","Sound":"Sound"}})",
            "en.json")
            .Table;
    // Relative to English this table has an unknown key, drops {0}, adds {2} and lacks "Sound".
    // The shared {1} must cause no report.
    const StringTable de =
        StringTableReader::Parse(
            R"({"language":"de","name":"Deutsch","strings":{"{0} of {1}":"{1} von {2}","Klang":"Ton"}})",
            "de.json")
            .Table;
    const std::vector<std::string> problems = StringTableReader::Mismatches(de, en);
    // Stops the test on another count, because the lines below index into the list.
    ASSERT_EQ(problems.size(), 3u);
    // "Klang" is reported first although it comes second in the text, so the order of the messages
    // is not that of the file.
    EXPECT_EQ(problems[0], R"(de.json: strings."Klang": not a key of en.json)");
    EXPECT_EQ(problems[1], R"(de.json: strings."{0} of {1}": lacks placeholder {0})");
    EXPECT_EQ(problems[2], R"(de.json: strings."{0} of {1}": has placeholder {2}, which English has not)");
    // An untranslated key is listed here and not among the mismatches, so an unfinished table can
    // be told from a wrong one.
    EXPECT_EQ(StringTableReader::MissingKeys(de, en), std::vector<std::string>{"Sound"});
}

} // namespace
} // namespace bl
