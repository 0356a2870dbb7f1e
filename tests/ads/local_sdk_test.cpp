// The desktop build's local ad network: timing and failures of loads, the card, the pointer it
// takes, and when it grants a reward; and the ad service running over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ads/applovin_ads.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/ui/press_dispatcher.hpp"
#include "tests/support/test_game.hpp"

namespace kb {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kKey(86, 'k');
const std::string kUnit = "0123456789abcdef";

// Records whether the game under the card saw a press, as the gun reads one.
class PressProbe : public Behaviour {
public:
    int presses = 0;
    void FrameTick() override {
        if (PressDispatcher::Of(GetHost()).WorldPress()) ++presses;
    }
};

struct LocalNetwork {
    explicit LocalNetwork(LocalAdSdkConfig c = {}) {
        sdk = &static_cast<LocalAdSdk&>(InstallAdSdk(host, std::make_unique<LocalAdSdk>(host, c)));
        probe = &host.Create("Probe").Add<PressProbe>();
        sdk->OnSdkInitializedEvent += [this](const AdSdkConfiguration&) { ++initialised; };
        sdk->OnRewardedAdLoadedEvent += [this](const std::string&) { log.push_back("loaded"); };
        sdk->OnRewardedAdLoadFailedEvent +=
            [this](const std::string&, int) { log.push_back("failed"); };
        sdk->OnRewardedAdDisplayedEvent +=
            [this](const std::string&) { log.push_back("displayed"); };
        sdk->OnRewardedAdClickedEvent += [this](const std::string&) { log.push_back("clicked"); };
        sdk->OnRewardedAdHiddenEvent += [this](const std::string&) { log.push_back("hidden"); };
        sdk->OnRewardedAdFailedToDisplayEvent +=
            [this](const std::string&, int) { log.push_back("display failed"); };
        sdk->OnRewardedAdReceivedRewardEvent +=
            [this](const std::string&, const AdReward&) { log.push_back("reward"); };
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i)
            host.RunFrame(kFrame);
    }
    void Initialise() {
        sdk->SetSdkKey(kKey);
        sdk->InitializeSdk();
        Run(1.0f);
    }
    // Loads until a rewarded video is ready (loads fail now and then).
    void LoadRewarded() {
        for (int tries = 0; tries < 50 && !sdk->IsRewardedAdReady(kUnit); ++tries) {
            sdk->LoadRewardedAd(kUnit);
            Run(2.1f);
        }
        ASSERT_TRUE(sdk->IsRewardedAdReady(kUnit));
        log.clear();
    }
    // A tap, and a frame more for the events it made to arrive.
    void TapAt(Vec2 pixels) {
        host.Input().pointerPixels = pixels;
        host.Input().pointerDown = true;
        host.RunFrame(kFrame);
        host.RunFrame(kFrame);
    }
    int Count(const std::string& e) const {
        return static_cast<int>(std::count(log.begin(), log.end(), e));
    }

    Host host;
    LocalAdSdk* sdk;
    PressProbe* probe;
    int initialised = 0;
    std::vector<std::string> log;
};

TEST(LocalAdSdk, InitialisesOnlyWithAKeyOfTheNetworksForm) {
    for (const std::string& key :
         {std::string(85, 'a'), std::string(85, 'a') + "!", std::string()}) {
        LocalNetwork n;
        n.sdk->SetSdkKey(key);
        n.sdk->InitializeSdk();
        n.Run(3);
        EXPECT_FALSE(n.sdk->IsInitialized()) << key;
        EXPECT_EQ(n.initialised, 0);
    }
    LocalNetwork n;
    n.Initialise();
    n.sdk->InitializeSdk();  // a second start changes nothing
    n.Run(1);
    EXPECT_TRUE(n.sdk->IsInitialized());
    EXPECT_EQ(n.initialised, 1);
}

TEST(LocalAdSdk, LoadsTakeBetweenThreeTenthsAndTwoSecondsAndSomeFail) {
    LocalNetwork n;
    n.Initialise();
    int loaded = 0, failed = 0;
    for (int i = 0; i < 120; ++i) {
        size_t before = n.log.size();
        double asked = n.host.Time();
        n.sdk->LoadRewardedAd(kUnit);
        while (n.log.size() == before && n.host.Time() - asked < 3)
            n.host.RunFrame(kFrame);
        ASSERT_EQ(n.log.size(), before + 1);
        double took = n.host.Time() - asked;
        EXPECT_GE(took, 0.3 - 1e-6);
        EXPECT_LE(took, 2.0 + 2 * kFrame);
        if (n.log.back() == "loaded") {
            ++loaded;
            EXPECT_TRUE(n.sdk->IsRewardedAdReady(kUnit));
            n.sdk->ShowRewardedAd(kUnit);  // use it up, so the next load starts afresh
            n.TapAt(n.sdk->CloseButtonPixels());
            n.log.resize(before + 1);
        } else {
            ++failed;
            EXPECT_FALSE(n.sdk->IsRewardedAdReady(kUnit));
        }
    }
    EXPECT_GT(failed, 10);
    EXPECT_GT(loaded, 60);
    EXPECT_EQ(n.sdk->LoadsFailed(), failed);
}

TEST(LocalAdSdk, CardTakesThePointerAndClosingEarlyForfeitsTheReward) {
    LocalNetwork n;
    n.Initialise();
    n.LoadRewarded();
    n.sdk->ShowRewardedAd(kUnit);
    n.host.RunFrame(kFrame);
    EXPECT_TRUE(n.sdk->CardShowing());
    EXPECT_FALSE(n.sdk->IsRewardedAdReady(kUnit));
    EXPECT_EQ(n.Count("displayed"), 1);

    int presses = n.probe->presses;
    n.TapAt({960, 540});  // the card's middle: a click on the ad, nothing for the game
    EXPECT_EQ(n.probe->presses, presses);
    EXPECT_EQ(n.Count("clicked"), 1);
    EXPECT_TRUE(n.sdk->CardShowing());

    n.Run(3);
    n.TapAt(n.sdk->CloseButtonPixels());
    EXPECT_FALSE(n.sdk->CardShowing());
    EXPECT_EQ(n.probe->presses, presses);
    n.Run(15);
    EXPECT_EQ(n.Count("hidden"), 1);
    EXPECT_EQ(n.Count("reward"), 0);

    // With the card gone, presses reach the game again.
    n.TapAt({960, 540});
    EXPECT_EQ(n.probe->presses, presses + 1);
}

TEST(LocalAdSdk, TheCloseButtonTakesPressesInAMarginRoundItAndTheRestOfTheCardIsTheAd) {
    struct Case {
        float left;  // canvas units left of the close button's centre (a pixel each here)
        bool closes;
    };
    // The button's radius is 55; the margin reaches 20 beyond it.
    for (const Case& c : {Case{0, true}, Case{70, true}, Case{85, false}, Case{500, false}}) {
        SCOPED_TRACE(c.left);
        LocalNetwork n;
        n.Initialise();
        n.LoadRewarded();
        n.sdk->ShowRewardedAd(kUnit);
        n.host.RunFrame(kFrame);
        n.TapAt(n.sdk->CloseButtonPixels() - Vec2{c.left, 0});
        EXPECT_EQ(n.sdk->CardShowing(), !c.closes);
        EXPECT_EQ(n.Count("clicked"), c.closes ? 0 : 1);
        EXPECT_EQ(n.probe->presses, 0);
    }
}

TEST(LocalAdSdk, RewardedCardGrantsItsRewardOnceWhenTheCountdownEnds) {
    LocalAdSdkConfig c;
    c.rewardedSeconds = 4;
    LocalNetwork n(c);
    n.Initialise();
    n.LoadRewarded();
    n.sdk->ShowRewardedAd(kUnit);
    n.Run(3.9f);
    EXPECT_EQ(n.Count("reward"), 0);
    EXPECT_GT(n.sdk->CardSecondsLeft(), 0);
    n.Run(0.2f);
    EXPECT_EQ(n.Count("reward"), 1);
    n.Run(5);
    EXPECT_EQ(n.Count("reward"), 1);
    EXPECT_TRUE(n.sdk->CardShowing());  // it waits for the player to close it
    n.host.Input().backPressed = true;
    n.host.RunFrame(kFrame);
    EXPECT_FALSE(n.sdk->CardShowing());
    n.Run(0.1f);
    EXPECT_EQ(n.log.back(), "hidden");
}

TEST(LocalAdSdk, ShowWithNothingLoadedFailsToDisplay) {
    LocalNetwork n;
    n.Initialise();
    n.sdk->ShowRewardedAd(kUnit);
    n.Run(0.1f);
    EXPECT_FALSE(n.sdk->CardShowing());
    EXPECT_EQ(n.Count("display failed"), 1);
}

}  // namespace
}  // namespace kb

namespace kickback {
namespace {

// The ad service over the local network, as the desktop runs it: loads come in by themselves
// (retried when they fail) and the eighth request puts a card up; closing it loads the next.
TEST(LocalNetworkService, EighthInterstitialRequestShowsACardAndClosingItLoadsAnother) {
    TestGame game;
    auto* sdk = dynamic_cast<kb::LocalAdSdk*>(kb::FindAdSdk(game.Host()));
    ASSERT_NE(sdk, nullptr);
    const std::string& unit =
        ApplovinAds::instance ? ApplovinAds::instance->InterstitialUnit() : std::string();
    for (int i = 0; i < 60 * 30 && !sdk->IsInterstitialReady(unit); ++i)
        game.RunFrames(1);
    ASSERT_TRUE(sdk->IsInterstitialReady(unit));
    for (int panel = 1; panel <= 7; ++panel)
        ApplovinAds::instance->ShowInterstitial();
    game.RunFrames(1);
    EXPECT_FALSE(sdk->CardShowing());
    ApplovinAds::instance->ShowInterstitial();
    game.RunFrames(1);
    EXPECT_TRUE(sdk->CardShowing());
    EXPECT_FALSE(sdk->CardIsRewarded());
    EXPECT_EQ(ApplovinAds::instance->InterstitialCalls(), 0);

    int loads = sdk->LoadsStarted();
    game.Host().Input().pointerPixels = sdk->CloseButtonPixels();
    game.Host().Input().pointerDown = true;
    game.RunFrames(2);
    EXPECT_FALSE(sdk->CardShowing());
    EXPECT_EQ(sdk->LoadsStarted(), loads + 1);  // the hidden ad's handler asked for the next
}

}  // namespace
}  // namespace kickback
