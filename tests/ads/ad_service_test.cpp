// The ad service over the scripted SDK: initialisation, the interstitial count, rewards and
// their payments, the video buttons, and the retries.
#include <gtest/gtest.h>

#include "game/ads/ad_units.hpp"
#include "game/data/save_file.hpp"
#include "game/menus/ui_update_script.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/ui/button.hpp"
#include "tests/ads/ads_fixture.hpp"

namespace kickback::adtest {
namespace {

// The fixture has already run for a second when the first checks are made, so the calls they see
// are the ones made without the SDK's initialised event. The loads must wait for that event, which
// Initialise fires and delivers.
TEST(AdService, InitialisesOnceWithTheBuildKeyThenLoadsBothKindsForThePlatformUnits) {
    AdsGame g;
    auto& sdk = g.Sdk();
    // An ASSERT, since the next lines index the first two calls.
    ASSERT_GE(sdk.Calls().size(), 2u);
    EXPECT_EQ(sdk.Calls()[0].operation, "SetSdkKey");
    EXPECT_EQ(sdk.Calls()[1].operation, "InitializeSdk");
    EXPECT_TRUE(kb::LocalAdSdk::IsValidSdkKey(sdk.SdkKey()));
    EXPECT_EQ(sdk.SdkKey(), ad_units::SdkKey());
    EXPECT_EQ(sdk.CountOf("LoadInterstitial"), 0);  // nothing but the button check before init

    g.Initialise();
    // Still one after the event: being told of the initialisation must not start another.
    EXPECT_EQ(sdk.CountOf("InitializeSdk"), 1);
    EXPECT_EQ(sdk.CountOf("LoadInterstitial"), 1);
    // The desktop is not Android: the iOS units are the ones in use.
    EXPECT_EQ(sdk.LastInterstitialUnit(), ad_units::IosInterstitial());
    EXPECT_EQ(sdk.LastRewardedUnit(), ad_units::IosRewarded());
    // One handler each, because a second subscription would handle the same event twice, and for a
    // reward or a load that matters.
    EXPECT_EQ(sdk.OnInterstitialLoadedEvent.HandlerCount(), 1u);
    EXPECT_EQ(sdk.OnInterstitialHiddenEvent.HandlerCount(), 1u);
    EXPECT_EQ(sdk.OnRewardedAdReceivedRewardEvent.HandlerCount(), 1u);
    EXPECT_EQ(sdk.OnRewardedAdClickedEvent.HandlerCount(), 1u);
}

TEST(AdService, UnitIdsAndKeyHaveTheNetworksForms) {
    // The addresses are taken, so the accessors must return references to strings that stay alive;
    // returning by value would not compile.
    for (const std::string* id : {&ad_units::AndroidInterstitial(), &ad_units::AndroidRewarded(),
                                  &ad_units::IosInterstitial(), &ad_units::IosRewarded()}) {
        ASSERT_EQ(id->size(), 16u);
        for (char c : *id)
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << *id;
    }
    EXPECT_EQ(ad_units::SdkKey().size(), 86u);
}

// Readiness of the interstitial on each results panel, and on which panels one is shown.
struct CadenceCase {
    // Becomes the end of the test's name, so it may hold only what googletest accepts there:
    // letters, digits and underscores.
    const char* name;
    // One entry for each call of ShowInterstitial; its length sets how many panels the case plays.
    std::vector<bool> ready;
    std::vector<int> shownOn;  // panel numbers, from 1
};

class InterstitialCadence : public ::testing::TestWithParam<CadenceCase> {};

// Plays the results panels one by one and notes those on which the SDK's show count rose. With an
// ad ready throughout, 17 panels give 8 and 16, and the 17th is the first of a new count.
TEST_P(InterstitialCadence, EveryEighthPanelWithOneReady) {
    const CadenceCase& c = GetParam();
    AdsGame g;
    g.Initialise();
    std::vector<int> shown;
    for (size_t i = 0; i < c.ready.size(); ++i) {
        int queriesBefore = g.Sdk().InterstitialReadyQueries();
        int showsBefore = g.Sdk().CountOf("ShowInterstitial");
        g.Sdk().SetInterstitialReady(c.ready[i]);
        g.Ads().ShowInterstitial();
        // Noted before the readiness check below, which stops applying once an ad was shown: on
        // that panel the count starts again and looks low, although readiness had to be asked.
        if (g.Sdk().CountOf("ShowInterstitial") > showsBefore) shown.push_back(int(i) + 1);
        // Readiness is not even asked before the count has come round.
        if (g.Ads().InterstitialCalls() < ApplovinAds::totAds && shown.empty()) {
            EXPECT_EQ(g.Sdk().InterstitialReadyQueries(), queriesBefore) << "panel " << i + 1;
        }
    }
    EXPECT_EQ(shown, c.shownOn);
}

// NoneReady runs past the eighth panel to show that a count that has come round shows nothing by
// itself. In ReadyLate the second ad comes on panel 18, eight after the late one on 10, and not on
// 16.
INSTANTIATE_TEST_SUITE_P(
    AdService, InterstitialCadence,
    ::testing::Values(
        CadenceCase{"AlwaysReady", std::vector<bool>(17, true), {8, 16}},
        CadenceCase{"NoneReady", std::vector<bool>(12, false), {}},
        // Not ready on the 8th and 9th: the 10th shows it, and the count starts again there.
        CadenceCase{"ReadyLate",
                    {true, true, true, true, true, true, true, false, false, true, true, true, true,
                     true, true, true, true, true},
                    {10, 18}}),
    [](const auto& info) { return std::string(info.param.name); });

// A request that cannot be shown must not be remembered, or a later reward event would pay 500
// coins for a video nobody saw.
TEST(AdService, ShowRewardWithNothingReadyChangesNothing) {
    AdsGame g;
    g.Initialise();
    g.Sdk().SetRewardedReady(false);
    g.Ads().ShowReward(RewardKind::Coins, 500);
    EXPECT_EQ(g.Sdk().CountOf("ShowRewardedAd"), 0);
    EXPECT_EQ(g.Ads().PendingRewardKind(), RewardKind::None);
    EXPECT_EQ(g.Ads().PendingRewardAmount(), 0);
}

// Closing the video leaves the request pending, as the Coins kind after the close shows. The next
// request replaces both kind and amount, so the second one stands at 140 and not at 640.
TEST(AdService, VideoClosedBeforeItsRewardPaysNothingAndTheNextRequestOverwrites) {
    AdsGame g;
    g.Initialise();
    g.game.Data().SetCoins(7);
    int saves = g.game.Saves();
    g.Sdk().SetRewardedReady(true);
    g.Ads().ShowReward(RewardKind::Coins, 500);
    EXPECT_EQ(g.Sdk().CountOf("ShowRewardedAd"), 1);
    // Counted after the show, so that the difference below comes from the closing alone.
    int loads = g.Sdk().CountOf("LoadRewardedAd");
    g.Sdk().FireRewardedDisplayed();
    g.Sdk().FireRewardedHidden();
    // Fired events reach the ad service when a frame runs, so the checks have to come after it.
    g.game.RunFrames(1);
    EXPECT_EQ(g.game.Data().Coins(), 7);
    EXPECT_EQ(g.game.Saves(), saves);
    EXPECT_EQ(g.Sdk().CountOf("LoadRewardedAd"), loads + 1);  // at once, not after 3 s
    EXPECT_EQ(g.Ads().PendingRewardKind(), RewardKind::Coins);

    g.Sdk().SetRewardedReady(true);
    g.Ads().ShowReward(RewardKind::Doble, 140);
    EXPECT_EQ(g.Ads().PendingRewardKind(), RewardKind::Doble);
    EXPECT_EQ(g.Ads().PendingRewardAmount(), 140);
}

// Starts the game on its own upgrade screen instead of using AdsGame, whose "Update" scene holds
// nothing but a marker object and has no buttons to refresh.
TEST(AdService, CoinsRewardPaysSavesAndRefreshesTheUpgradeScreenOnce) {
    auto record = std::make_unique<GameData>();
    record->SetCoins(20);
    TestGame game({.scene = "Update", .record = std::move(record), .scriptedAds = true});
    kb::ScriptedAdSdk& sdk = *game.Ads();
    game.RunFrames(1);
    sdk.FireInitialized();
    game.RunSeconds(1);
    // 20 coins buy nothing: every buy button is off.
    kb::GameObject* bullets = game.Find("UIUpdate");
    ASSERT_NE(bullets, nullptr);
    auto* screen = bullets->Get<UiUpdateScript>();
    // Guards the indexing of the first button here and after the payment.
    ASSERT_FALSE(screen->btnUpdate.empty());
    EXPECT_FALSE(screen->btnUpdate[0]->interactable);
    int saves = game.Saves();
    sdk.SetRewardedReady(true);
    ApplovinAds::instance->ShowReward(RewardKind::Coins, 500);

    // The label and the amount of 3 differ from the request on purpose: the payment follows the
    // 500 asked for in ShowReward, so 20 becomes 520.
    sdk.FireRewardReceived({"whatever the network says", 3});
    game.RunFrames(1);
    EXPECT_EQ(game.Data().Coins(), 520);
    EXPECT_EQ(game.Saves(), saves + 1);
    // Read back from the file, since the record in memory would show 520 even if nothing had been
    // written.
    auto onDisk = LoadGameData(game.SavePath());
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->Coins(), 520);
    EXPECT_EQ(screen->txtCoins->GetText(), "520");    // the coin label is a video set label
    EXPECT_TRUE(screen->btnUpdate[0]->interactable);  // the screen re-evaluated its buttons
    EXPECT_EQ(ApplovinAds::instance->PendingRewardKind(), RewardKind::None);
    game.RunSeconds(1);
    EXPECT_EQ(game.Host().SceneName(), "Update");  // the player stays where they are

    // The same video's reward reported again pays nothing.
    sdk.FireRewardReceived();
    game.RunFrames(1);
    EXPECT_EQ(game.Data().Coins(), 520);
    EXPECT_EQ(game.Saves(), saves + 1);
}

// Goes through the watch panel, which itself asks for 500 coins. The fixture's labels start as
// "?", so "501" on both proves that each was rewritten and not just the first.
TEST(AdService, CoinsRewardRewritesEveryCoinLabelOfTheVideoSet) {
    AdsGame g;
    g.Initialise();
    g.game.Data().SetCoins(1);
    g.Sdk().SetRewardedReady(true);
    g.game.Find("WatchPanel")->Get<WatchVideo>()->WathcVideo();
    EXPECT_EQ(g.Ads().PendingRewardKind(), RewardKind::Coins);
    EXPECT_EQ(g.Ads().PendingRewardAmount(), 500);
    g.Sdk().FireRewardReceived();
    g.game.RunFrames(1);
    EXPECT_EQ(g.CoinLabel("Coins1"), "501");
    EXPECT_EQ(g.CoinLabel("Coins2"), "501");
}

// Unlike a Coins reward, this kind also leaves the scene. The payment of 5 + 140 = 145 and its
// save are checked after one frame, before the time for the transition is run.
TEST(AdService, DoubleRewardPaysTheAmountSavesAndReturnsToTheUpgradeScreen) {
    AdsGame g;
    g.Initialise();
    g.game.Data().SetCoins(5);
    g.Sdk().SetRewardedReady(true);
    g.Ads().ShowReward(RewardKind::Doble, 140);
    g.Sdk().FireRewardReceived();
    g.game.RunFrames(1);
    EXPECT_EQ(g.game.Data().Coins(), 145);
    auto onDisk = LoadGameData(g.game.SavePath());
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->Coins(), 145);
    EXPECT_EQ(g.Ads().PendingRewardKind(), RewardKind::None);
    g.game.RunSeconds(1.0f);
    EXPECT_EQ(g.game.Host().SceneName(), "Update");
    // The marker exists only in the fixture's "Update" scene, so finding it shows that the scene
    // was really built.
    EXPECT_NE(g.game.Find("UpdateMarker"), nullptr);
}

// The event carries a plausible label and amount, yet what is paid comes from the pending request.
// With none, the fresh record stays at 0 coins and nothing is saved.
TEST(AdService, RewardWithNoRequestPendingPaysNothing) {
    AdsGame g;
    g.Initialise();
    int saves = g.game.Saves();
    g.Sdk().FireRewardReceived({"coins", 500});
    g.game.RunFrames(1);
    EXPECT_EQ(g.game.Data().Coins(), 0);
    EXPECT_EQ(g.game.Saves(), saves);
}

// VideoShown goes by Find, which does not return a hidden object. The check is first called by
// hand before initialisation, where a ready video alone must not bring the buttons up.
TEST(AdService, VideoButtonsStayHiddenUntilTheSdkIsInitialisedEvenWithAVideoReady) {
    AdsGame g;
    g.Sdk().SetRewardedReady(true);
    g.game.Find("VideoSet")->Get<ApplovinButton>()->CheckButtons();
    EXPECT_FALSE(g.VideoShown("Video1"));
    EXPECT_FALSE(g.VideoShown("Video2"));

    g.Initialise();  // the initialised handler checks the buttons
    EXPECT_TRUE(g.VideoShown("Video1"));
    EXPECT_TRUE(g.VideoShown("Video2"));

    // A check that finds no video hides them and asks for one.
    g.Sdk().SetRewardedReady(false);
    int loads = g.Sdk().CountOf("LoadRewardedAd");
    // The loaded event sets off the check, although readiness was just turned off, so this check
    // finds no video.
    g.Sdk().FireRewardedLoaded();
    g.game.RunFrames(1);
    EXPECT_FALSE(g.VideoShown("Video1"));
    EXPECT_EQ(g.Sdk().CountOf("LoadRewardedAd"), loads + 1);
}

TEST(AdService, WatchVideoHidesItsPanelWhetherOrNotAVideoWasShown) {
    AdsGame g;
    g.Initialise();
    // The pointer is kept because Find would no longer return the panel once it is hidden.
    kb::GameObject* panel = g.game.Find("WatchPanel");
    // Drops earlier sounds, so the counts of 1 and then 2 belong to the two presses made here.
    g.game.Audio().ClearRecord();
    panel->Get<WatchVideo>()->WathcVideo();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(g.Sdk().CountOf("ShowRewardedAd"), 0);
    EXPECT_EQ(g.game.Audio().CountPlayed("touch"), 1);

    panel->SetActive(true);
    panel->Get<WatchVideo>()->Close();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(g.game.Audio().CountPlayed("touch"), 2);
    // No video was shown, so the panel's request left nothing pending.
    EXPECT_EQ(g.Ads().PendingRewardKind(), RewardKind::None);
}

enum class AdKind { Interstitial, Rewarded };

class LoadRetry : public ::testing::TestWithParam<AdKind> {};

// Each round fails one load, then looks just before and just after the three seconds: nothing new
// after 2.8 s, one load after 3.1 s. Six rounds with the same wait show that it does not grow and
// that the retries do not stop within them.
TEST_P(LoadRetry, FailedLoadsAreRetriedEveryThreeSecondsWithoutLimit) {
    AdsGame g;
    g.Initialise();
    bool inter = GetParam() == AdKind::Interstitial;
    const char* op = inter ? "LoadInterstitial" : "LoadRewardedAd";
    for (int attempt = 0; attempt < 6; ++attempt) {
        // Taken anew in each round, before the failure, so every round must add exactly one load.
        int loads = g.Sdk().CountOf(op);
        if (inter)
            g.Sdk().FireInterstitialLoadFailed();
        else
            g.Sdk().FireRewardedLoadFailed(kb::ad_error::kNetwork);
        // Delivers the failure, from which the wait is measured.
        g.game.RunFrames(1);
        g.game.RunSeconds(2.8f);
        EXPECT_EQ(g.Sdk().CountOf(op), loads) << "attempt " << attempt;
        g.game.RunSeconds(0.3f);
        EXPECT_EQ(g.Sdk().CountOf(op), loads + 1) << "attempt " << attempt;
    }
}

// Both events are fired before a single frame. Two more loads after it mean that neither waited
// the three seconds used after a failed load, and that the two were not merged into one.
TEST_P(LoadRetry, DisplayFailuresAndClosedAdsLoadAgainAtOnce) {
    AdsGame g;
    g.Initialise();
    bool inter = GetParam() == AdKind::Interstitial;
    const char* op = inter ? "LoadInterstitial" : "LoadRewardedAd";
    int loads = g.Sdk().CountOf(op);
    if (inter) {
        g.Sdk().FireInterstitialFailedToDisplay();
        g.Sdk().FireInterstitialHidden();
    } else {
        g.Sdk().FireRewardedFailedToDisplay();
        g.Sdk().FireRewardedHidden();
    }
    g.game.RunFrames(1);
    EXPECT_EQ(g.Sdk().CountOf(op), loads + 2);
}

// The generator names the runs after the kind of ad; without it they would carry the bare indexes
// 0 and 1.
INSTANTIATE_TEST_SUITE_P(AdService, LoadRetry,
                         ::testing::Values(AdKind::Interstitial, AdKind::Rewarded),
                         [](const auto& info) {
                             return info.param == AdKind::Interstitial ? "Interstitial"
                                                                       : "Rewarded";
                         });

// The service outlives its scene, so loading one that brings its own copy must leave the first in
// place, pointer and all.
TEST(AdService, KeptAcrossLoadsAndASecondCopyRemovesItself) {
    AdsGame g;
    g.Initialise();
    ApplovinAds* first = ApplovinAds::instance.Get();
    g.game.Host().LoadSceneNow("Game");  // builds another ad service object
    // Gives the second copy time to start and to be removed before the objects are counted.
    g.game.RunFrames(2);
    EXPECT_EQ(ApplovinAds::instance.Get(), first);
    int live = 0;
    // Skips objects already marked destroyed, which the host's list may still hold.
    for (const auto& o : g.game.Host().Objects())
        if (!o->Destroyed() && o->Get<ApplovinAds>()) ++live;
    EXPECT_EQ(live, 1);
    // The copy must go without initialising the SDK a second time.
    EXPECT_EQ(g.Sdk().CountOf("InitializeSdk"), 1);
}

}  // namespace
}  // namespace kickback::adtest
