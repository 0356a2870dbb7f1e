// The desktop build's ad network: no network at all, but it behaves like one. Initialisation
// and every load take a random while and loads fail now and then, so that the game's retries
// run; a shown ad is a full-screen card with a countdown and a close button, drawn over
// everything: an overlay of the press dispatcher, so nothing under it sees a press or the back
// key while it is up. A rewarded card grants its reward when the
// countdown ends, never when it is closed before.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/ads/ad_sdk.hpp"
#include "platform/host/random.hpp"

namespace kb {

class Text;
class Image;

struct LocalAdSdkConfig {
    uint64_t seed = 1;  // its own generator: ads never change the game's random sequence
    float initMin = 0.2f, initMax = 0.6f;  // seconds until the SDK reports itself initialised
    float loadMin = 0.3f, loadMax = 2.0f;  // seconds a load takes
    float failChance = 0.25f;              // of each load
    float interstitialSeconds = 5.0f;
    float rewardedSeconds = 10.0f;
};

class LocalAdSdk : public AdSdk {
public:
    LocalAdSdk(Host& host, LocalAdSdkConfig config = {});

    void SetSdkKey(const std::string& key) override { key_ = key; }
    // Initialises only with a key of the network's form (86 letters, digits, '-' or '_'), as a
    // real network refuses an unknown key.
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized_; }

    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;

    void BeginFrame(Host& host) override;

    // ---- what a tester (or a test) can see ---------------------------------------------------
    bool CardShowing() const { return card_.kind != Kind::None; }
    bool CardIsRewarded() const { return card_.kind == Kind::Rewarded; }
    // Seconds left on the card's countdown (0 once it has ended or with no card).
    float CardSecondsLeft() const;
    // The close button's centre in window pixels, for scripted taps.
    Vec2 CloseButtonPixels() const;
    int LoadsStarted() const { return loadsStarted_; }
    int LoadsFailed() const { return loadsFailed_; }

    static bool IsValidSdkKey(const std::string& key);

private:
    enum class Kind { None, Interstitial, Rewarded };
    enum class State { Idle, Loading, Ready };
    struct Slot {
        State state = State::Idle;
        double due = 0;
        bool fails = false;
    };
    struct Card {
        Kind kind = Kind::None;
        std::string unit;
        double shownAt = 0;
        float seconds = 0;
        bool rewarded = false;  // the reward was granted
    };

    void StartLoad(std::map<std::string, Slot>& slots, const std::string& unit);
    void Advance(Kind kind, std::map<std::string, Slot>& slots);
    void Show(Kind kind, std::map<std::string, Slot>& slots, const std::string& unit);
    friend class AdCardControls;
    void Close();
    void Clicked();
    void BuildCard();
    void UpdateCard();

    Host* host_;
    LocalAdSdkConfig config_;
    Random random_;
    double now_ = 0;
    std::string key_;
    bool initializing_ = false, initialized_ = false;
    double initDue_ = 0;
    std::map<std::string, Slot> interstitials_, rewarded_;
    Card card_;
    int loadsStarted_ = 0, loadsFailed_ = 0;

    // The card's scene objects, kept across scene loads and built on the first show. Their names
    // all begin with "AdCard", so that no scene's search by name finds one of them.
    Ref<GameObject> cardRoot_;
    Ref<Text> title_, countdown_, status_;
    Ref<Image> progress_;
    Ref<GameObject> closeButton_;
};

}  // namespace kb
