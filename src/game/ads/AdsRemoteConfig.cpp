/*
 * Chooses ad orders and interstitial pacing by country from JSON documents, taken from a
 * remote-config client once it is ready and from built-in text before that. Init checks the
 * client's dependencies, installs the built-in documents as its defaults, raises
 * isFirebaseInitialized and starts a fetch, whose success leads to activation. Lookups don't wait
 * for that chain: they test the flag when called, so an early caller gets a built-in order. Orders
 * go through Lookup and GetConfigStr, while the interstitial ruler reads a document of another
 * shape and falls back to two constants. The flags, client and country override are process-wide
 * state shared by these steps.
 */
#include "game/ads/AdsRemoteConfig.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "game/ads/Ads.h"
#include "game/ads/Logger.h"
#include "game/analytics/GAWrapper.h"
#include "services/analytics/EventLogClient.h"
#include "services/hub/Services.h"
#include "services/remoteconfig/RemoteConfigClient.h"

using OrderedJson = nlohmann::ordered_json;

// An order document maps lower-case country codes to order strings, with "default" for countries
// not listed. Here "us" gives "a2,a1,f1,f2,u", while "de" has no entry and gets "a1,a2,f1,f2,u".
const std::string AdsRemoteConfig::local_banner_order_str = "{\n"
                                                            "  \"default\": \"a1,a2,f1,f2,u\",\n"
                                                            "  \"tr\":      \"a1,a2,f1,f2,u\",\n"
                                                            "  \"br\":      \"a1,a2,f1,f2,u\",\n"
                                                            "  \"us\":      \"a2,a1,f1,f2,u\",\n"
                                                            "  \"local\":   \"\"\n"
                                                            "}";

const std::string AdsRemoteConfig::local_interstitial_order_str = "{\n"
                                                                  "  \"default\": \"a2,a1,f1,f2,u\",\n"
                                                                  "  \"tr\":      \"f2,f1,u,a1,a2\",\n"
                                                                  "  \"br\":      \"a2,a1,u,f2,f1\",\n"
                                                                  "  \"cn\":      \"u,f2,a1,a2,f1\",\n"
                                                                  "  \"local\":   \"\"\n"
                                                                  "}";

const std::string AdsRemoteConfig::local_rewarded_video_order_str =
    "{\n"
    "  \"default\": \"f2,u,f1,a1,a2\",\n"
    "  \"tr\":      \"f2,u,f1,a1,a2,a3,f3\",\n"
    "  \"br\":      \"f2,u,f1,a1,a2,a3,f3\",\n"
    "  \"cn\":      \"u,f2,a1,a2,f1\",\n"
    "  \"local\":   \"\"\n"
    "}";

// This document is keyed the other way round: the key holds the values, as "start level|interval",
// and the list names the countries they apply to. "3|10" with "default" means start level 3 and
// interval 10 for countries not listed elsewhere.
const std::string AdsRemoteConfig::local_interstitial_ruler_str = "{\r\n"
                                                                  "  \"3|10\": [\"default\"],\r\n"
                                                                  "  \"local\": []\r\n"
                                                                  "}";

const std::map<AdPlacement, std::string> AdsRemoteConfig::ad_config_keys = {
    {AdPlacement::Banner, "ad_banner"},   {AdPlacement::Interstitial, "ad_inter"},
    {AdPlacement::SkipReward, "ad_skip"}, {AdPlacement::Revive, "ad_revival"},
    {AdPlacement::Coin, "ad_mcoin"},      {AdPlacement::CarSkin, "ad_carskin"},
};

namespace {

// Borrowed, not owned: lookups and fetch callbacks use this raw pointer later, so the client must
// stay alive until SetClient replaces it.
bl::svc::RemoteConfigClient* g_client = nullptr;
bool g_clientSet = false;
std::string g_countryOverride;

// A remote document is untrusted text: these bound what a lookup is willing to parse.
constexpr std::size_t kMaxDocumentBytes = 256 * 1024;
constexpr int kMaxDocumentDepth = 16;

// Empty text counts as blank. The cast is needed because std::isspace is undefined for negative
// values, which non-ASCII bytes have where char is signed.
bool IsBlank(std::string_view s) {
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string ToLower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// A decimal int with an optional sign and surrounding blanks.
bool ParseInt(std::string_view s, int& out) {
    s = Trim(s);
    // std::from_chars accepts a minus sign but not a plus, so a leading plus is removed by hand.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must reach the end of the text, so "10s" fails, and so does a value too large for
    // int.
    return ec == std::errc() && end == s.data() + s.size();
}

// Parses `text` as JSON, refusing what is too large or too deeply nested. On
// failure `why` says what was wrong, for a log line that names the key.
bool ParseDocument(std::string_view text, OrderedJson& out, std::string& why) {
    if (text.size() > kMaxDocumentBytes) {
        why = "document too large (" + std::to_string(text.size()) + " bytes)";
        return false;
    }
    bool tooDeep = false;
    // Nested values past the limit are dropped as they are read, so a hostile
    // document costs no more than its size.
    OrderedJson::parser_callback_t limit = [&tooDeep](int depth, OrderedJson::parse_event_t, OrderedJson&) {
        if (depth > kMaxDocumentDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    // The final false turns exceptions off: malformed text comes back as a discarded value, which
    // is tested below.
    out = OrderedJson::parse(text.begin(), text.end(), limit, false);
    // Tested before the parse result, because dropping nested values can leave a document that
    // looks valid but lacks parts.
    if (tooDeep) {
        why = "document nested too deeply";
        return false;
    }
    if (out.is_discarded()) {
        why = "not JSON";
        return false;
    }
    return true;
}

// Before the services start, the event reaches the debug log and is not queued for later.
void SendFirebaseEvent(std::string_view name) {
    bl::Log::Debugf("firebase event: {}", name);
    if (bl::svc::Services::Started()) bl::svc::Services::EventLog().LogEvent(name);
}

std::string KeyOf(AdPlacement placement) {
    return AdsRemoteConfig::GetRemoteConfigKey(placement);
}

void OnFetchCompleted(bl::svc::TaskStatus status);

void StartFetch() {
    Logger::Log("Fetching data...");
    bl::svc::RemoteConfigClient* client = g_clientSet ? g_client : nullptr;
    if (!client && bl::svc::Services::Started()) client = &bl::svc::Services::RemoteConfig();
    if (!client) return;
    client->FetchAsync(std::chrono::seconds(0), OnFetchCompleted);
}

// The status passed in is only logged; the client's own Info decides what follows. Activation
// happens on its Success branch alone, so a pending or failed fetch changes nothing here.
void OnFetchCompleted(bl::svc::TaskStatus status) {
    switch (status) {
    case bl::svc::TaskStatus::Canceled:
        Logger::Log("Fetch canceled.");
        break;
    case bl::svc::TaskStatus::Faulted:
        Logger::Log("Fetch encountered an error.");
        break;
    case bl::svc::TaskStatus::Completed:
        Logger::Log("Fetch completed successfully!");
        break;
    }
    bl::svc::RemoteConfigClient* client = g_clientSet ? g_client : nullptr;
    if (!client && bl::svc::Services::Started()) client = &bl::svc::Services::RemoteConfig();
    if (!client) return;
    const bl::svc::ConfigInfo& info = client->Info();
    switch (info.Status) {
    case bl::svc::LastFetchStatus::Pending:
        Logger::Log("Latest Fetch call still pending.");
        break;
    case bl::svc::LastFetchStatus::Failure:
        if (info.FailureReason == bl::svc::FetchFailureReason::Throttled)
            Logger::Log("Fetch throttled until " + bl::svc::FormatWallTime(info.ThrottledEndTime));
        else if (info.FailureReason == bl::svc::FetchFailureReason::Error)
            Logger::Log("Fetch failed for unknown reason");
        break;
    case bl::svc::LastFetchStatus::Success:
        client->ActivateAsync();
        Logger::Log("Remote data loaded and ready (last fetch time " +
                    bl::svc::FormatWallTime(info.FetchTime) + ").");
        break;
    }
}

} // namespace

bl::svc::RemoteConfigClient* AdsRemoteConfig::Client() {
    if (g_clientSet) return g_client;
    return bl::svc::Services::Started() ? &bl::svc::Services::RemoteConfig() : nullptr;
}

// Passing null removes the override, after which Client() goes back to the shared services. An
// override in force is therefore never null.
void AdsRemoteConfig::SetClient(bl::svc::RemoteConfigClient* client) {
    g_client = client;
    g_clientSet = client != nullptr;
}

void AdsRemoteConfig::SetCountryOverride(std::string country) {
    g_countryOverride = std::move(country);
}

// Puts the flags back to their starting values, so lookups use the built-in documents until Init
// succeeds again. The client and country overrides are left in place.
void AdsRemoteConfig::Reset() {
    isFirebaseInitialized = false;
    dependencyStatus = bl::svc::DependencyStatus::UnavailableOther;
    EnableNewInterstitialRuler = false;
    EnableFirebase = true;
}

// With EnableFirebase off, or with no client, this returns without raising isFirebaseInitialized,
// and lookups stay on the built-in documents.
void AdsRemoteConfig::Init() {
    if (!EnableFirebase) return;
    bl::svc::RemoteConfigClient* client = Client();
    if (!client) {
        // No remote-config service in this run (tools, tests): the built-in documents serve.
        Logger::Log(std::string("Could not resolve all Firebase dependencies: ") +
                    bl::svc::ToString(bl::svc::DependencyStatus::UnavailableOther));
        return;
    }
    client->CheckDependencies([](bl::svc::DependencyStatus status) {
        dependencyStatus = status;
        // Looked up again rather than captured, since the override or the services may have
        // changed by the time this callback runs.
        bl::svc::RemoteConfigClient* c = Client();
        if (status != bl::svc::DependencyStatus::Available || !c) {
            Logger::Log(std::string("Could not resolve all Firebase dependencies: ") +
                        bl::svc::ToString(status));
            return;
        }
        bl::svc::RemoteConfigClient::Values defaults;
        defaults[ad_banner] = local_banner_order_str;
        defaults[ad_inter] = local_interstitial_order_str;
        defaults[ad_config] = local_rewarded_video_order_str;
        defaults[ad_inter_country] = local_interstitial_ruler_str;
        // Gives the remaining placement keys the rewarded order. The test keeps the loop from
        // overwriting the banner and interstitial defaults set above.
        for (const auto& [placement, key] : ad_config_keys)
            if (key != ad_banner && key != ad_inter && key != ad_config)
                defaults[key] = local_rewarded_video_order_str;
        // The flag is raised in the completion callback, not after the call, so lookups turn to
        // the client only once its defaults are installed. The fetch follows for the same reason.
        c->SetDefaultsAsync(std::move(defaults), [] {
            Logger::Log("RemoteConfig configured and ready!");
            isFirebaseInitialized = true;
            StartFetch();
        });
        SendFirebaseEvent("[vk]init ads");
    });
}

// Placements without a key of their own share ad_config; Revive, for example, has "ad_revival".
std::string AdsRemoteConfig::GetRemoteConfigKey(AdPlacement placement) {
    auto it = ad_config_keys.find(placement);
    return it == ad_config_keys.end() ? ad_config : it->second;
}

// The source is chosen anew on each call, so the same request can give a built-in order first and
// a remote one later. Both kinds pass through the same country selection.
std::string AdsRemoteConfig::Lookup(const std::string& builtIn, std::string_view key, AdPlacement placement) {
    bl::svc::RemoteConfigClient* client = isFirebaseInitialized ? Client() : nullptr;
    if (!client) return GetConfigStr(builtIn, placement);
    return GetConfigStr(client->GetString(key), placement);
}

std::string AdsRemoteConfig::GetBannerOrder() {
    return Lookup(local_banner_order_str, ad_banner, AdPlacement::Banner);
}

std::string AdsRemoteConfig::GetInterstitialOrder() {
    return Lookup(local_interstitial_order_str, ad_inter, AdPlacement::Interstitial);
}

std::string AdsRemoteConfig::GetRewardedVideoOrder(AdPlacement placement) {
    return Lookup(local_rewarded_video_order_str, GetRemoteConfigKey(placement), placement);
}

// Picks the order string for the current country, then "default", then default_config. Bad
// documents are logged and replaced by default_config, so the caller gets a string in each of
// these cases.
std::string AdsRemoteConfig::GetConfigStr(std::string_view jsonText, AdPlacement placement) {
    // Document keys are matched exactly, so the code is lowered first: "TR" finds the "tr" entry.
    const std::string country = ToLower(GetISOCode());
    Logger::Log("country: " + country);
    OrderedJson doc;
    std::string why;
    if (!ParseDocument(jsonText, doc, why) || !doc.is_object()) {
        if (why.empty()) why = "not a JSON object";
        bl::Log::Warnf("ad config {}: {}; using \"{}\"", KeyOf(placement), why, default_config);
        ConfigGetEvent(false, placement);
        return default_config;
    }
    // The source is judged by content, not by where the text came from: a document with the local
    // key is reported as local even when the client supplied it.
    ConfigGetEvent(!doc.contains(local), placement);
    const OrderedJson* entry = nullptr;
    std::string entryKey;
    if (auto it = doc.find(country); it != doc.end()) {
        entry = &*it;
        entryKey = country;
    } else if (auto def = doc.find("default"); def != doc.end()) {
        entry = &*def;
        entryKey = "default";
    }
    if (!entry) {
        bl::Log::Warnf("ad config {}: neither \"{}\" nor \"default\"; using \"{}\"", KeyOf(placement),
                       country, default_config);
        ConfigGetEvent(false, placement);
        return default_config;
    }
    // A country entry of the wrong type goes straight to default_config; "default" is tried only
    // when the country has no entry at all.
    if (!entry->is_string()) {
        bl::Log::Warnf("ad config {}: \"{}\" is not a text; using \"{}\"", KeyOf(placement), entryKey,
                       default_config);
        ConfigGetEvent(false, placement);
        return default_config;
    }
    return entry->get_ref<const std::string&>();
}

// Each output has its own condition: the analytics event needs isFirebaseInitialized, the
// GAWrapper one needs Ads::DEBUG and an initialised wrapper, and the log line is written
// regardless.
void AdsRemoteConfig::ConfigGetEvent(bool remote, AdPlacement placement) {
    if (isFirebaseInitialized) SendFirebaseEvent(remote ? "remote ad config" : "local ad config");
    if (Ads::DEBUG && GAWrapper::Inited) GAWrapper::DE_AdsConfig(remote, ToString(placement));
    Logger::Log(remote ? "got remote config" : "got local config");
}

// The first variable that is set and not empty decides, even if it names no country: with LC_ALL
// "C" and LANG "tr_TR", LANG is not consulted. Null pointers from getenv are skipped.
std::string AdsRemoteConfig::CountryFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) return bl::Device::CountryFromLocaleString(v);
    return "";
}

std::string AdsRemoteConfig::GetISOCode() {
    std::string code = g_countryOverride;
    if (code.empty())
        code = CountryFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    // "unknown" normally matches no document key, so such devices get the "default" entry. An
    // override made of spaces ends here too, without the environment being read.
    if (IsBlank(code)) return "unknown";
    return code;
}

// Both outputs are set to the constants first and replaced only after a ruler parses completely,
// so each early return leaves a usable pair.
void AdsRemoteConfig::GetInterstitialRuler(int& startLevel, int& interval) {
    startLevel = default_interstitial_start_level;
    interval = default_interstitial_start_interval;
    bl::svc::RemoteConfigClient* client = isFirebaseInitialized ? Client() : nullptr;
    if (!client) {
        Logger::Log("isFirebaseInitialized: no");
        return;
    }
    const std::string text = client->GetString(ad_inter_country);
    const std::string country = ToLower(GetISOCode());
    Logger::Log("country: " + country);

    std::string countryRuler, defaultRuler;
    bool complete = true;
    OrderedJson doc;
    std::string why;
    if (!ParseDocument(text, doc, why) || !doc.is_object()) {
        if (why.empty()) why = "not a JSON object";
        complete = false;
    } else {
        // Entries are visited in document order, which the ordered JSON type keeps, and a later
        // match replaces an earlier one: if two rulers list "tr", the last one wins.
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            // A value that is not a list ends the scan but keeps what was found so far.
            if (!it.value().is_array()) {
                why = "\"" + it.key() + "\" is not a list";
                complete = false;
                break;
            }
            for (const auto& element : it.value()) {
                // Elements that aren't strings are compared by their JSON text, which avoids a
                // type error on a number or null.
                const std::string value =
                    element.is_string() ? element.get_ref<const std::string&>() : element.dump();
                if (value == country)
                    countryRuler = it.key();
                else if (value == "default")
                    defaultRuler = it.key();
            }
        }
    }
    if (!complete) bl::Log::Warnf("ad config {}: {}", ad_inter_country, why);
    std::string ruler = countryRuler;
    // After a faulty document the default ruler is not used, but a country match found before the
    // fault is. With {"5|30":["tr"],"x":1}, "tr" gets 5 and 30 and other countries keep the
    // constants.
    if (IsBlank(ruler) && complete) ruler = defaultRuler;
    if (IsBlank(ruler)) {
        Logger::Log("ruler:null");
        return;
    }
    const std::string_view trimmed = Trim(ruler);
    const std::size_t bar = trimmed.find('|');
    int first = 0, second = 0;
    if (bar == std::string_view::npos) {
        bl::Log::Warnf("ad config {}: ruler \"{}\" is not \"level|seconds\"", ad_inter_country, ruler);
        return;
    }
    std::string_view rest = trimmed.substr(bar + 1);
    // Cuts off anything after a second bar, so "3|10|7" reads as 3 and 10.
    rest = rest.substr(0, rest.find('|'));
    // Parsing goes into temporaries, so "3|x" doesn't leave a new start level beside an old
    // interval.
    if (!ParseInt(trimmed.substr(0, bar), first) || !ParseInt(rest, second)) {
        bl::Log::Warnf("ad config {}: ruler \"{}\" is not \"level|seconds\"", ad_inter_country, ruler);
        return;
    }
    startLevel = first;
    interval = second;
}
