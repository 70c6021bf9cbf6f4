// Which sources count as URLs; everything else is treated as a file path.
#include "services/http/HttpUrl.h"

#include <string>

#include <gtest/gtest.h>

using bl::svc::HttpUrl;

// Runs a table of sources through HttpUrl::Parse and checks the verdict and, for accepted ones,
// how the text splits into scheme, host and port on one side and path on the other. A URL without
// a path gets "/", and a query stays in the path. Three strings built apart from the table probe
// the length limits.
TEST(HttpUrl, ParsesHttpUrlsAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        const char* base;
        const char* path;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/config.json", true, "http://127.0.0.1:8080", "/config.json"},
        {"http://example.test", true, "http://example.test", "/"},
        {"https://example.test/a/b?x=1", true, "https://example.test", "/a/b?x=1"},
        {"ftp://example.test/x", false, "", ""},
        {"/home/player/config.json", false, "", ""},
        {"http://", false, "", ""},
        {"http://:80/x", false, "", ""},
        {"http://host:0/x", false, "", ""},
        {"http://host:65536/x", false, "", ""},
        {"http://host:8a/x", false, "", ""},
        {"http://user@host/x", false, "", ""},
        {"http://host/with space", false, "", ""},
    };
    // Lengths past the caps (the HTTP client's regex overflows the stack on 120k).
    const std::string longPath = "http://host/" + std::string(120000, 'a');
    // The whole text is just 7 + 254 + 2 = 263 characters, so the host is the long part.
    const std::string longHost = "http://" + std::string(254, 'h') + "/x";
    // The prefix takes 12 characters, so this URL is exactly MaxLength long: the limit itself is
    // still accepted.
    const std::string atCap = "http://host/" + std::string(HttpUrl::MaxLength - 12, 'a');
    EXPECT_FALSE(HttpUrl::Parse(longPath));
    EXPECT_FALSE(HttpUrl::Parse(longHost));
    EXPECT_TRUE(HttpUrl::Parse(atCap));
    for (const auto& c : cases) {
        auto url = HttpUrl::Parse(c.text);
        ASSERT_EQ(url.has_value(), c.ok) << c.text;
        if (!url) continue;
        EXPECT_EQ(url->SchemeHostPort, c.base) << c.text;
        EXPECT_EQ(url->Path, c.path) << c.text;
    }
}
