#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/JsonReader.h"
#include "engine/scene/SceneFormat.h"

using namespace bl;
using json = nlohmann::json;

namespace {

// Equal values of equal types all the way down: the library's == takes 1, 1u and 1.0
// as equal, and the scene code tells them apart (is_number_unsigned, get<float>).
::testing::AssertionResult Same(const json& a, const json& b, const std::string& at = "") {
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << at << ": " << a.type_name() << " vs " << b.type_name();
    switch (a.type()) {
    case json::value_t::object: {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": sizes differ";
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key()) return ::testing::AssertionFailure() << at << ": key " << ia.key();
            if (auto r = Same(*ia, *ib, at + "/" + ia.key()); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    case json::value_t::array: {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": sizes differ";
        for (size_t i = 0; i < a.size(); ++i)
            if (auto r = Same(a[i], b[i], at + "/" + std::to_string(i)); !r) return r;
        return ::testing::AssertionSuccess();
    }
    case json::value_t::number_float: {
        const double x = a.get<double>(), y = b.get<double>();
        if (std::memcmp(&x, &y, sizeof x) != 0) // the same bits (-0.0 is not 0.0)
            return ::testing::AssertionFailure() << at << ": " << x << " vs " << y;
        return ::testing::AssertionSuccess();
    }
    default:
        if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
        return ::testing::AssertionSuccess();
    }
}

TEST(JsonReaderTest, ReadsWhatTheLibraryReadsTypeForType) {
    const char* cases[] = {
        R"({"b": 1, "a": [1, -1, 0, -0, 1.0, -0.0, 0.5, 1e3, 1E-2, -2.5e+2, 18446744073709551615, -9223372036854775808]})",
        R"({"k": 1, "k": [2], "k": "last"})", // a repeated key keeps the last value
        R"( [ true , false , null , {} , [] , "" ] )",
        "\t\r\n{\"s\": \"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"}\n",
        R"(0.1)",
        R"("top")",
        R"([0.30000000000000004, 2.2250738585072014e-308, 1.7976931348623157e308, 123456789.123456789])",
        R"({"nested": {"deep": {"er": [[[[1]]]]}}})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        json fast;
        ASSERT_TRUE(JsonReader::Read(text, fast));
        EXPECT_TRUE(Same(fast, json::parse(text)));
    }
}

// What it leaves to the library: broken text, and what it does not take on purpose.
TEST(JsonReaderTest, LeavesTheRestToTheLibrary) {
    const char* cases[] = {
        "",
        "{",
        R"({"a": 1,})",
        R"([1 2])",
        R"({"a" 1})",
        R"(01)",
        R"(1.)",
        R"(.5)",
        R"(1e)",
        R"(-)",
        R"(+1)",
        R"(tru)",
        R"(nulls)",
        R"({"a": 1} x)",
        "\"tab\tinside\"",
        R"("\u00e9")",
        "\"\xc3\xa9\"",
        "\xef\xbb\xbf{}",
        R"(18446744073709551616)", // the library makes it a double
        R"(-9223372036854775809)", // the same
        R"(1e400)",                // the library refuses it
        R"({'a': 1})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        json fast;
        EXPECT_FALSE(JsonReader::Read(text, fast));
    }
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    json fast;
    EXPECT_FALSE(JsonReader::Read(deep, fast));
}

// ParseText gives the library's document for what the reader leaves, and the library's
// error, with its path and position, for broken text.
TEST(JsonReaderTest, ParseTextFallsBackToTheLibrary) {
    struct Case {
        std::string text;
        bool ok;
        std::string path;
    } cases[] = {
        {R"({"name": "caf\u00e9", "n": 18446744073709551616})", true, ""},
        {"\xef\xbb\xbf{\"name\": \"x\"}", true, ""},
        {std::string(300, '[') + std::string(300, ']'), true, ""},
        {R"({"objects": [{"name": "a"}, {"name": }]})", false, "/objects/1/name"},
        {R"({"n": 1e400})", false, "/n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        json doc;
        LoadResult result;
        EXPECT_EQ(SceneFormat::ParseText(c.text, "t.json", doc, result), c.ok);
        if (c.ok) {
            EXPECT_TRUE(Same(doc, json::parse(c.text)));
        } else {
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_EQ(result.errors[0].jsonPath, c.path);
            EXPECT_NE(result.errors[0].message.find("malformed JSON"), std::string::npos);
        }
    }
}

// Every shipped JSON file reads the same through the reader as through the library.
TEST(JsonReaderTest, EveryAssetReadsAsTheLibraryReadsIt) {
    int read = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(BUSLINE_SOURCE_ASSETS)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        json fast;
        if (!JsonReader::Read(text, fast)) continue; // non-ASCII captions: the library's
        SCOPED_TRACE(e.path().string());
        EXPECT_TRUE(Same(fast, json::parse(text)));
        ++read;
    }
    EXPECT_GT(read, 100);
}

} // namespace
