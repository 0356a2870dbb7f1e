/*
 * Acts as an ad SDK under a test's control, in two halves that meet in a few fields. Calls from
 * the game are logged and leave behind the last unit id of their kind, while the Fire methods post
 * events carrying that id. Firing an event does not touch readiness, so a test that wants a loaded
 * ad sets it ready as well.
 */
#include "platform/ads/scripted_sdk.hpp"

#include <algorithm>

namespace kb {

void ScriptedAdSdk::Record(const char* operation, const std::string& argument) {
    calls_.push_back({operation, argument});
}

int ScriptedAdSdk::CountOf(const std::string& operation) const {
    // Compares the operation name exactly, so a misspelt name counts 0.
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [&](const Call& c) { return c.operation == operation; }));
}

void ScriptedAdSdk::SetSdkKey(const std::string& key) {
    key_ = key;
    Record("SetSdkKey", key);
}

void ScriptedAdSdk::InitializeSdk() {
    // Only logs the request; IsInitialized stays false until an event from FireInitialized is
    // delivered.
    Record("InitializeSdk", {});
}

void ScriptedAdSdk::LoadInterstitial(const std::string& adUnitId) {
    interstitialUnit_ = adUnitId;
    Record("LoadInterstitial", adUnitId);
}

bool ScriptedAdSdk::IsInterstitialReady(const std::string&) const {
    // Queries are counted apart from the call log, so frequent polling does not fill it. The
    // counter is mutable because the query is const.
    ++interstitialQueries_;
    return interstitialReady_;
}

void ScriptedAdSdk::ShowInterstitial(const std::string& adUnitId) {
    interstitialUnit_ = adUnitId;
    Record("ShowInterstitial", adUnitId);
    // Cleared whether or not an ad was ready, and for any unit id, as there is one flag per kind.
    interstitialReady_ = false;
}

void ScriptedAdSdk::LoadRewardedAd(const std::string& adUnitId) {
    rewardedUnit_ = adUnitId;
    Record("LoadRewardedAd", adUnitId);
}

bool ScriptedAdSdk::IsRewardedAdReady(const std::string&) const {
    ++rewardedQueries_;
    return rewardedReady_;
}

void ScriptedAdSdk::ShowRewardedAd(const std::string& adUnitId) {
    rewardedUnit_ = adUnitId;
    Record("ShowRewardedAd", adUnitId);
    rewardedReady_ = false;
}

void ScriptedAdSdk::FireInitialized() {
    Post([this] {
        // Set inside the posted lambda, so the flag and the event change together on delivery and
        // not at the moment of firing.
        initialized_ = true;
        OnSdkInitializedEvent.Raise(AdSdkConfiguration{});
    });
}

void ScriptedAdSdk::FireInterstitialLoaded() {
    // The unit id is copied when the test fires, so a game call made before delivery does not
    // alter the event. The other Fire methods that carry a unit do the same.
    Post([this, u = interstitialUnit_] { OnInterstitialLoadedEvent.Raise(u); });
}
void ScriptedAdSdk::FireInterstitialLoadFailed(int errorCode) {
    Post([this, u = interstitialUnit_, errorCode] {
        OnInterstitialLoadFailedEvent.Raise(u, errorCode);
    });
}
void ScriptedAdSdk::FireInterstitialFailedToDisplay(int errorCode) {
    Post([this, u = interstitialUnit_, errorCode] {
        OnInterstitialAdFailedToDisplayEvent.Raise(u, errorCode);
    });
}
void ScriptedAdSdk::FireInterstitialHidden() {
    Post([this, u = interstitialUnit_] { OnInterstitialHiddenEvent.Raise(u); });
}
void ScriptedAdSdk::FireRewardedLoaded() {
    Post([this, u = rewardedUnit_] { OnRewardedAdLoadedEvent.Raise(u); });
}
void ScriptedAdSdk::FireRewardedLoadFailed(int errorCode) {
    Post([this, u = rewardedUnit_, errorCode] { OnRewardedAdLoadFailedEvent.Raise(u, errorCode); });
}
void ScriptedAdSdk::FireRewardedFailedToDisplay(int errorCode) {
    Post([this, u = rewardedUnit_, errorCode] {
        OnRewardedAdFailedToDisplayEvent.Raise(u, errorCode);
    });
}
void ScriptedAdSdk::FireRewardedDisplayed() {
    Post([this, u = rewardedUnit_] { OnRewardedAdDisplayedEvent.Raise(u); });
}
void ScriptedAdSdk::FireRewardedClicked() {
    Post([this, u = rewardedUnit_] { OnRewardedAdClickedEvent.Raise(u); });
}
void ScriptedAdSdk::FireRewardedHidden() {
    Post([this, u = rewardedUnit_] { OnRewardedAdHiddenEvent.Raise(u); });
}
void ScriptedAdSdk::FireRewardReceived(AdReward reward) {
    // Independent of the displayed and hidden events: the test chooses their order, or leaves one
    // out.
    Post([this, u = rewardedUnit_, reward] { OnRewardedAdReceivedRewardEvent.Raise(u, reward); });
}

}  // namespace kb
