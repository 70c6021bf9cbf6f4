// Every operation of the catalogue sends exactly one event with its exact id, and
// every id it can build from a level number and an advertiser name within the
// collector's limits is accepted (queued), never dropped by the rules.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AnalyticsFixture.h"

namespace {

using Send = std::function<void(int level, const std::string& adv)>;
using Id = std::function<std::string(int level, const std::string& adv)>;

// One row of the table: how to trigger an operation and what it must record. Both functions
// receive the same level and advertiser and may ignore either, so the test can run every row with
// every input without knowing which ones matter.
struct Op {
    // Used in failure messages. Where one operation has several rows, the part in brackets tells
    // the variants apart.
    const char* name;
    // Calls the wrapper and returns nothing; what was sent is judged later from the recorded
    // events.
    Send send;
    const char* category; // "design", "progression", "resource"
    // Builds the expected id from literals written in this table. Taking any part of it from the
    // wrapper would make the test compare the wrapper with itself.
    Id id;
    // With level 42, PE_VideoRevive keeps the id "Fail:revival_get:rewardVideo:people" and carries
    // 42 as its score. Rows that leave this false must produce an event with no score field at
    // all.
    bool scoreIsLevel = false;         // progression: the level also goes as the integer score
    // A sink is negative: buying a skin for 300 is expected as -300, while a source keeps its
    // positive amount. Rows without a value here do not have their amount checked.
    std::optional<double> amount = {}; // resource: the signed amount sent
};

// Plain decimal without padding or separators, so 100000 becomes "100000" and takes up six
// characters of its id part.
std::string L(int level) {
    return std::to_string(level);
}

// The rows are filled in by position: name, send, category, id, score flag, amount. Resource rows
// therefore have to spell out false for the score flag to reach the amount. The table is kept by
// hand, so an operation added to the wrapper is covered only once it has a row here.
std::vector<Op> Catalogue() {
    using G = GAWrapper;
    // Makes an id function that ignores its inputs. The inner lambda copies the string, because
    // the parameter is gone by the time the row is used.
    auto fixed = [](std::string id) { return [id](int, const std::string&) { return id; }; };
    // Case, spaces and spelling are part of the compared text, so an id may be changed here only
    // together with the wrapper. Progression ids begin with Start, Complete or Fail, and resource
    // ids with Source or Sink. For level 42, the repeat-dead row expects
    // "homePage:gamePage:repeat:repeat_42:7" and the reset-count row expects
    // "Complete:continuePage2:3:42"; the constants 7 and 3 differ from every level used, so
    // swapped arguments show up.
    return {
        // Design events: ad counters.
        {"Ad_Banner_Req_Times", [](int, auto&) { G::Ad_Banner_Req_Times(); }, "design",
         fixed("banner:request")},
        {"Ad_Banner_Loaded_Times", [](int, auto& a) { G::Ad_Banner_Loaded_Times(a); }, "design",
         [](int, auto& a) { return "banner:filling:" + a; }},
        {"Ad_Banner_Show_Times", [](int, auto& a) { G::Ad_Banner_Show_Times(a); }, "design",
         [](int, auto& a) { return "banner:show:" + a; }},
        {"Ad_Banner_Click_Times", [](int, auto& a) { G::Ad_Banner_Click_Times(a); }, "design",
         [](int, auto& a) { return "banner:click:" + a; }},
        {"Ad_Inter_Req_Times", [](int, auto&) { G::Ad_Inter_Req_Times(); }, "design", fixed("inter:request")},
        {"Ad_Inter_Loaded_Times", [](int, auto& a) { G::Ad_Inter_Loaded_Times(a); }, "design",
         [](int, auto& a) { return "inter:filling:" + a; }},
        {"Ad_Inter_Show_Times", [](int, auto& a) { G::Ad_Inter_Show_Times(a); }, "design",
         [](int, auto& a) { return "inter:show:" + a; }},
        // The level comes before the advertiser.
        {"Ad_Inter_Show_Times(level)", [](int l, auto& a) { G::Ad_Inter_Show_Times(a, l); }, "design",
         [](int l, auto& a) { return "inter:show:" + L(l) + ":" + a; }},
        {"Ad_Inter_Click_Times", [](int, auto& a) { G::Ad_Inter_Click_Times(a); }, "design",
         [](int, auto& a) { return "inter:click:" + a; }},
        {"Ad_Reward_Req_Times", [](int, auto&) { G::Ad_Reward_Req_Times(); }, "design",
         fixed("reward:request")},
        {"Ad_Reward_Loaded_Times", [](int, auto& a) { G::Ad_Reward_Loaded_Times(a); }, "design",
         [](int, auto& a) { return "reward:filling:" + a; }},
        {"Ad_Reward_Show_Times", [](int, auto& a) { G::Ad_Reward_Show_Times(a); }, "design",
         [](int, auto& a) { return "reward:show:" + a; }},
        {"Ad_Reward_Click_Times", [](int, auto& a) { G::Ad_Reward_Click_Times(a); }, "design",
         [](int, auto& a) { return "reward:click:" + a; }},
        // Design events: game.
        {"DE_Enter", [](int, auto&) { G::DE_Enter(); }, "design", fixed("homepage:enter")},
        {"DE_Sound", [](int, auto&) { G::DE_Sound(); }, "design", fixed("homepage:set:sound")},
        {"DE_Vibrate", [](int, auto&) { G::DE_Vibrate(); }, "design", fixed("homepage:set:vibrate")},
        {"DE_Shop", [](int, auto&) { G::DE_Shop(); }, "design", fixed("homepage:shop")},
        {"DE_ShopRandom", [](int, auto&) { G::DE_ShopRandom(); }, "design", fixed("homepage:shop:random")},
        {"DE_ShopSelect", [](int l, auto&) { G::DE_ShopSelect(l); }, "design",
         [](int l, auto&) { return "homepage:shop:skin_" + L(l); }},
        {"DE_PushEnter", [](int, auto&) { G::DE_PushEnter(); }, "design", fixed("push:enter")},
        // {0} = dead, {1} = level: the level is written first.
        {"HomePageGamePageLevelRepeatDead", [](int l, auto&) { G::HomePageGamePageLevelRepeatDead(l, 7); },
         "design", [](int l, auto&) { return "homePage:gamePage:repeat:repeat_" + L(l) + ":7"; }},
        {"OnUserEnterMainPageClickButtonDesignEvent",
         [](int, auto&) { G::OnUserEnterMainPageClickButtonDesignEvent(); }, "design",
         fixed("homePage: enter")},
        {"DE_AdsConfig(remote)", [](int, auto&) { G::DE_AdsConfig(true, "Interstitial"); }, "design",
         fixed("ads:config:remote:Interstitial")},
        {"DE_AdsConfig(local)", [](int, auto&) { G::DE_AdsConfig(false, "SkipReward"); }, "design",
         fixed("ads:config:local:SkipReward")},

        // Progression events.
        {"OnProgressionStart", [](int l, auto&) { G::OnProgressionStart(l); }, "progression",
         [](int l, auto&) { return "Start:game:level:" + L(l); }},
        {"OnProgressionComplete", [](int l, auto&) { G::OnProgressionComplete(l); }, "progression",
         [](int l, auto&) { return "Complete:game:level:" + L(l); }},
        {"OnProgressionFailScore", [](int l, auto&) { G::OnProgressionFailScore(l); }, "progression",
         [](int l, auto&) { return "Fail:game:level:" + L(l); }},
        {"OnProgressionClickNextLevel", [](int l, auto&) { G::OnProgressionClickNextLevel(l); },
         "progression", [](int l, auto&) { return "Complete:resultPage:next level:" + L(l); }},
        {"PE_StartGameTimes", [](int l, auto&) { G::PE_StartGameTimes(l); }, "progression",
         [](int l, auto&) { return "Start:game:times:" + L(l); }},
        {"PE_StartGamePeople", [](int l, auto&) { G::PE_StartGamePeople(l); }, "progression",
         [](int l, auto&) { return "Start:game:people:" + L(l); }},
        {"PE_CompleteGamePeople", [](int l, auto&) { G::PE_CompleteGamePeople(l); }, "progression",
         [](int l, auto&) { return "Complete:game:people:" + L(l); }},
        {"PE_FailGameTimes", [](int l, auto&) { G::PE_FailGameTimes(l); }, "progression",
         [](int l, auto&) { return "Fail:game:times:" + L(l); }},
        {"PE_FailGamePeople", [](int l, auto&) { G::PE_FailGamePeople(l); }, "progression",
         [](int l, auto&) { return "Fail:game:people:" + L(l); }},
        {"PE_CompleteReplaypageTimes", [](int l, auto&) { G::PE_CompleteReplaypageTimes(l); }, "progression",
         [](int l, auto&) { return "Complete:replaypage:times:" + L(l); }},
        {"PE_HeartHitTimes", [](int l, auto&) { G::PE_HeartHitTimes(l); }, "progression",
         [](int l, auto&) { return "Complete:hitheart:times:" + L(l); }},
        {"PE_ResetClick", [](int l, auto&) { G::PE_ResetClick(l); }, "progression",
         [](int l, auto&) { return "Complete:continuePage:replay:" + L(l); }},
        // The count is part 2, the level part 3.
        {"PE_ResetClickCount", [](int l, auto&) { G::PE_ResetClickCount(l, 3); }, "progression",
         [](int l, auto&) { return "Complete:continuePage2:3:" + L(l); }},
        {"PE_UndoClick", [](int l, auto&) { G::PE_UndoClick(l); }, "progression",
         [](int l, auto&) { return "Complete:continuePage3:Undo:" + L(l); }},
        {"PE_SkinRewardClick(true)", [](int l, auto&) { G::PE_SkinRewardClick(true, l); }, "progression",
         [](int l, auto&) { return "Complete:Skin_get:use:" + L(l); }},
        {"PE_SkinRewardClick(false)", [](int l, auto&) { G::PE_SkinRewardClick(false, l); }, "progression",
         [](int l, auto&) { return "Complete:Skin_get:no:" + L(l); }},
        {"PE_SKinRewardGet", [](int l, auto&) { G::PE_SKinRewardGet(l); }, "progression",
         [](int l, auto&) { return "Complete:SkinGet_page:" + L(l); }},
        {"PE_CoinReviveClick(true)", [](int l, auto&) { G::PE_CoinReviveClick(true, l); }, "progression",
         [](int l, auto&) { return "Fail:continuePage:gold:" + L(l); }},
        {"PE_CoinReviveClick(false)", [](int l, auto&) { G::PE_CoinReviveClick(false, l); }, "progression",
         [](int l, auto&) { return "Fail:continuePage:no:" + L(l); }},
        {"PE_VideoReviveClick(true)", [](int l, auto&) { G::PE_VideoReviveClick(true, l); }, "progression",
         [](int l, auto&) { return "Fail:Continue_get:video:" + L(l); }},
        {"PE_VideoReviveClick(false)", [](int l, auto&) { G::PE_VideoReviveClick(false, l); }, "progression",
         [](int l, auto&) { return "Fail:Continue_get:no:" + L(l); }},
        {"PE_VideoRevive", [](int l, auto&) { G::PE_VideoRevive(l); }, "progression",
         fixed("Fail:revival_get:rewardVideo:people"), true},
        {"PE_SuccessPageInterstitialOnClickNext",
         [](int l, auto&) { G::PE_SuccessPageInterstitialOnClickNext(l); }, "progression",
         [](int l, auto&) { return "Complete:ReplayPage:carry:" + L(l); }},
        {"PE_FailPageInterstitialOnClickRestart",
         [](int l, auto&) { G::PE_FailPageInterstitialOnClickRestart(l); }, "progression",
         [](int l, auto&) { return "Fail:ReplayPage2:replay:" + L(l); }},
        {"PE_DoubleCoinClick(true)", [](int l, auto&) { G::PE_DoubleCoinClick(true, l); }, "progression",
         [](int l, auto&) { return "Complete:resultPage:rewardVideo:" + L(l); }},
        {"PE_DoubleCoinClick(false)", [](int l, auto&) { G::PE_DoubleCoinClick(false, l); }, "progression",
         [](int l, auto&) { return "Complete:resultPage:no:" + L(l); }},
        {"PE_TreasureClick(true)", [](int l, auto&) { G::PE_TreasureClick(true, l); }, "progression",
         [](int l, auto&) { return "Complete:treasurePage:video:" + L(l); }},
        {"PE_TreasureClick(false)", [](int l, auto&) { G::PE_TreasureClick(false, l); }, "progression",
         [](int l, auto&) { return "Complete:treasurePage:no:" + L(l); }},
        {"PE_DoubleCoinGet", [](int l, auto&) { G::PE_DoubleCoinGet(l); }, "progression",
         [](int l, auto&) { return "Complete:rewardVideo_page:" + L(l); }},
        {"PE_TreasureGet", [](int l, auto&) { G::PE_TreasureGet(l); }, "progression",
         [](int l, auto&) { return "Complete:treasureGet_page:" + L(l); }},
        {"PE_CoinReive", [](int l, auto&) { G::PE_CoinReive(l); }, "progression",
         [](int l, auto&) { return "Fail:continuePage:life_get:" + L(l); }},
        {"PE_SkipClick", [](int l, auto&) { G::PE_SkipClick(l); }, "progression",
         fixed("Complete:skip_get:rewardVideo:people"), true},
        {"PE_CarSkinClick", [](int l, auto&) { G::PE_CarSkinClick(l); }, "progression",
         fixed("Complete:carskin_get:rewardVideo:people"), true},
        {"PE_GoldClick", [](int l, auto&) { G::PE_GoldClick(l); }, "progression",
         fixed("Complete:mcoin_get:rewardVideo:people"), true},
        {"PE_Skip", [](int l, auto&) { G::PE_Skip(l); }, "progression",
         [](int l, auto&) { return "Complete:skip_get:videoAd:" + L(l); }},
        {"PE_ReviveTimeClick(true)", [](int l, auto&) { G::PE_ReviveTimeClick(true, l); }, "progression",
         [](int l, auto&) { return "Fail:timePage:timevideo:" + L(l); }},
        {"PE_ReviveTimeClick(false)", [](int l, auto&) { G::PE_ReviveTimeClick(false, l); }, "progression",
         [](int l, auto&) { return "Fail:timePage:no:" + L(l); }},
        {"PE_ReviveTime", [](int l, auto&) { G::PE_ReviveTime(l); }, "progression",
         [](int l, auto&) { return "Fail:timevideo_Page:time_video:" + L(l); }},
        {"PE_ChallengeFail(timeout)", [](int l, auto&) { G::PE_ChallengeFail(l, true); }, "progression",
         [](int l, auto&) { return "Fail:continuePage3:time:" + L(l); }},
        {"PE_ChallengeFail(bomb)", [](int l, auto&) { G::PE_ChallengeFail(l, false); }, "progression",
         [](int l, auto&) { return "Fail:continuePage3:bomb:" + L(l); }},
        {"Guide1_Straight", [](int, auto&) { G::Guide1_Straight(); }, "progression",
         fixed("Complete:guide1_straight:people")},
        {"Guide2_Right", [](int, auto&) { G::Guide2_Right(); }, "progression",
         fixed("Complete:guide2_right:people")},
        {"Guide3_Left", [](int, auto&) { G::Guide3_Left(); }, "progression",
         fixed("Complete:guide3_left:people")},
        {"Guide4_Shift", [](int, auto&) { G::Guide4_Shift(); }, "progression",
         fixed("Complete:guide4_shift:people")},
        {"Guide5_Revers", [](int, auto&) { G::Guide5_Revers(); }, "progression",
         fixed("Complete:guide5_revers:people")},

        // Resource events; a sink's amount goes out negative.
        {"RE_VideRevive", [](int, auto&) { G::RE_VideRevive(); }, "resource",
         fixed("Source:life:Continue:videoAd"), false, 1},
        {"RE_ShopBuySkin", [](int l, auto&) { G::RE_ShopBuySkin(l, 300); }, "resource",
         [](int l, auto&) { return "Sink:gold:skin:skin_" + L(l); }, false, -300},
        {"RE_VideoSkin", [](int, auto&) { G::RE_VideoSkin(); }, "resource",
         fixed("Source:skin:Skin_get:videoAd"), false, 1},
        {"RE_TimeRevive", [](int, auto&) { G::RE_TimeRevive(); }, "resource",
         fixed("Source:time:continue:videoAd"), false, 5},
        {"RE_VideoDoubleCoin", [](int, auto&) { G::RE_VideoDoubleCoin(); }, "resource",
         fixed("Source:chance:bonus_coins:videoAd"), false, 1},
        {"RE_VideoTwoKey", [](int, auto&) { G::RE_VideoTwoKey(); }, "resource",
         fixed("Source:key:key_get:videoAd"), false, 2},
        {"RE_ShopVideoSkin", [](int, auto&) { G::RE_ShopVideoSkin(); }, "resource",
         fixed("Source:skin:skin_get:ramdom_video"), false, 1},
        {"RE_CoinRevive", [](int, auto&) { G::RE_CoinRevive(); }, "resource",
         fixed("Source:life:continue:gold"), false, 1},
        {"RE_VideoSkip", [](int, auto&) { G::RE_VideoSkip(); }, "resource",
         fixed("Source:skip:skip_get:videoAd"), false, 1},
    };
}

class GAWrapperCatalogueTest : public bl::test::AnalyticsFixture {};

// Sends the whole table for three levels and four advertisers, then compares the recorded events
// with the expected ones by position. An operation that ignores both inputs therefore sends the
// same id twelve times, and each of those must be recorded separately.
TEST_F(GAWrapperCatalogueTest, EveryOperationSendsOneAcceptedEventWithItsExactId) {
    // Has to come before the first send, since it creates the client and hands it to the wrapper's
    // static functions.
    StartClient();
    // Advertisers from one character to the collector's 32-character part limit,
    // with the punctuation class names carry.
    const std::vector<std::string> advertisers = {"X", "SandboxFirstNetworkAdapter", std::string(32, 'a'),
                                                  "Ad.Mob Adapter_2-x$(beta)/v1.0#"};
    // Built once and reused for each combination; the rows hold functions and constants, so
    // running them does not change the table.
    const auto ops = Catalogue();
    // Holds the finished values and not the row's functions, so the comparison needs neither the
    // level nor the advertiser again.
    struct Expected {
        std::string op, category, id;
        std::optional<int> score;
        std::optional<double> amount;
    };
    // Filled in sending order. Recorded returns the oldest event first, so entry i here belongs to
    // row i there.
    std::vector<Expected> expected;
    for (int level : {1, 42, 100000})
        for (const auto& adv : advertisers)
            for (const auto& op : ops) {
                // Sending and noting the expectation happen in the same step. Doing them in
                // separate loops with a different nesting would shift the two lists against each
                // other.
                op.send(level, adv);
                // The score is the level where the row asks for it and otherwise empty, which the
                // check below reads as "must be absent". The id is worked out from the same two
                // inputs that were just sent.
                expected.push_back({op.name, op.category, op.id(level, adv),
                                    op.scoreIsLevel ? std::optional<int>(level) : std::nullopt, op.amount});
            }

    // Checked ahead of the row count, so a refusal by the client's rules can be told from an event
    // that was lost or doubled elsewhere.
    EXPECT_EQ(m_client->DroppedCount(), 0);
    const auto rows = Recorded();
    // Fatal on purpose: the loop below uses the row index on the expected list, so a surplus row
    // would read past its end, and a gap would make each later comparison report the wrong
    // operation.
    ASSERT_EQ(rows.size(), expected.size()) << "an event was refused or sent twice";
    // The operation's name is added to each check, because an index alone would not say which row
    // of the table went wrong.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& e = expected[i];
        // The category sits on the outer record, while the id, score and amount are inside the
        // nested event object.
        const auto& event = rows[i]["event"];
        EXPECT_EQ(rows[i]["category"], e.category) << e.op;
        EXPECT_EQ(event["event_id"], e.id) << e.op;
        if (e.score) {
            // A missing score reads as -1, which is none of the levels sent, so it fails the
            // comparison and does not throw.
            EXPECT_EQ(event.value("score", -1), *e.score) << e.op;
        } else {
            // An unexpected score is a failure too, even if its value happens to be the level.
            EXPECT_FALSE(event.contains("score")) << e.op;
        }
        if (e.amount) {
            // A missing amount reads as 0, which no row expects, so absence is caught as a
            // mismatch. The sign is compared as well, so a sink recorded as +300 fails.
            EXPECT_DOUBLE_EQ(event.value("amount", 0.0), *e.amount) << e.op;
        }
    }
}

// The counterpart of the catalogue test: there the largest allowed input passes, here inputs just
// outside the rules must leave no trace. The 33-character name is one longer than the 32-character
// one accepted above.
TEST_F(GAWrapperCatalogueTest, IdsTheCollectorWouldRefuseNeverReachTheQueue) {
    // A running client is needed for the result to mean anything; without one, an empty list would
    // not show that the rules had refused the events.
    StartClient();
    // Each of these builds an id the collector's rules refuse; the client drops and
    // logs it, and the wrapper sends nothing in its place.
    GAWrapper::Ad_Inter_Loaded_Times(std::string(33, 'a')); // a design part over 32 characters
    GAWrapper::Ad_Banner_Show_Times("");                    // an empty design part
    // Colons inside the name split it into further parts: "reward:filling:a:b:c:d" has six, one
    // more than allowed, although each part is short.
    GAWrapper::Ad_Reward_Loaded_Times("a:b:c:d");           // more than 5 design parts
    GAWrapper::Ad_Inter_Click_Times("tab\there");           // a control character
    // The id itself is acceptable here; the event is refused because of its amount.
    GAWrapper::RE_ShopBuySkin(3, 0);                        // a free skin: the amount must be positive
    // One check covers all five calls, so a failure says that something got through but not which
    // call it was.
    EXPECT_TRUE(Recorded().empty());

    // A known good event after the refused ones. It shows that the empty list above came from the
    // refusals and not from a client that had stopped recording.
    GAWrapper::DE_Enter();
    const auto rows = Recorded();
    // Fatal, because the next line reads the first row and must not do so on an empty list.
    ASSERT_EQ(rows.size(), 1u) << "the queue stays usable behind refused events";
    EXPECT_EQ(rows[0]["event"]["event_id"], "homepage:enter");
}

// Follows the group from the wrapper's draw to the client's setting and on to a recorded event.
// Checking both ends tells a dimension that was not set from one that was set but not written out.
TEST_F(GAWrapperCatalogueTest, EventsCarryTheAbGroupAsCustomDimension) {
    // Comes before the component is created, so that the group is set on this test's client.
    StartClient();
    // Game objects and their components need a live engine, so it is declared before the wrapper
    // object and outlives its use.
    bl::Engine engine;
    GAWrapper* wrapper = bl::GameObject::Create("GAWrapper")->AddComponent<GAWrapper>();
    ASSERT_TRUE(GAWrapper::Inited);
    // Fatal, because the group is read through this pointer on the next line.
    ASSERT_TRUE(wrapper->ABTest);
    // The draw may go either way from run to run, so the expected text is taken from the group
    // actually drawn: "level-a" for A and "level-b" for B.
    const std::string group = wrapper->ABTest->A() ? "level-a" : "level-b";
    EXPECT_EQ(m_client->CustomDimension01(), group);
    // Sent after the dimension has been confirmed on the client, so the event must carry it.
    GAWrapper::DE_Enter();
    const auto rows = Recorded();
    ASSERT_EQ(rows.size(), 1u);
    // Each event holds its own copy of the group under "custom_01", which is what allows recorded
    // events to be split by group later.
    EXPECT_EQ(rows[0]["event"]["custom_01"], group);
}

} // namespace
