/*
 * Turns game events into fixed ids and hands them to a client looked up anew at each send, so
 * senders need no live wrapper. File-local helpers, one per kind of event, hold the null check;
 * the event methods only choose status, id parts and amounts. The component instance covers what
 * needs a lifetime: Awake starts the client, hooks up the remote-config listener and pause signal
 * and sets the A/B dimension, and OnDestroy removes both hooks. The remote getters for numbers
 * share GetRemoteInt, which returns the caller's default for text it cannot parse.
 */
#include "game/analytics/GAWrapper.h"

#include <cctype>
#include <charconv>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/ApplicationPause.h"
#include "services/analytics/GameAnalyticsClient.h"
#include "services/hub/Services.h"

namespace {

using bl::svc::GAProgressionStatus;
using bl::svc::GAResourceFlow;

bl::svc::GameAnalyticsClient* Client() {
    return GAWrapper::Client();
}

void Design(const std::string& id) {
    if (auto* c = Client()) c->AddDesignEvent(id);
}

// Parts left out go to the client as empty views; the guide events, for example, send only two.
void Progression(GAProgressionStatus status, std::string_view p1, std::string_view p2 = {},
                 std::string_view p3 = {}) {
    if (auto* c = Client()) c->AddProgressionEvent(status, p1, p2, p3);
}

// Used where the level travels as the score, so the id stays the same for all levels.
void ProgressionScore(GAProgressionStatus status, std::string_view p1, std::string_view p2,
                      std::string_view p3, int score) {
    if (auto* c = Client()) c->AddProgressionEvent(status, p1, p2, p3, score);
}

void Resource(GAResourceFlow flow, std::string_view currency, float amount, std::string_view itemType,
              std::string_view itemId) {
    if (auto* c = Client()) c->AddResourceEvent(flow, currency, amount, itemType, itemId);
}

std::string Num(int v) {
    return std::to_string(v);
}

// Joins views directly, since operator+ does not mix std::string and string_view in older
// standards; reserving first limits it to one allocation at most.
std::string Concat(std::string_view a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    s.append(a).append(b);
    return s;
}

constexpr GAProgressionStatus StartStatus = GAProgressionStatus::Start;
constexpr GAProgressionStatus Complete = GAProgressionStatus::Complete;
constexpr GAProgressionStatus Fail = GAProgressionStatus::Fail;

} // namespace

GAWrapper::~GAWrapper() = default;

// Events sent before the services start (tools, tests without a profile) are dropped.
bl::svc::GameAnalyticsClient* GAWrapper::Client() {
    // A client given through UseClient wins even before the services have started.
    if (s_client) return s_client;
    return bl::svc::Services::Started() ? &bl::svc::Services::Analytics() : nullptr;
}

// The client is started before InitABTest, so the group's dimension is set on a started client.
// With no client the rest still runs, and Inited still becomes true.
void GAWrapper::Awake() {
    if (s_instance && s_instance.Get() != this) {
        bl::GameObject::Destroy(gameObject());
        return;
    }
    bl::GameObject::DontDestroyOnLoad(gameObject());
    s_instance = bl::Ref<GAWrapper>(this);
    if (auto* c = Client()) {
        if (!c->IsInitialized()) c->InitializeFromSettings();
        // The returned id is kept because OnDestroy needs it to remove the listener.
        m_remoteListener = c->AddRemoteConfigsListener([] { onCommandCenterUpdate(); });
    }
    // Called once by hand so the readiness state is logged even if no update ever arrives.
    onCommandCenterUpdate();
    // The lambda holds this, so the connection must be cut before the wrapper goes away.
    m_pauseConnection = bl::ApplicationPause::Connect([this](bool paused) { OnApplicationPause(paused); });
    InitABTest();
    Inited = true;
}

void GAWrapper::OnDestroy() {
    // A duplicate left Awake before hooking anything up, so it has nothing to undo and must not
    // touch the survivor's reference.
    if (s_instance.Get() != this) return;
    s_instance.Reset();
    m_pauseConnection.Disconnect();
    // The client is looked up again because the services may have stopped since Awake; -1 means no
    // listener was added.
    if (auto* c = Client(); c && m_remoteListener >= 0) c->RemoveRemoteConfigsListener(m_remoteListener);
    m_remoteListener = -1;
}

// Only logs: the getters keep no cached values, so an update leaves nothing to refresh.
void GAWrapper::onCommandCenterUpdate() {
    bl::Log::Info("onCommandCenterUpdate");
    auto* c = Client();
    if (!c || !c->IsRemoteConfigsReady()) bl::Log::Info("IsCommandCenterReady false");
}

void GAWrapper::InitABTest() {
    // The leading :: is needed because the member of the same name hides the class here.
    ABTest = std::make_unique<::ABTest>();
    ABTest->Init("ABTest");
    if (auto* c = Client()) c->SetCustomDimension01(ABTest->A() ? "level-a" : "level-b");
}

// Accepts a whole decimal integer with optional surrounding spaces and sign: " 15 " gives 15 and
// "+7" gives 7, while "15s", an empty text or 99999999999 (too large for a 32-bit int) give the
// default.
int GAWrapper::GetRemoteInt(const std::string& key, int defaultValue) {
    auto* c = Client();
    if (!c || !c->IsRemoteConfigsReady()) return defaultValue;
    // The default goes in as text; if it comes back, parsing it yields the same number.
    const std::string text = c->GetRemoteConfigsValueAsString(key, Num(defaultValue));
    std::size_t b = 0, e = text.size();
    // The cast matters: std::isspace is undefined for negative char values, which bytes above 127
    // can be.
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    // from_chars takes "-" but not "+".
    if (b < e && text[b] == '+' && b + 1 < e && text[b + 1] != '-') ++b;
    // A lone "+" or "+-5" still has its plus at this point, so from_chars rejects it and the
    // default is returned.
    int value = 0;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // ec catches text with no digits and overflow; ptr short of last means something followed the
    // number.
    if (ec != std::errc() || ptr != last || first == last) return defaultValue;
    return value;
}

// Unlike the integer form, the client's text is returned as it is, without trimming.
std::string GAWrapper::GetRemoteString(const std::string& key, const std::string& defaultValue) {
    auto* c = Client();
    if (!c || !c->IsRemoteConfigsReady()) return defaultValue;
    return c->GetRemoteConfigsValueAsString(key, defaultValue);
}

int GAWrapper::InterstitialOrderRuler() {
    return GetRemoteInt("in_order", 0);
}
// Any number but 0 turns ads on, and so does text that is not a number: "false" falls back to the
// default 1.
bool GAWrapper::ShowAd() {
    return GetRemoteInt("show_ad", 1) != 0;
}
int GAWrapper::InterstitialRuler() {
    return GetRemoteInt("in_ruler", 0);
}
int GAWrapper::InterstitialStartLevel() {
    return GetRemoteInt("in_startlv", 3);
}
int GAWrapper::InterstitialInterval() {
    return GetRemoteInt("in_interval", 15);
}
int GAWrapper::InterstitialLevel() {
    return GetRemoteInt("in_played", 1);
}
int GAWrapper::ParkingPopStartLevel() {
    return GetRemoteInt("parking_lv", 1);
}
int GAWrapper::DoubleRewardStartLevel() {
    return GetRemoteInt("d_rw_lv", 1);
}
// Stricter than ShowAd: only exactly 1 counts, so 2 or unreadable text leaves the banner off.
bool GAWrapper::IsShowUIBanner() {
    return GetRemoteInt("banner", 0) == 1;
}

// The key is stored even with no client, and a second start replaces it; pause and resume then act
// on the newer timer only.
void GAWrapper::StartRewardTimer(const std::string& adid) {
    currentRewardedVideoPlacement = adid;
    if (auto* c = Client()) c->StartTimer(adid);
}

// Clears the stored key whatever adid is passed, but stops the timer named by adid, so pass the
// same id as at the start. Returns 0 when there is no client.
std::int64_t GAWrapper::StopRewardTimer(const std::string& adid) {
    currentRewardedVideoPlacement.clear();
    auto* c = Client();
    return c ? c->StopTimer(adid) : 0;
}

void GAWrapper::OnApplicationPause(bool paused) {
    // Without this check, every pause outside a video would reach the client with an empty timer
    // key.
    if (currentRewardedVideoPlacement.empty()) return;
    auto* c = Client();
    if (!c) return;
    if (paused)
        c->PauseTimer(currentRewardedVideoPlacement);
    else
        c->ResumeTimer(currentRewardedVideoPlacement);
}

// Purchases are not reported on desktop; the forms stay for the store builds' callers.
void GAWrapper::NewBusinessEvent(const std::string&, int, const std::string&, const std::string&,
                                 const std::string&) {}
void GAWrapper::NewBusinessEvent(const std::string&, int, const std::string&, const std::string&,
                                 const std::string&, const std::string&, const std::string&) {}

// The request id names no advertiser; the loaded, show and click ids append it as their last part.
// The other two ad kinds follow the same scheme.
void GAWrapper::Ad_Banner_Req_Times() {
    Design("banner:request");
}
// The loaded step is sent as "filling", so look for that word and not "loaded" in the reports.
void GAWrapper::Ad_Banner_Loaded_Times(std::string_view advertiser) {
    Design(Concat("banner:filling:", advertiser));
}
void GAWrapper::Ad_Banner_Show_Times(std::string_view advertiser) {
    Design(Concat("banner:show:", advertiser));
}
void GAWrapper::Ad_Banner_Click_Times(std::string_view advertiser) {
    Design(Concat("banner:click:", advertiser));
}
void GAWrapper::Ad_Inter_Req_Times() {
    Design("inter:request");
}
void GAWrapper::Ad_Inter_Loaded_Times(std::string_view advertiser) {
    Design(Concat("inter:filling:", advertiser));
}
void GAWrapper::Ad_Inter_Show_Times(std::string_view advertiser) {
    Design(Concat("inter:show:", advertiser));
}
// The level goes before the advertiser: level 12 gives "inter:show:12:" plus the advertiser, one
// part more than the form without a level.
void GAWrapper::Ad_Inter_Show_Times(std::string_view advertiser, int level) {
    Design(Concat(Concat("inter:show:", Num(level)), Concat(":", advertiser)));
}
void GAWrapper::Ad_Inter_Click_Times(std::string_view advertiser) {
    Design(Concat("inter:click:", advertiser));
}
void GAWrapper::Ad_Reward_Req_Times() {
    Design("reward:request");
}
void GAWrapper::Ad_Reward_Loaded_Times(std::string_view advertiser) {
    Design(Concat("reward:filling:", advertiser));
}
void GAWrapper::Ad_Reward_Show_Times(std::string_view advertiser) {
    Design(Concat("reward:show:", advertiser));
}
void GAWrapper::Ad_Reward_Click_Times(std::string_view advertiser) {
    Design(Concat("reward:click:", advertiser));
}

void GAWrapper::DE_Enter() {
    Design("homepage:enter");
}
void GAWrapper::DE_Sound() {
    Design("homepage:set:sound");
}
void GAWrapper::DE_Vibrate() {
    Design("homepage:set:vibrate");
}
void GAWrapper::DE_Shop() {
    Design("homepage:shop");
}
void GAWrapper::DE_ShopRandom() {
    Design("homepage:shop:random");
}
// Skin 4 becomes "homepage:shop:skin_4", so each skin has an id of its own.
void GAWrapper::DE_ShopSelect(int id) {
    Design(Concat("homepage:shop:skin_", Num(id)));
}
void GAWrapper::DE_PushEnter() {
    Design("push:enter");
}
// Level 12 with dead 3 gives "homePage:gamePage:repeat:repeat_12:3"; the capital P sets this
// prefix apart from the "homepage" of the DE_ events.
void GAWrapper::HomePageGamePageLevelRepeatDead(int level, int dead) {
    Design("homePage:gamePage:repeat:repeat_" + Num(level) + ":" + Num(dead));
}
// The space after the colon is part of the id, which makes it a different string from the one
// DE_Enter sends.
void GAWrapper::OnUserEnterMainPageClickButtonDesignEvent() {
    Design("homePage: enter");
}
void GAWrapper::DE_AdsConfig(bool remote, std::string_view placement) {
    Design(Concat(remote ? "ads:config:remote:" : "ads:config:local:", placement));
}

// Start, complete and fail share the parts "game", "level" and the number, so the three statuses
// describe the same level.
void GAWrapper::OnProgressionStart(int level) {
    Progression(StartStatus, "game", "level", Num(level));
}
void GAWrapper::OnProgressionComplete(int level) {
    Progression(Complete, "game", "level", Num(level));
}
// Sends no score despite the name; only the level goes out, as the third part.
void GAWrapper::OnProgressionFailScore(int level) {
    Progression(Fail, "game", "level", Num(level));
}
// Complete here marks a click on the result page; the different first part keeps it apart from a
// finished level.
void GAWrapper::OnProgressionClickNextLevel(int level) {
    bl::Log::Info("next level:" + Num(level));
    Progression(Complete, "resultPage", "next level", Num(level));
}
// The "times" and "people" events differ only in the second part. Nothing here counts or filters
// repeats, so the caller decides when each is sent.
void GAWrapper::PE_StartGameTimes(int level) {
    Progression(StartStatus, "game", "times", Num(level));
}
void GAWrapper::PE_StartGamePeople(int level) {
    Progression(StartStatus, "game", "people", Num(level));
}
void GAWrapper::PE_CompleteGamePeople(int level) {
    Progression(Complete, "game", "people", Num(level));
}
void GAWrapper::PE_FailGameTimes(int level) {
    Progression(Fail, "game", "times", Num(level));
}
void GAWrapper::PE_FailGamePeople(int level) {
    Progression(Fail, "game", "people", Num(level));
}
void GAWrapper::PE_CompleteReplaypageTimes(int level) {
    Progression(Complete, "replaypage", "times", Num(level));
}
void GAWrapper::PE_HeartHitTimes(int level) {
    Progression(Complete, "hitheart", "times", Num(level));
}
void GAWrapper::PE_ResetClick(int level) {
    Progression(Complete, "continuePage", "replay", Num(level));
}
// The count takes the middle place and the level stays last: level 12 with count 3 sends
// "continuePage2", "3", "12".
void GAWrapper::PE_ResetClickCount(int level, int count) {
    Progression(Complete, "continuePage2", Num(count), Num(level));
}
void GAWrapper::PE_UndoClick(int level) {
    Progression(Complete, "continuePage3", "Undo", Num(level));
}
// Declining is also reported as Complete; only "use" or "no" tells the choices apart.
void GAWrapper::PE_SkinRewardClick(bool use, int level) {
    Progression(Complete, "Skin_get", use ? "use" : "no", Num(level));
}
// The level is the second part here and the third is empty, as in PE_DoubleCoinGet and
// PE_TreasureGet.
void GAWrapper::PE_SKinRewardGet(int level) {
    Progression(Complete, "SkinGet_page", Num(level));
}
// Both answers carry the Fail status, since the second part records the choice.
void GAWrapper::PE_CoinReviveClick(bool gold, int level) {
    Progression(Fail, "continuePage", gold ? "gold" : "no", Num(level));
}
void GAWrapper::PE_VideoReviveClick(bool video, int level) {
    Progression(Fail, "Continue_get", video ? "video" : "no", Num(level));
}
// Level 12 is sent as score 12 under one fixed id, not as a part of the id.
void GAWrapper::PE_VideoRevive(int level) {
    ProgressionScore(Fail, "revival_get", "rewardVideo", "people", level);
}
void GAWrapper::PE_SuccessPageInterstitialOnClickNext(int level) {
    Progression(Complete, "ReplayPage", "carry", Num(level));
}
void GAWrapper::PE_FailPageInterstitialOnClickRestart(int level) {
    Progression(Fail, "ReplayPage2", "replay", Num(level));
}
// Shares "resultPage" and Complete with OnProgressionClickNextLevel; the second part keeps them
// apart.
void GAWrapper::PE_DoubleCoinClick(bool video, int level) {
    Progression(Complete, "resultPage", video ? "rewardVideo" : "no", Num(level));
}
void GAWrapper::PE_TreasureClick(bool video, int level) {
    Progression(Complete, "treasurePage", video ? "video" : "no", Num(level));
}
void GAWrapper::PE_DoubleCoinGet(int level) {
    Progression(Complete, "rewardVideo_page", Num(level));
}
void GAWrapper::PE_TreasureGet(int level) {
    Progression(Complete, "treasureGet_page", Num(level));
}
// Same status and page as PE_CoinReviveClick, with "life_get" in place of the choice.
void GAWrapper::PE_CoinReive(int level) {
    Progression(Fail, "continuePage", "life_get", Num(level));
}
// Shares "skip_get" with PE_Skip, but carries the level as the score, where PE_Skip puts it in the
// third part.
void GAWrapper::PE_SkipClick(int level) {
    ProgressionScore(Complete, "skip_get", "rewardVideo", "people", level);
}
void GAWrapper::PE_CarSkinClick(int level) {
    ProgressionScore(Complete, "carskin_get", "rewardVideo", "people", level);
}
void GAWrapper::PE_GoldClick(int level) {
    ProgressionScore(Complete, "mcoin_get", "rewardVideo", "people", level);
}
void GAWrapper::PE_Skip(int level) {
    Progression(Complete, "skip_get", "videoAd", Num(level));
}
void GAWrapper::PE_ReviveTimeClick(bool video, int level) {
    Progression(Fail, "timePage", video ? "timevideo" : "no", Num(level));
}
void GAWrapper::PE_ReviveTime(int level) {
    Progression(Fail, "timevideo_Page", "time_video", Num(level));
}
// "continuePage3" is also used by PE_UndoClick, which reports Complete; the status and the "time"
// or "bomb" part separate them.
void GAWrapper::PE_ChallengeFail(int level, bool isTimeout) {
    Progression(Fail, "continuePage3", isTimeout ? "time" : "bomb", Num(level));
}
// Guide steps carry no level, so the third part stays empty.
void GAWrapper::Guide1_Straight() {
    Progression(Complete, "guide1_straight", "people");
}
void GAWrapper::Guide2_Right() {
    Progression(Complete, "guide2_right", "people");
}
void GAWrapper::Guide3_Left() {
    Progression(Complete, "guide3_left", "people");
}
void GAWrapper::Guide4_Shift() {
    Progression(Complete, "guide4_shift", "people");
}
void GAWrapper::Guide5_Revers() {
    Progression(Complete, "guide5_revers", "people");
}

// Source marks something the player gains and Sink something spent; the amount itself carries no
// direction.
void GAWrapper::RE_VideRevive() {
    Resource(GAResourceFlow::Source, "life", 1, "Continue", "videoAd");
}
// Cost is passed without a minus sign because Sink already marks it as spent: skin 4 for 300 sends
// 300 gold with item "skin_4". A float holds whole numbers exactly up to 16777216.
void GAWrapper::RE_ShopBuySkin(int skinid, int cost) {
    Resource(GAResourceFlow::Sink, "gold", static_cast<float>(cost), "skin", Concat("skin_", Num(skinid)));
}
void GAWrapper::RE_VideoSkin() {
    Resource(GAResourceFlow::Source, "skin", 1, "Skin_get", "videoAd");
}
// The amount is fixed at 5 here, so it must be changed by hand if the game grants a different
// amount.
void GAWrapper::RE_TimeRevive() {
    Resource(GAResourceFlow::Source, "time", 5, "continue", "videoAd");
}
void GAWrapper::RE_VideoDoubleCoin() {
    Resource(GAResourceFlow::Source, "chance", 1, "bonus_coins", "videoAd");
}
void GAWrapper::RE_VideoTwoKey() {
    Resource(GAResourceFlow::Source, "key", 2, "key_get", "videoAd");
}
// Differs from RE_VideoSkin in the case of the item type and in the item id, which keeps the two
// ways of gaining a skin apart.
void GAWrapper::RE_ShopVideoSkin() {
    Resource(GAResourceFlow::Source, "skin", 1, "skin_get", "ramdom_video");
}
// Reports only the life gained; the gold paid for it is not sent from here.
void GAWrapper::RE_CoinRevive() {
    Resource(GAResourceFlow::Source, "life", 1, "continue", "gold");
}
void GAWrapper::RE_VideoSkip() {
    Resource(GAResourceFlow::Source, "skip", 1, "skip_get", "videoAd");
}
