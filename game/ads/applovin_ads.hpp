// The ad service: one for as long as the app runs, kept across scene loads. It initialises the
// ad SDK, keeps one interstitial and one rewarded video loading or loaded, shows an interstitial
// on every eighth results panel that finds one ready, and pays the rewards of videos.
#pragma once

#include <string>

#include "platform/ads/ad_sdk.hpp"
#include "platform/host/host.hpp"

namespace kickback {

// What a rewarded video pays once watched to its reward: the watch-video panel's coins, or the
// results panel's doubling of the run's coins. The SDK's own reward record is not read.
enum class RewardKind { None, Coins, Doble };

class ApplovinAds : public kb::Behaviour {
public:
    static kb::Ref<ApplovinAds> instance;

    void OnCreate() override;
    void OnFirstFrame() override;

    // Counts the call; on the eighth or a later one since the last shown, shows a ready
    // interstitial and starts counting again.
    void ShowInterstitial();
    // Shows a ready rewarded video and records what it will pay; with none ready, nothing.
    void ShowReward(RewardKind kind, int amount);
    // A rewarded video is ready; when not, asks for one.
    bool RewardAvailable();

    void SetupInterstitial();
    void SetupeRewardedAds();
    void LoadInterstitial();
    void LoadRewardedAd();

    // The SDK's events.
    void OnInterstitialLoadedEvent(const std::string& adUnitId);
    void OnInterstitialFailedEvent(const std::string& adUnitId, int errorCode);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialDismissedEvent(const std::string& adUnitId);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId);
    void OnRewardedAdClickedEvent(const std::string& adUnitId);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const kb::AdReward& reward);

    // For tests and the tester's eye.
    RewardKind PendingRewardKind() const { return premio; }
    int PendingRewardAmount() const { return cant; }
    // A rewarded video asked for by ShowReward is out: shown and neither closed nor failed yet,
    // so its reward may still arrive.
    bool RewardedVideoOut() const { return rewardedOut_; }
    // Forgets the pending reward: a reward event after this pays nothing.
    void DropPendingReward() {
        premio = RewardKind::None;
        cant = 0;
    }
    int InterstitialCalls() const { return nAd; }
    const std::string& InterstitialUnit() const { return interstitialAdUnitId; }
    const std::string& RewardedUnit() const { return rewardedAdUnitId; }

    static constexpr int totAds = 8;

private:
    void OnSdkInitialized();
    kb::AdSdk* Sdk() const;

    std::string AndroidIntersitital;
    std::string AndroidReward;
    std::string iOSIntersitital;
    std::string iOSroidReward;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    RewardKind premio = RewardKind::None;
    int cant = 0;
    int nAd = 0;
    bool rewardedOut_ = false;
};

}  // namespace kickback
