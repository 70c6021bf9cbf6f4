// The remote ad configuration: built-in documents, per-country lookups, the ruler,
// the country choice, bad remote documents, and the start-up through a client.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "AdsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "services/remoteconfig/RemoteConfigClient.h"

using namespace ads_test;

namespace {

// The stored layout of an order document: one entry per line, values aligned after
// the key, LF between lines, none after the closing brace.
std::string OrderDocument(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Names may be at most 8 characters: quotes and colon add 3, and the padding below is 11 minus
    // that length in unsigned arithmetic, so a longer name would wrap round and make the string
    // constructor throw.
    std::string out = "{";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string key = "\"" + entries[i].first + "\":";
        // Values start in the same column: "default": takes 10 characters and gets 1 blank,
        // "local": takes 8 and gets 3, "tr": takes 5 and gets 6.
        out += "\n  " + key + std::string(11 - key.size(), ' ') + "\"" + entries[i].second + "\"";
        if (i + 1 < entries.size()) out += ",";
    }
    return out + "\n}";
}

// The documents are compared as text, not as parsed JSON, so a change of spacing, line ends or
// entry order fails here even where the meaning stays the same.
TEST(AdsRemoteConfigDocumentsTest, BuiltInDocumentsAreStoredByteForByte) {
    EXPECT_EQ(AdsRemoteConfig::local_banner_order_str, OrderDocument({{"default", "a1,a2,f1,f2,u"},
                                                                      {"tr", "a1,a2,f1,f2,u"},
                                                                      {"br", "a1,a2,f1,f2,u"},
                                                                      {"us", "a2,a1,f1,f2,u"},
                                                                      {"local", ""}}));
    EXPECT_EQ(AdsRemoteConfig::local_interstitial_order_str, OrderDocument({{"default", "a2,a1,f1,f2,u"},
                                                                            {"tr", "f2,f1,u,a1,a2"},
                                                                            {"br", "a2,a1,u,f2,f1"},
                                                                            {"cn", "u,f2,a1,a2,f1"},
                                                                            {"local", ""}}));
    EXPECT_EQ(AdsRemoteConfig::local_rewarded_video_order_str, OrderDocument({{"default", "f2,u,f1,a1,a2"},
                                                                              {"tr", "f2,u,f1,a1,a2,a3,f3"},
                                                                              {"br", "f2,u,f1,a1,a2,a3,f3"},
                                                                              {"cn", "u,f2,a1,a2,f1"},
                                                                              {"local", ""}}));
    // The ruler document is written out because it does not follow the layout of the order
    // documents: its lines end in CR LF and its values are not aligned.
    EXPECT_EQ(AdsRemoteConfig::local_interstitial_ruler_str,
              "{\r\n  \"3|10\": [\"default\"],\r\n  \"local\": []\r\n}");
    EXPECT_EQ(AdsRemoteConfig::GetRemoteConfigKey(AdPlacement::Revive), "ad_revival");
    // A placement number without a key of its own gets the general key instead of failing.
    EXPECT_EQ(AdsRemoteConfig::GetRemoteConfigKey(static_cast<AdPlacement>(42)), "ad_config");
}

TEST(AdsCountryTest, TheRegionOfTheLocaleThatGovernsMessages) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* country;
    };
    // The region is the part after the underscore, up to a "." or "@": tr_TR.UTF-8 gives TR,
    // de_DE@euro gives DE. LC_ALL outranks LC_MESSAGES, which outranks LANG. The first one that is
    // set decides alone, so C in LC_ALL hides a region in LANG.
    const Case cases[] = {
        {nullptr, nullptr, "tr_TR.UTF-8", "TR"},
        {nullptr, "pt_BR.UTF-8", "tr_TR.UTF-8", "BR"},
        {"en_US.UTF-8", "pt_BR", "tr_TR", "US"},
        {"", "", "de_DE@euro", "DE"},      // empty variables count as unset
        {"C", nullptr, "tr_TR.UTF-8", ""}, // LC_ALL wins even without a region
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    // Null variables are printed as "-", because streaming a null char pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(AdsRemoteConfig::CountryFromLocale(c.lcAll, c.lcMessages, c.lang), c.country)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
}

// Puts a locale variable back as it was.
class EnvGuard {
public:
    // Only the pointer to the name is kept, so the name must outlive the guard; the string
    // literals used here do.
    explicit EnvGuard(const char* name) : m_name(name) {
        // The value is copied because a later setenv may invalidate what getenv returned. The flag
        // tells a variable that was set to nothing from one that was not set at all, which the
        // destructor must restore differently.
        if (const char* v = std::getenv(name)) m_value = v, m_set = true;
    }
    ~EnvGuard() {
        if (m_set)
            ::setenv(m_name, m_value.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_value;
    bool m_set = false;
};

class AdsRemoteConfigTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        // Many tests here judge the outcome by log lines, so logging has to be on before they run.
        Logger::Enable = true;
        // Process id and test name make the directory unique, so test processes running side by
        // side do not share a profile database.
        m_dir = std::filesystem::temp_directory_path() /
                ("busline-adsrc-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    // The order matters: the client still exists while the base class tears down, since
    // AdsRemoteConfig was given a bare pointer to it, and it is gone before the directory holding
    // its database is deleted.
    void TearDown() override {
        AdsFixture::TearDown();
        client.reset();
        std::filesystem::remove_all(m_dir);
    }
    // A client as the remote configuration would have it once its defaults are set.
    bl::svc::RemoteConfigClient& Remote(bl::svc::RemoteConfigClient::Values values) {
        // Tests call this repeatedly. The new client is complete before the assignment destroys
        // the previous one, and SetClient then replaces the pointer to it.
        client = std::make_unique<bl::svc::RemoteConfigClient>(m_dir / "profile.db");
        client->SetDefaultsAsync(std::move(values));
        AdsRemoteConfig::SetClient(client.get());
        // Set by hand in place of running Init: without this flag the lookups answer from the
        // built-in documents and ignore the client.
        AdsRemoteConfig::isFirebaseInitialized = true;
        return *client;
    }
    std::unique_ptr<bl::svc::RemoteConfigClient> client;
    std::filesystem::path m_dir;
};

TEST_F(AdsRemoteConfigTest, BeforeTheRemoteConfigurationIsReadyTheBuiltInDocumentsAnswer) {
    // The override is given in upper case but looked up in lower case, as the "country: us" line
    // below shows. The banner document has a "us" entry; the interstitial one has none and answers
    // with "default".
    AdsRemoteConfig::SetCountryOverride("US");
    bl::LogCapture log;
    EXPECT_EQ(AdsRemoteConfig::GetBannerOrder(), "a2,a1,f1,f2,u");
    EXPECT_EQ(AdsRemoteConfig::GetInterstitialOrder(), "a2,a1,f1,f2,u");
    EXPECT_EQ(log.Count("[ads]got local config"), 2);
    EXPECT_EQ(log.Count("[ads]country: us"), 2);
    EXPECT_FALSE(log.Contains("firebase event"));

    AdsRemoteConfig::SetCountryOverride("TR");
    EXPECT_EQ(AdsRemoteConfig::GetInterstitialOrder(), "f2,f1,u,a1,a2");
    EXPECT_EQ(AdsRemoteConfig::GetRewardedVideoOrder(AdPlacement::Coin), "f2,u,f1,a1,a2,a3,f3");
    // From here on the country comes from the locale variables instead of the override.
    AdsRemoteConfig::SetCountryOverride("");
    // All three are guarded before the first is changed, and they are restored even if an
    // expectation fails. LC_ALL and LC_MESSAGES have to be out of the way for LANG to decide.
    EnvGuard lcAll("LC_ALL"), lcMessages("LC_MESSAGES"), lang("LANG");
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "", 1);
    ::setenv("LANG", "C", 1);
    // The C locale has no region. "unknown" matches no entry, so the rewarded order below is the
    // "default" one, without the a3 and f3 that the "tr" entry adds.
    EXPECT_EQ(AdsRemoteConfig::GetISOCode(), "unknown");
    EXPECT_EQ(AdsRemoteConfig::GetRewardedVideoOrder(AdPlacement::Coin), "f2,u,f1,a1,a2");
    ::setenv("LANG", "tr_TR.UTF-8", 1);
    EXPECT_EQ(AdsRemoteConfig::GetInterstitialOrder(), "f2,f1,u,a1,a2");
    EXPECT_TRUE(log.Contains("[ads]country: tr"));
}

TEST_F(AdsRemoteConfigTest, RemoteDocumentsWithoutTheCountryOrDefaultFallBackWithBothEvents) {
    AdsRemoteConfig::SetCountryOverride("TR");
    // Three outcomes for country tr: a valid document with neither "tr" nor "default", text that
    // does not parse, and a document with a match.
    Remote({{"ad_inter", R"({"us": "u"})"}, {"ad_banner", "not json"}, {"ad_mcoin", R"({"tr": "u,a1"})"}});
    bl::LogCapture log;
    // The fallback is one fixed order, not the built-in interstitial document, whose "tr" entry
    // would give f2,f1,u,a1,a2.
    EXPECT_EQ(AdsRemoteConfig::GetInterstitialOrder(), "a1,a2,f1,f2,u");
    EXPECT_EQ(log.Count("firebase event: remote ad config"), 1);
    EXPECT_EQ(log.Count("firebase event: local ad config"), 1);
    EXPECT_TRUE(log.Contains("ad config ad_inter"));

    // A fresh capture starts its counts at zero. A document that fails to parse logs just the
    // local event, while one that parses but has no match logs both.
    bl::LogCapture notJson;
    EXPECT_EQ(AdsRemoteConfig::GetBannerOrder(), "a1,a2,f1,f2,u");
    EXPECT_EQ(notJson.Count("firebase event: local ad config"), 1);
    EXPECT_EQ(notJson.Count("firebase event: remote ad config"), 0);
    EXPECT_TRUE(notJson.Contains("ad config ad_banner: not JSON"));

    bl::LogCapture remote;
    EXPECT_EQ(AdsRemoteConfig::GetRewardedVideoOrder(AdPlacement::Coin), "u,a1");
    EXPECT_EQ(remote.Count("[ads]got remote config"), 1);
}

TEST_F(AdsRemoteConfigTest, BadRemoteDocumentsFallBackAndNameTheirKey) {
    AdsRemoteConfig::SetCountryOverride("TR");
    // Nesting this deep could exhaust the stack of a recursive reader; the lookup has to come back
    // with the fallback instead.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepObject = [] {
        std::string s;
        for (int i = 0; i < 5000; ++i)
            s += R"({"tr": )";
        s += "1";
        for (int i = 0; i < 5000; ++i)
            s += "}";
        return s;
    }();
    // This one is well-formed and has a string under "tr", so its size of 2 MiB is what sets it
    // apart from an accepted document.
    const std::string huge = R"({"tr": ")" + std::string(2 * 1024 * 1024, 'a') + R"("})";
    // The short cases go from text that is not JSON, through JSON that is not an object, to
    // objects whose entry for the country or "default" is not a string.
    const std::string cases[] = {
        "",
        "{",
        "\xff\xfe not text",
        "[\"tr\", \"u\"]",
        "42",
        R"("a1,a2")",
        R"({"tr": 1})",
        R"({"tr": ["u"]})",
        R"({"tr": {"default": "u"}})",
        R"({"default": null})",
        deep,
        deepObject,
        huge,
    };
    for (const std::string& doc : cases) {
        Remote({{"ad_revival", doc}});
        bl::LogCapture log;
        EXPECT_EQ(AdsRemoteConfig::GetRewardedVideoOrder(AdPlacement::Revive),
                  AdsRemoteConfig::default_config)
            << doc.substr(0, 40);
        EXPECT_TRUE(log.Contains("ad config ad_revival")) << doc.substr(0, 40);
    }
}

TEST_F(AdsRemoteConfigTest, OrderStringsWithJunkStillBuildTheUsableEntries) {
    AdsRemoteConfig::SetCountryOverride("TR");
    Remote({{"ad_inter", R"({"tr": "z9,,A2,f0,u-1,a99999,  ,f"})"}});
    // Bidding would leave a single AdMob entry, and the list below expects two. The switch is set
    // before MakeAds because the lists exist as soon as that returns.
    Ads::InterBidding = false;
    bl::LogCapture log;
    Ads* ads = MakeAds({Advertiser::AdMob, Advertiser::FBAd, Advertiser::PylonAd});
    // Units are one-based in the order string and zero-based in the list: A2 gives AdMob_1 and
    // a99999 gives AdMob_99998. f0, u-1 and a bare f all give unit 0; z9 and the blank items are
    // dropped.
    EXPECT_EQ(Ads::Describe(*ads->InterstitialAds()), "AdMob_1,FBAd_0,PylonAd_0,AdMob_99998,FBAd_0");
    EXPECT_TRUE(log.Contains("ad config ad_inter: order"));
    EXPECT_TRUE(log.Contains("\"z9\" names no network"));
    EXPECT_TRUE(log.Contains("an empty item"));
    EXPECT_TRUE(log.Contains("\"u-1\" read as unit 1"));
    // A unit index past the adapter's ids is the adapter's "not loaded": passed on.
    std::vector<Outcome> got;
    ads->ShowInterstitial(Record(got));
    Frames(8);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].isReqSucc);
}

TEST_F(AdsRemoteConfigTest, RulerFollowsTheCountryThenDefaultAndFallsBackOnBadRulers) {
    AdsRemoteConfig::SetCountryOverride("TR");
    struct Case {
        const char* doc;
        int start;
        int interval;
    };
    // A key reads "start|interval" and its list names the countries it serves. Entries are taken
    // in written order: with "4|20" for default, then "bad", then "5|30" for tr, reading ends at
    // "bad" and the default match is given up for 3|10. A country match found before "bad" is
    // kept.
    const Case cases[] = {
        {"{\r\n  \"3|10\": [\"default\"],\r\n  \"local\": []\r\n}", 3, 10},
        {R"({"5|30": ["tr"], "4|20": ["default"]})", 5, 30},
        {R"({"4|20": ["default"], "5|30": ["us", "tr"]})", 5, 30},
        {R"({"5|30": ["tr"], "6|40": ["tr"]})", 6, 40}, // the later ruler wins
        {R"({"7|5": ["default"]})", 7, 5},
        {R"({"530": ["tr"], "4|20": ["default"]})", 3, 10}, // matching ruler lacks "|"
        {R"({" 8 | 12 ": ["tr"]})", 8, 12},
        {R"({"x|12": ["tr"]})", 3, 10},
        {R"({"2|3|4": ["tr"]})", 2, 3},
        {R"({"5|30": ["tr"], "bad": "tr", "4|20": ["default"]})", 5, 30}, // stops at "bad"
        {R"({"4|20": ["default"], "bad": 3, "5|30": ["tr"]})", 3, 10},    // failed before a country match
        {R"({"9|9": [1, "default"]})", 9, 9},
        {"not json", 3, 10},
        {"", 3, 10},
        {R"({"local": []})", 3, 10},
    };
    for (const Case& c : cases) {
        Remote({{"ad_inter_country", c.doc}});
        // No case expects 0, so an output that was left untouched would show.
        int start = 0, interval = 0;
        AdsRemoteConfig::GetInterstitialRuler(start, interval);
        EXPECT_EQ(start, c.start) << c.doc;
        EXPECT_EQ(interval, c.interval) << c.doc;
    }
}

// The start-up registers the defaults, fetches from the source and activates; the
// orders change at the next lookup after activation.
TEST_F(AdsRemoteConfigTest, StartUpRegistersDefaultsFetchesAndActivates) {
    AdsRemoteConfig::SetCountryOverride("TR");
    const auto source = m_dir / "remote.json";
    // The order document is itself JSON held in a JSON string, hence the escaped quotes. The
    // temporary stream closes at the end of the statement, so the file is complete before the
    // client can read it.
    std::ofstream(source) << R"({"ad_inter": "{\"tr\": \"u,a1\"}"})";
    client = std::make_unique<bl::svc::RemoteConfigClient>(m_dir / "profile.db");
    client->SetSource(source.string());
    AdsRemoteConfig::SetClient(client.get());
    bl::LogCapture log;
    AdsRemoteConfig::Init();
    // Fetching takes real time and its results arrive while frames run, so frames are pumped with
    // short sleeps. The bound of 2000 rounds ends the wait if the line never comes.
    for (int i = 0; i < 2000 && !log.Contains("Remote data loaded and ready"); ++i) {
        Frame();
        ::usleep(1000);
    }
    ASSERT_TRUE(log.Contains("[ads]RemoteConfig configured and ready!"));
    EXPECT_TRUE(log.Contains("[ads]Fetching data..."));
    EXPECT_TRUE(log.Contains("[ads]Fetch completed successfully!"));
    EXPECT_TRUE(AdsRemoteConfig::isFirebaseInitialized);
    // Registered defaults answer until the activation lands.
    for (int i = 0; i < 200 && AdsRemoteConfig::GetInterstitialOrder() != "u,a1"; ++i) {
        Frame();
        ::usleep(1000);
    }
    EXPECT_EQ(AdsRemoteConfig::GetInterstitialOrder(), "u,a1");
    // The source holds just ad_inter, so this placement still answers from the registered
    // defaults.
    EXPECT_EQ(AdsRemoteConfig::GetRewardedVideoOrder(AdPlacement::SkipReward), "f2,u,f1,a1,a2,a3,f3");
    EXPECT_EQ(log.Count("firebase event: [vk]init ads"), 1);
}

TEST_F(AdsRemoteConfigTest, WithFirebaseSwitchedOffNothingStarts) {
    AdsRemoteConfig::EnableFirebase = false;
    client = std::make_unique<bl::svc::RemoteConfigClient>(m_dir / "profile.db");
    AdsRemoteConfig::SetClient(client.get());
    bl::LogCapture log;
    AdsRemoteConfig::Init();
    // Frames are run so that work started by Init but finishing later would still leave a trace in
    // the log.
    Frames(10);
    EXPECT_FALSE(AdsRemoteConfig::isFirebaseInitialized);
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
