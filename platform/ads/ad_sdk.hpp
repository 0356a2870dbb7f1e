// The advertising mediation SDK as the game sees it: initialisation with a key, interstitials and
// rewarded videos by ad unit id (load, ready check, show), and the events that report what
// happened. Outcomes never come back from a call; they come as events, and every event reaches
// the game on the host's main thread at the start of a frame (an event queue: the SDK posts, the
// host delivers).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.hpp"

namespace kb {

// What the SDK passes with its initialised event. The game ignores it.
struct AdSdkConfiguration {
    bool consentDialogShown = false;
    std::string countryCode;
};

// What the SDK passes with a reward: a label and an amount, as the ad network configured them.
struct AdReward {
    std::string label;
    int amount = 0;
};

// Error codes carried by the failure events.
namespace ad_error {
inline constexpr int kNoFill = 204;
inline constexpr int kNetwork = -1000;
inline constexpr int kNotReady = -24;  // a show asked for with nothing loaded
inline constexpr int kAlreadyShowing = -23;
}  // namespace ad_error

// A multicast event: handlers are attached and later raised in the order they were attached.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    AdEvent& operator+=(Handler h) {
        handlers_.push_back(std::move(h));
        return *this;
    }
    // A copy of the list is raised, so a handler may attach another without disturbing the call.
    void Raise(Args... args) const {
        std::vector<Handler> copy = handlers_;
        for (const Handler& h : copy)
            h(args...);
    }
    size_t HandlerCount() const { return handlers_.size(); }

private:
    std::vector<Handler> handlers_;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // ---- initialisation ---------------------------------------------------------------------
    AdEvent<const AdSdkConfiguration&> OnSdkInitializedEvent;
    virtual void SetSdkKey(const std::string& key) = 0;
    // Completion is signalled only through OnSdkInitializedEvent.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;

    // ---- interstitials ----------------------------------------------------------------------
    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    // True only when a show will present an ad.
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;
    AdEvent<const std::string&> OnInterstitialLoadedEvent;
    AdEvent<const std::string&, int> OnInterstitialLoadFailedEvent;
    AdEvent<const std::string&, int> OnInterstitialAdFailedToDisplayEvent;
    AdEvent<const std::string&> OnInterstitialHiddenEvent;

    // ---- rewarded videos --------------------------------------------------------------------
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
    AdEvent<const std::string&> OnRewardedAdLoadedEvent;
    AdEvent<const std::string&, int> OnRewardedAdLoadFailedEvent;
    AdEvent<const std::string&, int> OnRewardedAdFailedToDisplayEvent;
    AdEvent<const std::string&> OnRewardedAdDisplayedEvent;
    AdEvent<const std::string&> OnRewardedAdClickedEvent;
    AdEvent<const std::string&> OnRewardedAdHiddenEvent;
    AdEvent<const std::string&, const AdReward&> OnRewardedAdReceivedRewardEvent;

    // ---- the host's side --------------------------------------------------------------------
    // Start of every frame, after input was polled: the SDK advances and its queued events are
    // delivered, on the main thread.
    virtual void BeginFrame(Host& host);
    // Events posted and not yet delivered.
    size_t PendingEvents() const { return posted_.size(); }

protected:
    // Queues an event for delivery at the start of the next frame (or of this one, when posted
    // from BeginFrame before delivery).
    void Post(std::function<void()> event) { posted_.push_back(std::move(event)); }
    void DeliverPosted();

private:
    std::vector<std::function<void()>> posted_;
};

// The host service that holds the SDK of a host.
class AdSdkService : public HostService {
public:
    explicit AdSdkService(std::unique_ptr<AdSdk> sdk) : sdk_(std::move(sdk)) {}
    AdSdk& Sdk() const { return *sdk_; }
    void BeginFrame(Host& host) override { sdk_->BeginFrame(host); }

private:
    std::unique_ptr<AdSdk> sdk_;
};

// Adds the SDK to a host. Install it after the renderer, so that it sees each frame's input
// after the window's events were polled (a card on screen takes the pointer).
AdSdk& InstallAdSdk(Host& host, std::unique_ptr<AdSdk> sdk);
// The host's SDK, or nullptr when none was installed.
AdSdk* FindAdSdk(const Host& host);

}  // namespace kb
