/*
 * Runs ad requests over lists of networks built from remote order strings. Init creates the
 * adapters from the registered factories, and the Sort methods then turn each order into a list
 * through ParseCfg and BuildList, rebuilding it only when the text changes. A show call hands its
 * list to StartRequest, which keeps an AdTask in m_tasks until the task reports back through
 * OnTaskCompleted. CanPlayInterstitial decides from the time and level that PlayedInterstitialAds
 * recorded, so the caller has to report each interstitial played.
 */
#include "game/ads/Ads.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ads/AdBase.h"
#include "game/ads/AdTask.h"
#include "game/ads/AdsRemoteConfig.h"
#include "game/ads/Logger.h"
#include "game/analytics/GAWrapper.h"
#include "game/screens/ToastMessage.h"

namespace {

// A function-local static is built on first use, so factories can be registered even from another
// file's static initializer.
std::vector<Ads::AdapterFactory>& Factories() {
    static std::vector<Ads::AdapterFactory> factories;
    return factories;
}

// An empty function means no replacement clock is set, and LocalNow then reads LocalClock itself.
std::function<Ads::LocalClock::time_point()>& ClockSource() {
    static std::function<Ads::LocalClock::time_point()> now;
    return now;
}

bool Contains(const std::vector<Advertiser>& list, Advertiser a) {
    return std::find(list.begin(), list.end(), a) != list.end();
}

// True for empty text too, which makes the Sort methods keep their current list when no order is
// configured.
bool IsBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool IsBlankChar(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A decimal integer with an optional sign and surrounding blanks; false when the
// text is anything else (including empty, or too large for an int).
bool ReadInt(std::string_view s, std::int64_t& out) {
    while (!s.empty() && IsBlankChar(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankChar(s.back()))
        s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // from_chars accepts a minus sign of its own, so without this check "--5" would be read as a
    // number. A lone sign ends here as well, since nothing is left after it.
    if (s.empty() || s.front() == '+' || s.front() == '-') return false;
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Requiring the parse to end at the last character rejects text such as "12x", which
    // from_chars would otherwise accept as 12.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = negative ? -static_cast<std::int64_t>(value) : value;
    return true;
}

} // namespace

// The three shared lists exist from construction and are refilled in place, so the methods below
// dereference them without a null check.
Ads::Ads()
    : m_bannerAds(std::make_shared<AdShowList>()), m_interstitialAds(std::make_shared<AdShowList>()),
      m_admob(std::make_shared<AdShowList>()) {}

Ads::~Ads() = default;

// Init reads the factories once, so a change made after it has no effect on the adapters of that
// controller.
void Ads::SetAdapterFactories(std::vector<AdapterFactory> factories) {
    Factories() = std::move(factories);
}

const std::vector<Ads::AdapterFactory>& Ads::AdapterFactories() {
    return Factories();
}

void Ads::SetLocalClock(std::function<LocalClock::time_point()> now) {
    ClockSource() = std::move(now);
}

Ads::LocalClock::time_point Ads::LocalNow() {
    const auto& now = ClockSource();
    return now ? now() : LocalClock::now();
}

void Ads::Awake() {
    // A second controller removes its own object and returns before Init, so it creates no
    // adapters and leaves the first one in place.
    if (s_instance && s_instance.Get() != this) {
        bl::GameObject::Destroy(gameObject());
        return;
    }
    bl::GameObject::DontDestroyOnLoad(gameObject());
    s_instance = bl::Ref<Ads>(this);
    Init();
}

void Ads::OnDestroy() {
    for (auto& ad : m_ads)
        ad->Release();
    // A duplicate rejected in Awake also comes through here and must not clear the reference to
    // the live controller.
    if (s_instance.Get() == this) s_instance.Reset();
}

void Ads::Init() {
    if (m_inited) return;
    // Set before the work starts, so a call made from within Init returns at once.
    m_inited = true;
    ToastMessage::Instance().Init(); // the ad log's DEBUG switch shows its lines as toasts
    AdsRemoteConfig::Init();

    m_ads.clear();
    for (const auto& factory : Factories()) {
        if (!factory) continue;
        std::unique_ptr<AdBase> ad = factory();
        // A disabled adapter is destroyed on leaving this iteration. It is then unknown to
        // Adapter(), and order tokens naming it are dropped.
        if (!ad || Contains(adDisabled, ad->Advertiser())) continue;
        // Taken before the move empties ad; the object keeps its address inside m_ads.
        AdBase* adapter = ad.get();
        m_ads.push_back(std::move(ad));
        adapter->InitSdkParams();
        StartTask(adapter->Init());
    }

    // The lists need the adapters in m_ads. Sorted earlier, every token would be dropped, and the
    // remembered order text would then stop the same order from being built again.
    SortBanner();
    SortInterstitial();
    SortRewardedVideo();
    SortAdmob();

    // The time rule starts counting at launch, so the first interstitial also waits out the
    // interval. The level rule is the opposite: with -100, level 1 counts as 101 levels after the
    // last one and passes a small interval at once.
    LastInterstitialTime = LocalNow();
    m_lastInterstitialLevel = -100;
}

AdBase* Ads::Adapter(Advertiser advertiser) const {
    for (const auto& ad : m_ads)
        if (ad->Advertiser() == advertiser) return ad.get();
    return nullptr;
}

// Null until a non-blank order for the placement has been sorted.
AdShowListPtr Ads::RewardedVideoAds(AdPlacement placement) const {
    auto it = m_rewardedVideoAds.find(placement);
    return it == m_rewardedVideoAds.end() ? nullptr : it->second;
}

// The index printed is 0-based while order strings count from 1: "a1,u2" is logged as
// "AdMob_0,PylonAd_1" when both adapters exist.
std::string Ads::Describe(const AdShowList& list) {
    std::string out;
    for (const auto& e : list) {
        if (!out.empty()) out += ',';
        out += e->AdBase ? ToString(e->AdBase->Advertiser()) : std::string_view("none");
        out += '_';
        out += std::to_string(e->IdIdx);
    }
    return out;
}

// Order strings: comma-separated tokens, each a network letter (a = AdMob,
// f = Audience Network, u = the third network; any case) followed by the 1-based
// unit number. "a" and "a0" mean unit 0 as well; anything unreadable after the
// letter means unit 0. Blanks are not trimmed, so " a1" starts with a blank and is
// skipped like any unknown letter; empty tokens are skipped; a token of a network
// that has no adapter is dropped; repeated tokens give repeated entries.
void Ads::ParseCfg(std::string_view cs) {
    m_tmp.clear();
    m_parseFaults.clear();
    auto fault = [this](std::string_view what) {
        if (!m_parseFaults.empty()) m_parseFaults += ", ";
        m_parseFaults += what;
    };
    std::size_t start = 0;
    // The bound includes cs.size() so that a trailing comma counts as an empty item: "a1," yields
    // "a1" and then an empty token at position 3. The last token sets start to size + 1, which
    // ends the loop.
    while (start <= cs.size()) {
        std::size_t comma = cs.find(',', start);
        if (comma == std::string_view::npos) comma = cs.size();
        const std::string_view token = cs.substr(start, comma - start);
        start = comma + 1;
        if (token.empty()) {
            fault("an empty item");
            continue;
        }
        Advertiser which;
        switch (std::tolower(static_cast<unsigned char>(token.front()))) {
        case 'a':
            which = Advertiser::AdMob;
            break;
        case 'f':
            which = Advertiser::FBAd;
            break;
        case 'u':
            which = Advertiser::PylonAd;
            break;
        default:
            fault("\"" + std::string(token) + "\" names no network");
            continue;
        }
        std::int64_t number = 0;
        // "a3" gives index 2. "a", "a0" and "ax" all give -1, which is raised to 0 below; a bare
        // "a" is accepted without a fault. The subtraction is done in 64 bits, so the lowest
        // number ReadInt returns cannot overflow.
        const std::int64_t index = ReadInt(token.substr(1), number) ? number - 1 : -1;
        if (token.size() > 1 && index < 0) fault("\"" + std::string(token) + "\" read as unit 1");
        AdBase* adapter = Adapter(which);
        if (!adapter) continue;
        auto entry = std::make_shared<AdShow>();
        entry->AdBase = adapter;
        entry->IdIdx = static_cast<int>(std::max<std::int64_t>(0, index));
        m_tmp.push_back(std::move(entry));
    }
}

// Turns an order into a list without the networks in disabled. With bidding, "a2,u1,a1" becomes
// AdMob_0,PylonAd_0: the first AdMob entry keeps its place but loses its unit number, and later
// ones are dropped. m_tmp and m_parseFaults are scratch space shared with ParseCfg, so each call
// overwrites the results of the one before.
AdShowList Ads::BuildList(std::string_view cs, std::string_view key, const std::vector<Advertiser>& disabled,
                          bool bidding) {
    ParseCfg(cs);
    // A remote order with faults still serves with what it names correctly; say
    // where the fault lies so the document can be fixed.
    if (!m_parseFaults.empty()) bl::Log::Warnf("ad config {}: order \"{}\": {}", key, cs, m_parseFaults);
    AdShowList list;
    list.reserve(m_tmp.size());
    bool admobKept = false;
    for (auto& e : m_tmp) {
        const Advertiser a = e->AdBase->Advertiser();
        if (Contains(disabled, a)) continue;
        if (bidding && a == Advertiser::AdMob) {
            // Bidding picks the unit on AdMob's side: one AdMob entry is enough.
            if (admobKept) continue;
            admobKept = true;
            e->IdIdx = 0;
        }
        list.push_back(e);
    }
    m_tmp.clear();
    return list;
}

void Ads::SortBanner() {
    const std::string cfg = AdsRemoteConfig::GetBannerOrder();
    Logger::Log("SortBanner: " + cfg);
    // A blank order leaves the last good list in use. When a new order does replace the contents,
    // a task already walking the list keeps its CurrentAdIdx and goes on from that position in the
    // new entries.
    if (IsBlank(cfg) || cfg == m_lastBannerCfg) return;
    *m_bannerAds = BuildList(cfg, AdsRemoteConfig::ad_banner, bannerDisabled, false);
    m_lastBannerCfg = cfg;
}

void Ads::SortInterstitial() {
    const std::string cfg = AdsRemoteConfig::GetInterstitialOrder();
    Logger::Log("SortInterstitial: " + cfg);
    if (IsBlank(cfg) || cfg == m_lastInterstitialCfg) return;
    *m_interstitialAds = BuildList(cfg, AdsRemoteConfig::ad_inter, interstitialDisabled, InterBidding);
    m_lastInterstitialCfg = cfg;
}

void Ads::SortRewardedVideo() {
    for (AdPlacement placement : rewardedVideoPlacements) {
        const std::string cfg = AdsRemoteConfig::GetRewardedVideoOrder(placement);
        Logger::Log("SortRewardedVideo: " + cfg);
        auto last = m_lastRewardedVideoCfg.find(placement);
        if (IsBlank(cfg) || (last != m_lastRewardedVideoCfg.end() && last->second == cfg)) continue;
        // A new list object: tasks already walking the old one keep it.
        auto list = std::make_shared<AdShowList>(BuildList(
            cfg, AdsRemoteConfig::GetRemoteConfigKey(placement), rewardedVideoDisabled, RewardBidding));
        // Checked before the assignment below adds the key, so each placement is recorded once, in
        // the order first sorted. ShowRewardedVideo falls back on the front one.
        if (!m_rewardedVideoAds.count(placement)) m_rewardedVideoOrder.push_back(placement);
        m_rewardedVideoAds[placement] = std::move(list);
        m_lastRewardedVideoCfg[placement] = cfg;
    }
}

// Holds one AdMob entry at unit 0, or none without that adapter. Big banners and rewarded
// interstitials use this list whatever the remote orders say; when it is empty, their requests
// report failure through the callback.
void Ads::SortAdmob() {
    m_admob->clear();
    if (AdBase* admob = Adapter(Advertiser::AdMob)) {
        auto entry = std::make_shared<AdShow>();
        entry->AdBase = admob;
        entry->IdIdx = 0;
        m_admob->push_back(std::move(entry));
    }
}

AdTaskPtr Ads::StartRequest(AdType type, const AdShowListPtr& list, AdCallback callback,
                            AdPlacement placement) {
    auto task = std::make_shared<AdTask>(type, list, std::move(callback), this);
    task->Placement = placement;
    // This reference keeps the task alive while it waits for a network. Its first step runs a
    // frame later, so Placement is already set when an adapter receives the task.
    m_tasks.push_back(task);
    task->ReqNextAd();
    return task;
}

// Dropping the reference here does not destroy the task in the middle of its report, because
// ReportRoutine holds one of its own.
void Ads::OnTaskCompleted(AdTask* task) {
    std::erase_if(m_tasks, [task](const AdTaskPtr& t) { return t.get() == task; });
}

void Ads::ShowBanner(AdCallback callback) {
    CanShowBanner = true;
    Logger::Log("ShowBanner");
    // Sorting on each show picks up an order that has changed since the last request.
    SortBanner();
    Logger::Log("ShowBanner: " + Describe(*m_bannerAds));
    StartRequest(AdType::Banner, m_bannerAds, std::move(callback), AdPlacement::Banner);
}

void Ads::HideBanner() {
    CanShowBanner = false;
    // Which network is showing is not tracked here, so every entry's adapter is told to hide.
    for (const auto& e : *m_bannerAds)
        if (e->AdBase) e->AdBase->HideBanner();
}

bool Ads::ShowBigBanner(AdCallback callback) {
    Logger::Log("ShowBigBanner");
    StartRequest(AdType::BigBanner, m_admob, std::move(callback), AdPlacement::Banner);
    // Says only that the request was started; the outcome arrives through the callback.
    return true;
}

void Ads::HideBigBanner() {
    // SortAdmob adds an entry only for an adapter that exists, so these loops need no null check.
    for (const auto& e : *m_admob)
        e->AdBase->HideBigBanner();
}

bool Ads::IsBigBannerReady() {
    for (const auto& e : *m_admob)
        if (e->AdBase->IsBigBannerReady()) return true;
    return false;
}

void Ads::ShowInterstitial(AdCallback callback) {
    Logger::Log("ShowInterstitial");
    SortInterstitial();
    Logger::Log("ShowInterstitial: " + Describe(*m_interstitialAds));
    // BuildList resets only AdMob's index under bidding; here the entries of all networks go to
    // unit 0. The entries are shared, so tasks already walking the list see the change too.
    if (InterBidding)
        for (auto& e : *m_interstitialAds)
            e->IdIdx = 0;
    StartRequest(AdType::Interstitial, m_interstitialAds, std::move(callback), AdPlacement::Interstitial);
}

void Ads::ShowRewardedVideo(AdCallback callback, AdPlacement placement) {
    Logger::Log("ShowRewardedVideo");
    SortRewardedVideo();
    AdShowListPtr list = RewardedVideoAds(placement);
    // A placement without a list borrows that of the first sorted placement, while the task still
    // carries the placement asked for. With no list at all, an empty one lets the request fail
    // through the callback like any other.
    if (!list && !m_rewardedVideoOrder.empty()) list = m_rewardedVideoAds[m_rewardedVideoOrder.front()];
    if (!list) list = std::make_shared<AdShowList>();
    Logger::Log("ShowRewardedVideo<" + std::string(ToString(placement)) + ">: " + Describe(*list));
    if (RewardBidding)
        for (auto& e : *list)
            e->IdIdx = 0;
    StartRequest(AdType::RewardedVideo, list, std::move(callback), placement);
}

bool Ads::IsRewardedVideoReady(AdPlacement placement) const {
    const AdShowListPtr list = RewardedVideoAds(placement);
    // Only the placement's own list is consulted, so a placement without one is not ready.
    if (!list) return false;
    for (const auto& e : *list)
        if (e->AdBase && e->AdBase->IsRewardedVideoReady(placement)) return true;
    return false;
}

void Ads::ShowRewardedInterstitialAd(AdCallback callback, AdPlacement placement) {
    StartRequest(AdType::RewardedInterstitial, m_admob, std::move(callback), placement);
}

bool Ads::IsRewardedInterstitialReady(AdPlacement placement) {
    for (const auto& e : *m_admob)
        if (e->AdBase->IsRewardedInterstitialReady(placement)) return true;
    return false;
}

void Ads::ResetInterstitialIds(int param) {
    // Goes over the adapters rather than the lists, so a network that no order names is reset too.
    for (auto& ad : m_ads) {
        ad->BeforeResetInterstitialIds(param);
        ad->ResetInterstitialIds(param);
    }
}

bool Ads::IsShowUIBanner() const {
    return GAWrapper::IsShowUIBanner();
}

// A ruler of 0 selects the time rule in CanPlayInterstitial, and any other value the level rule.
// The new ruler is time-based, so its levelInterval of 1 is not consulted there.
void Ads::GetInterstitialConfig(int& ruler, int& startLevel, int& timeInterval, int& levelInterval) const {
    if (AdsRemoteConfig::EnableNewInterstitialRuler) {
        ruler = 0;
        AdsRemoteConfig::GetInterstitialRuler(startLevel, timeInterval);
        levelInterval = 1;
        return;
    }
    ruler = GAWrapper::InterstitialRuler();
    startLevel = GAWrapper::InterstitialStartLevel();
    timeInterval = GAWrapper::InterstitialInterval();
    levelInterval = GAWrapper::InterstitialLevel();
}

bool Ads::CanPlayInterstitial(int currentLevel) const {
    if (!GAWrapper::ShowAd()) return false;
    if (currentLevel == LastRewardVideoLevel) return false;
    int ruler = 0, startLevel = 0, timeInterval = 0, levelInterval = 0;
    GetInterstitialConfig(ruler, startLevel, timeInterval, levelInterval);
    bl::Log::Infof("GetInterstitialConfig:{},{},{},{}", ruler, startLevel, timeInterval, levelInterval);
    if (currentLevel < startLevel) return false;
    // Requires at least levelInterval levels since the last one: with an interval of 3 and the
    // last at level 5, level 7 gives 2 > 2 and is refused, while level 8 gives 3 > 2 and passes.
    // The 64-bit arithmetic keeps extreme values from overflowing.
    if (ruler != 0)
        return std::int64_t(currentLevel) - m_lastInterstitialLevel > std::int64_t(levelInterval) - 1;
    // A clock set backwards gives a negative elapsed time: refused until it catches up.
    const double elapsed = std::chrono::duration<double>(LocalNow() - LastInterstitialTime).count();
    // The comparison is strict: with an interval of 30, exactly 30 seconds is still refused.
    return elapsed > timeInterval;
}

// Records both time and level, so either rule has a current starting point if the configured ruler
// changes during a run.
void Ads::PlayedInterstitialAds(int currentLevel) {
    LastInterstitialTime = LocalNow();
    m_lastInterstitialLevel = currentLevel;
}
