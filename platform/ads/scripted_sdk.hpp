// An SDK for tests: nothing happens by itself. The test decides what is ready and fires each
// event; the SDK records what the game asked of it. Fired events are delivered like a real
// SDK's, at the start of the next frame.
#pragma once

#include <string>
#include <vector>

#include "platform/ads/ad_sdk.hpp"

namespace kb {

class ScriptedAdSdk : public AdSdk {
public:
    // One call the game made, with the ad unit id or key it passed.
    struct Call {
        std::string operation;  // "SetSdkKey", "InitializeSdk", "LoadInterstitial", ...
        std::string argument;
    };

    // ---- the game's side --------------------------------------------------------------------
    void SetSdkKey(const std::string& key) override;
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized_; }
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    // Consumes the ready interstitial (a shown ad is gone); nothing else happens until the test
    // fires the events that follow a show.
    void ShowInterstitial(const std::string& adUnitId) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;

    // ---- the test's side --------------------------------------------------------------------
    // Readiness, answered for every ad unit id.
    void SetInterstitialReady(bool ready) { interstitialReady_ = ready; }
    void SetRewardedReady(bool ready) { rewardedReady_ = ready; }
    // Marks the SDK initialised and fires the initialised event.
    void FireInitialized();
    // Each fires one event with the unit id the game last used for that kind.
    void FireInterstitialLoaded();
    void FireInterstitialLoadFailed(int errorCode = ad_error::kNoFill);
    void FireInterstitialFailedToDisplay(int errorCode = ad_error::kNotReady);
    void FireInterstitialHidden();
    void FireRewardedLoaded();
    void FireRewardedLoadFailed(int errorCode = ad_error::kNoFill);
    void FireRewardedFailedToDisplay(int errorCode = ad_error::kNotReady);
    void FireRewardedDisplayed();
    void FireRewardedClicked();
    void FireRewardedHidden();
    void FireRewardReceived(AdReward reward = {"coins", 1});

    const std::vector<Call>& Calls() const { return calls_; }
    // How many times the game made this call.
    int CountOf(const std::string& operation) const;
    // How many times the game asked whether an ad of the kind was ready.
    int InterstitialReadyQueries() const { return interstitialQueries_; }
    int RewardedReadyQueries() const { return rewardedQueries_; }
    const std::string& SdkKey() const { return key_; }
    const std::string& LastInterstitialUnit() const { return interstitialUnit_; }
    const std::string& LastRewardedUnit() const { return rewardedUnit_; }

private:
    void Record(const char* operation, const std::string& argument);

    std::vector<Call> calls_;
    std::string key_;
    std::string interstitialUnit_, rewardedUnit_;
    bool initialized_ = false;
    bool interstitialReady_ = false;
    bool rewardedReady_ = false;
    mutable int interstitialQueries_ = 0;
    mutable int rewardedQueries_ = 0;
};

}  // namespace kb
