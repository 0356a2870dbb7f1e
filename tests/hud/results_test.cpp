// The results panel: the count of metres into coins, what collect and double pay, and the
// interstitial it asks for.
#include <gtest/gtest.h>

#include "game/ads/applovin_button.hpp"
#include "game/data/save_file.hpp"
#include "game/hud/history_chart.hpp"
#include "game/menus/transition.hpp"
#include "game/replay/beside_save.hpp"
#include "game/sounds/game_clips.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/input/pointer.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"
#include "tests/hud/hud_fixture.hpp"
#include "tests/hud/tap_helpers.hpp"

namespace kickback::hudtest {
namespace {

struct AmountCase {
    float score;
    int coins;
};

class CoinAmount : public ::testing::TestWithParam<AmountCase> {};

TEST_P(CoinAmount, TheScoreAsShownIsWhatIsPaid) {
    EXPECT_EQ(GameOverScript::CoinAmount(GetParam().score), GetParam().coins);
}

INSTANTIATE_TEST_SUITE_P(Results, CoinAmount,
                         ::testing::Values(AmountCase{0, 0}, AmountCase{12.5f, 13},
                                           AmountCase{12.49f, 12}, AmountCase{0.5f, 1},
                                           AmountCase{70, 70}, AmountCase{1e12f, 2147483647}));

TEST(Results, SeventyCountsToSixtyAndTenMetresThenTheWholeScoreAndItsMetresAgain) {
    ResultsGame g;
    g.EndRun(70);
    ASSERT_TRUE(g.Panel().ActiveSelf());
    EXPECT_EQ(g.Metros(), "70m");
    EXPECT_EQ(g.Monedas(), "0");
    EXPECT_FALSE(g.Arrow());
    EXPECT_EQ(g.game.Audio().CountPlayed("countscore"), 0);

    // Each timed step is checked a few frames before its time as well as at it, so that a
    // shorter wait fails as surely as a longer one.
    g.game.RunSeconds(0.8f);  // still waiting
    EXPECT_FALSE(g.Arrow());
    EXPECT_EQ(g.Script().CurrentStep(), 0);
    EXPECT_EQ(g.game.Audio().CountPlayed("countscore"), 0);
    g.game.RunSeconds(0.05f);  // 0.85 s: the wait is over: the arrow and the first step
    EXPECT_TRUE(g.Arrow());
    EXPECT_EQ(g.game.Audio().CountPlayed("countscore"), 1);
    EXPECT_EQ(g.Script().CurrentStep(), 1);

    // A step every two logic frames, timed in frames of 1/400 s: 13 or 14 frames apart (13.3
    // on average). Up to the last step the coins reach 30/35 of the score and the metres 5/35.
    constexpr float kFine = 1.0f / 400.0f;
    int sinceStep = -1;  // the first step of this loop is timed from an unknown moment
    for (int frames = 0; g.Script().CurrentStep() < 30 && frames < 800; ++frames) {
        const int before = g.Script().CurrentStep();
        g.game.Host().RunFrame(kFine);
        if (sinceStep >= 0) ++sinceStep;
        if (g.Script().CurrentStep() == before) continue;
        EXPECT_EQ(g.Script().CurrentStep(), before + 1);
        if (sinceStep >= 0) {
            EXPECT_GE(sinceStep, 13) << "step " << before + 1 << " came early";
            EXPECT_LE(sinceStep, 14) << "step " << before + 1 << " came late";
        }
        sinceStep = 0;
    }
    ASSERT_EQ(g.Script().CurrentStep(), 30);
    EXPECT_EQ(g.Monedas(), "60");
    EXPECT_EQ(g.Metros(), "10m");
    EXPECT_TRUE(g.Arrow());

    // The metres have gone into the coins, and the distance stays to be read beside them.
    g.game.RunSeconds(0.1f);
    EXPECT_EQ(g.Monedas(), "70");
    EXPECT_EQ(g.Metros(), "70m");
    EXPECT_FALSE(g.Arrow());
    EXPECT_EQ(g.game.Audio().CountPlayed("countscore"), 1);
}

// The count clip ticks once per step on the same constants (tests/sounds); here the figures
// step on them too, at the frames of the game: what is heard lands on what is shown.
TEST(Results, TheCountsStepsComeOnTheTicksOfItsSound) {
    ResultsGame g;
    g.EndRun(70);
    double started = -1;
    std::vector<double> steps;
    for (int f = 0; f < 60 * 4 && steps.size() < 30; ++f) {
        const int before = g.Script().CurrentStep();
        g.game.RunFrames(1);
        if (started < 0 && g.game.Audio().CountPlayed("countscore") == 1)
            started = g.game.Host().Time();
        if (g.Script().CurrentStep() != before) steps.push_back(g.game.Host().Time() - started);
    }
    ASSERT_EQ(steps.size(), 30u);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i], static_cast<double>(i) * sounds::kCountStepSeconds, 1e-4)
            << "step " << i + 1;
}

// A tap meant for the gun must not collect: the panel takes no press for its first 0.6 s nor
// while it counts, be it on COLLECT, on x2 or the back key; then each does as it always did.
TEST(Results, TapsCannotSkipThePanelUntilItHasCounted) {
    enum class Press { Collect, Double, Back };
    struct Case {
        float at;  // seconds after the panel opened (its count ends at 1.85 s)
        Press press;
        bool acts;
    };
    constexpr float kCounted = 0.85f + 30 * static_cast<float>(sounds::kCountStepSeconds);
    for (Case c :
         {Case{0.1f, Press::Collect, false}, Case{0.3f, Press::Collect, false},
          Case{0.55f, Press::Collect, false}, Case{0.55f, Press::Double, false},
          Case{0.3f, Press::Back, false}, Case{0.7f, Press::Collect, false},
          Case{1.3f, Press::Collect, false}, Case{1.3f, Press::Back, false},
          Case{kCounted + 0.65f, Press::Collect, true}, Case{kCounted + 0.65f, Press::Double, true},
          Case{kCounted + 0.65f, Press::Back, true}}) {
        SCOPED_TRACE(testing::Message() << c.at << " s, press " << static_cast<int>(c.press));
        ResultsGame g;
        g.Sdk().FireInitialized();
        g.game.RunFrames(1);
        g.Sdk().SetRewardedReady(true);
        g.game.Data().SetCoins(5);
        g.OpenPanel(70);
        g.game.RunSeconds(c.at);
        ASSERT_EQ(g.Script().TakesPresses(), c.acts);
        kb::GameObject* button = c.press == Press::Collect  ? g.game.Find("BtnCollect")
                                 : c.press == Press::Double ? g.game.Find("BtnCollectX2")
                                                            : nullptr;
        if (c.press == Press::Back) {
            g.game.Host().Input().backPressed = true;
            g.game.RunFrames(1);
        } else {
            ASSERT_NE(button, nullptr);
            // Held a moment, as a finger is: the button is live by its release, not its press.
            const kb::Vec2 at = PixelsOf(*button);
            kb::pointer::Press(g.game.Host().Input(), at);
            g.game.RunFrames(1);
            kb::pointer::Release(g.game.Host().Input(), at);
            g.game.RunFrames(1);
        }
        const bool collected = g.game.Data().Coins() == 75;
        const bool doubled = g.Sdk().CountOf("ShowRewardedAd") == 1;
        EXPECT_EQ(collected, c.acts && c.press != Press::Double);
        EXPECT_EQ(doubled, c.acts && c.press == Press::Double);
        if (!c.acts) {
            EXPECT_EQ(g.game.Data().Coins(), 5);
            EXPECT_FALSE(Transition::instance->InTransition());
        }
    }
}

// Under the last runs, this run's bar says its metres; a daily run's bar wears a dot, and the
// caption says what the dot means once one is shown.
TEST(Results, LastRunsSayThisRunsMetresAndMarkTheDailyRuns) {
    EXPECT_EQ(RunBarLabel({.current = true, .daily = true, .metres = 312.4f}), "DAILY 312m");
    EXPECT_EQ(RunBarLabel({.current = true, .metres = 0}), "0m");

    struct Case {
        std::vector<HistoryEntry> before;  // oldest first; the ended run comes after them
        const char* caption;
    };
    for (const Case& c : std::vector<Case>{
             {{{50, 1, false}, {120, 1, true}, {90, 1, true}}, "LAST RUNS   \xE2\x97\x8F DAILY"},
             {{{50, 1, false}}, "LAST RUNS"},
             {{}, "LAST RUNS"}}) {
        ResultsGame g;
        for (const HistoryEntry& run : c.before)
            ASSERT_TRUE(AppendHistory(BesideSave(kHistoryFile), run));
        g.EndRun(70.4f);
        auto* chart = g.game.Find("HistoryChart")->Get<HistoryChart>();
        EXPECT_EQ(chart->txtCurrent->GetText(), "70m");
        EXPECT_EQ(chart->caption->GetText(), c.caption);
        // The newest run stands at the right end, under its label.
        const size_t first = chart->bars.size() - c.before.size() - 1;
        for (size_t i = 0; i < chart->bars.size(); ++i) {
            kb::Node* dot = chart->bars[i]->GetNode().FindChild("Daily");
            const bool daily =
                i >= first && i - first < c.before.size() && c.before[i - first].daily;
            EXPECT_EQ(dot->Object().ActiveInHierarchy(), daily) << "bar " << i;
        }
        EXPECT_EQ(chart->txtCurrent->Object().Get<kb::UiRect>()->anchoredPosition.x,
                  chart->bars.back()->Object().Get<kb::UiRect>()->anchoredPosition.x);
    }
}

TEST(Results, NewBestShowsOnlyOverABestThereWasBeatenInWholeMetresAndNamesTheOldOne) {
    struct Case {
        float best, score;
        bool shown;
        const char* oldText;
    };
    for (Case c :
         {Case{0, 50, false, ""}, Case{88, 120.4f, true, "was 88m"}, Case{87.6f, 88, false, ""},
          Case{87.4f, 88, true, "was 87m"}, Case{88, 88, false, ""}, Case{88, 60, false, ""}}) {
        ResultsGame g(RecordWith([&](GameData& d) { d.SetBest(c.best); }));
        g.EndRun(c.score);
        kb::GameObject* banner = g.Script().newBest.Get();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->ActiveSelf(), c.shown) << c.best << " " << c.score;
        if (c.shown) {
            EXPECT_EQ(g.Script().txtOldBest->GetText(), c.oldText);
        }
        // The record holds the new best either way; the banner reads what it was before.
        EXPECT_FLOAT_EQ(g.game.Data().Best(), std::max(c.best, c.score));
    }
}

TEST(Results, ZeroReadsZeroThroughoutAndPaysNothing) {
    ResultsGame g;
    g.EndRun(0);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(g.Metros(), "0m");
        EXPECT_EQ(g.Monedas(), "0");
        g.game.RunSeconds(0.2f);
    }
    g.Script().Collect();
    EXPECT_EQ(g.game.Data().Coins(), 0);
}

// A run that pays no coin offered a video to double nothing.
TEST(Results, NothingToDoubleOffersNoVideo) {
    for (float score : {0.0f, 0.4f}) {
        SCOPED_TRACE(score);
        ResultsGame g;
        g.Sdk().FireInitialized();
        g.game.RunFrames(1);
        g.Sdk().SetRewardedReady(true);
        g.EndRun(score);
        EXPECT_FALSE(g.Script().btnCollectX2->ActiveSelf());
        g.Sdk().FireRewardedLoaded();
        g.game.RunFrames(2);
        ApplovinButton::instance->CheckButtons();
        EXPECT_FALSE(g.Script().btnCollectX2->ActiveSelf()) << "a video loading brings it back";
        g.Script().CollectX2();
        EXPECT_EQ(g.Sdk().CountOf("ShowRewardedAd"), 0);
        EXPECT_EQ(ApplovinAds::instance->PendingRewardKind(), RewardKind::None);
    }
}

TEST(Results, CollectBeforeTheCountEndsStillPaysTheWholeAmountAndReturnsToUpdate) {
    ResultsGame g;
    g.game.Data().SetCoins(11);
    g.EndRun(12.5f);
    int saves = g.game.Saves();
    g.game.RunSeconds(0.9f);
    ASSERT_LT(g.Script().CurrentStep(), 30);
    g.Script().Collect();
    EXPECT_EQ(g.game.Data().Coins(), 24);
    EXPECT_EQ(g.game.Saves(), saves + 1);
    auto onDisk = LoadGameData(g.game.SavePath());
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->Coins(), 24);
    EXPECT_EQ(g.game.Audio().CountPlayed("touch"), 1);
    g.game.RunSeconds(0.6f);
    EXPECT_EQ(g.game.Host().SceneName(), "Update");
}

TEST(Results, DoublePaysTwiceTheAmountOnceAndNeverThreeTimes) {
    ResultsGame g;
    g.Sdk().FireInitialized();
    g.game.RunFrames(1);
    g.Sdk().SetRewardedReady(true);
    g.game.Data().SetCoins(0);
    g.EndRun(70);
    int saves = g.game.Saves();
    g.Script().CollectX2();
    EXPECT_FALSE(g.Script().btnCollectX2->ActiveSelf());
    EXPECT_EQ(ApplovinAds::instance->PendingRewardKind(), RewardKind::Doble);
    EXPECT_EQ(ApplovinAds::instance->PendingRewardAmount(), 140);
    EXPECT_EQ(g.game.Data().Coins(), 0);  // nothing paid until the video's reward

    // A collect while the video is out is refused: with the reward still to come it would pay
    // three times the amount in all.
    g.Script().Collect();
    g.game.RunSeconds(0.6f);
    EXPECT_EQ(g.game.Data().Coins(), 0);
    EXPECT_EQ(g.game.Saves(), saves);
    EXPECT_EQ(g.game.Host().SceneName(), "Results");
    EXPECT_EQ(g.game.Audio().CountPlayed("touchlocked"), 1);

    g.Sdk().FireRewardReceived();
    g.Sdk().FireRewardReceived();  // a second report of the same video
    g.game.RunFrames(1);
    EXPECT_EQ(g.game.Data().Coins(), 140);
    EXPECT_EQ(g.game.Saves(), saves + 1);
    g.game.RunSeconds(0.6f);
    EXPECT_EQ(g.game.Host().SceneName(), "Update");
    EXPECT_EQ(g.game.Data().Coins(), 140);
}

TEST(Results, DoubleWithNoVideoReadyOnlyHidesItsButtonAndCollectStillPays) {
    ResultsGame g;
    g.Sdk().FireInitialized();
    g.game.RunFrames(1);
    g.EndRun(70);
    // No video ready: the double button, a video button, is not even offered.
    EXPECT_EQ(g.game.Find("BtnCollectX2"), nullptr);
    g.Script().CollectX2();
    EXPECT_FALSE(g.Script().btnCollectX2->ActiveSelf());
    EXPECT_EQ(g.Sdk().CountOf("ShowRewardedAd"), 0);
    EXPECT_EQ(ApplovinAds::instance->PendingRewardKind(), RewardKind::None);
    g.Script().Collect();
    EXPECT_EQ(g.game.Data().Coins(), 70);
}

TEST(Results, DoubleClosedBeforeItsRewardLeavesOnlyCollectForGood) {
    ResultsGame g;
    g.Sdk().FireInitialized();
    g.game.RunFrames(1);
    g.Sdk().SetRewardedReady(true);
    g.game.Data().SetCoins(0);
    g.EndRun(70);
    ASSERT_TRUE(g.Script().btnCollectX2->ActiveSelf());
    g.Script().CollectX2();
    g.Sdk().SetRewardedReady(false);  // the shown video is used up
    g.Sdk().FireRewardedDisplayed();
    g.Sdk().FireRewardedHidden();  // closed before its reward
    g.game.RunFrames(2);
    EXPECT_FALSE(ApplovinAds::instance->RewardedVideoOut());
    // The next video loads, and every check of the video buttons finds it ready.
    g.Sdk().SetRewardedReady(true);
    g.Sdk().FireRewardedLoaded();
    g.game.RunFrames(2);
    ApplovinButton::instance->CheckButtons();
    EXPECT_FALSE(g.Script().btnCollectX2->ActiveSelf());
    EXPECT_EQ(g.game.Data().Coins(), 0);
    // With the video closed, collect is no longer refused: it pays once and voids the double,
    // so a late report of the closed video pays nothing more.
    g.Script().Collect();
    EXPECT_EQ(g.game.Data().Coins(), 70);
    EXPECT_EQ(ApplovinAds::instance->PendingRewardKind(), RewardKind::None);
    g.Sdk().FireRewardReceived();
    g.game.RunFrames(1);
    EXPECT_EQ(g.game.Data().Coins(), 70);
    g.game.RunSeconds(0.6f);
    EXPECT_EQ(g.game.Host().SceneName(), "Update");
}

// Over the desktop's local network: a results panel that shows an interstitial still offers
// the double coins, under the card and once it is closed.
TEST(Results, DoubleIsOfferedUnderAnInterstitialAndAfterItCloses) {
    ResultsGame g(nullptr, /*localAds=*/true);
    auto* sdk = dynamic_cast<kb::LocalAdSdk*>(kb::FindAdSdk(g.game.Host()));
    ASSERT_NE(sdk, nullptr);
    auto& ads = *ApplovinAds::instance;
    for (int i = 0; i < 60 * 60 && !(sdk->IsInterstitialReady(ads.InterstitialUnit()) &&
                                     sdk->IsRewardedAdReady(ads.RewardedUnit()));
         ++i)
        g.game.RunFrames(1);
    ASSERT_TRUE(sdk->IsRewardedAdReady(ads.RewardedUnit()));
    ASSERT_TRUE(sdk->IsInterstitialReady(ads.InterstitialUnit()));
    for (int panel = 1; panel < ApplovinAds::totAds; ++panel)
        ads.ShowInterstitial();
    g.EndRun(70);
    ASSERT_TRUE(sdk->CardShowing());
    EXPECT_FALSE(sdk->CardIsRewarded());
    EXPECT_TRUE(g.Script().btnCollectX2->ActiveSelf());

    g.game.RunSeconds(1);
    g.game.Host().Input().pointerPixels = sdk->CloseButtonPixels();
    g.game.Host().Input().pointerDown = true;
    g.game.RunFrames(1);
    ASSERT_FALSE(sdk->CardShowing());
    g.game.RunSeconds(3);
    EXPECT_TRUE(g.Script().btnCollectX2->ActiveSelf());
    g.Script().CollectX2();
    EXPECT_TRUE(sdk->CardIsRewarded());
    EXPECT_EQ(ads.PendingRewardKind(), RewardKind::Doble);
}

TEST(Results, OpeningThePanelCountsOneInterstitialRequest) {
    ResultsGame g;
    int before = ApplovinAds::instance->InterstitialCalls();
    g.EndRun(3);
    EXPECT_EQ(ApplovinAds::instance->InterstitialCalls(), before + 1);
    g.game.RunSeconds(2);
    EXPECT_EQ(ApplovinAds::instance->InterstitialCalls(), before + 1);
}

}  // namespace
}  // namespace kickback::hudtest
