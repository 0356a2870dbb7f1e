/*
 * Runs the game's interstitial and rewarded video ads through the host's ad SDK and pays out what
 * a watched video earns. Start-up is a chain: creation picks the unit ids, the first frame starts
 * the SDK, and the SDK's initialized event hooks the ad events and requests the first ad of each
 * kind. After that the events keep ads coming: a closed or undisplayable ad requests the next at
 * once, a failed load requests again after a delay. ShowReward stores a kind and an amount, and
 * the reward event later pays them into the saved game data.
 */
#include "game/ads/applovin_ads.hpp"

#include "game/ads/ad_units.hpp"
#include "game/ads/applovin_button.hpp"
#include "game/ads/menu_links.hpp"
#include "game/data/coins.hpp"
#include "game/data/pending_payout.hpp"
#include "game/data/save_load.hpp"
#include "platform/system/system.hpp"

namespace kickback {

kb::Ref<ApplovinAds> ApplovinAds::instance;

namespace {

// The ad service calls the button set only when one is live in the current scene.
void RefreshButtons(bool texts) {
    ApplovinButton* b = ApplovinButton::instance.Get();
    if (!b) return;
    b->CheckButtons();
    // Callers pass true after a payout, when the balance may have changed, and false after SDK
    // start or a loaded ad, which leave it alone.
    if (texts) b->UpdateTextCoins();
}

}  // namespace

// Looked up afresh on each call and null when the host has no ad SDK, so callers test it before
// use.
kb::AdSdk* ApplovinAds::Sdk() const {
    return kb::FindAdSdk(GetHost());
}

void ApplovinAds::OnCreate() {
    // If registration is refused, the unit ids stay unset and the named retries are not
    // registered.
    if (!kb::RegisterKeptSingleton(*this)) return;
    AndroidIntersitital = ad_units::AndroidInterstitial();
    AndroidReward = ad_units::AndroidRewarded();
    iOSIntersitital = ad_units::IosInterstitial();
    iOSroidReward = ad_units::IosRewarded();
    const auto* sys = GetHost().FindService<kb::SystemService>();
    // Any platform but Android, and a host with no system service, gets the iOS ids.
    if (sys && sys->Platform() == kb::RuntimePlatform::Android) {
        interstitialAdUnitId = AndroidIntersitital;
        rewardedAdUnitId = AndroidReward;
    } else {
        interstitialAdUnitId = iOSIntersitital;
        rewardedAdUnitId = iOSroidReward;
    }
    // The retries come back by name, as delayed calls.
    Operation("LoadInterstitial", [this] { LoadInterstitial(); });
    // These names must match the strings passed to CallLater in the load-failed handlers, or the
    // retry is lost.
    Operation("LoadRewardedAd", [this] { LoadRewardedAd(); });
}

void ApplovinAds::OnFirstFrame() {
    kb::AdSdk* sdk = Sdk();
    if (!sdk) return;
    // Handlers hold a weak handle: the SDK outlives every scene object.
    kb::Ref<ApplovinAds> self = this;
    sdk->OnSdkInitializedEvent += [self](const kb::AdSdkConfiguration&) {
        if (self) self->OnSdkInitialized();
    };
    sdk->SetSdkKey(ad_units::SdkKey());
    // Comes last, so that the handler is in place even if the event is raised inside this call.
    sdk->InitializeSdk();
}

void ApplovinAds::OnSdkInitialized() {
    SetupInterstitial();
    SetupeRewardedAds();
    RefreshButtons(false);
}

// Handlers are added with +=, so a second call on the same object would have each event handled
// twice.
void ApplovinAds::SetupInterstitial() {
    kb::AdSdk* sdk = Sdk();
    if (!sdk) return;
    kb::Ref<ApplovinAds> self = this;
    sdk->OnInterstitialLoadedEvent += [self](const std::string& u) {
        if (self) self->OnInterstitialLoadedEvent(u);
    };
    sdk->OnInterstitialLoadFailedEvent += [self](const std::string& u, int e) {
        if (self) self->OnInterstitialFailedEvent(u, e);
    };
    sdk->OnInterstitialAdFailedToDisplayEvent += [self](const std::string& u, int e) {
        if (self) self->InterstitialFailedToDisplayEvent(u, e);
    };
    sdk->OnInterstitialHiddenEvent += [self](const std::string& u) {
        if (self) self->OnInterstitialDismissedEvent(u);
    };
    // Requested after the handlers are hooked, so the result of this first load reaches them.
    LoadInterstitial();
}

void ApplovinAds::SetupeRewardedAds() {
    kb::AdSdk* sdk = Sdk();
    if (!sdk) return;
    kb::Ref<ApplovinAds> self = this;
    sdk->OnRewardedAdLoadedEvent += [self](const std::string& u) {
        if (self) self->OnRewardedAdLoadedEvent(u);
    };
    sdk->OnRewardedAdLoadFailedEvent += [self](const std::string& u, int e) {
        if (self) self->OnRewardedAdFailedEvent(u, e);
    };
    sdk->OnRewardedAdFailedToDisplayEvent += [self](const std::string& u, int e) {
        if (self) self->OnRewardedAdFailedToDisplayEvent(u, e);
    };
    sdk->OnRewardedAdDisplayedEvent += [self](const std::string& u) {
        if (self) self->OnRewardedAdDisplayedEvent(u);
    };
    sdk->OnRewardedAdClickedEvent += [self](const std::string& u) {
        if (self) self->OnRewardedAdClickedEvent(u);
    };
    sdk->OnRewardedAdHiddenEvent += [self](const std::string& u) {
        if (self) self->OnRewardedAdDismissedEvent(u);
    };
    sdk->OnRewardedAdReceivedRewardEvent += [self](const std::string& u, const kb::AdReward& r) {
        if (self) self->OnRewardedAdReceivedRewardEvent(u, r);
    };
    LoadRewardedAd();
}

void ApplovinAds::LoadInterstitial() {
    if (kb::AdSdk* sdk = Sdk()) sdk->LoadInterstitial(interstitialAdUnitId);
}

void ApplovinAds::LoadRewardedAd() {
    if (kb::AdSdk* sdk = Sdk()) sdk->LoadRewardedAd(rewardedAdUnitId);
}

// ---- interstitials --------------------------------------------------------------------------

void ApplovinAds::OnInterstitialLoadedEvent(const std::string&) {}

void ApplovinAds::OnInterstitialFailedEvent(const std::string&, int) {
    // The delay keeps a load that fails at once from turning into a tight loop of requests.
    CallLater("LoadInterstitial", 3);
}

void ApplovinAds::InterstitialFailedToDisplayEvent(const std::string&, int) {
    LoadInterstitial();
}

void ApplovinAds::OnInterstitialDismissedEvent(const std::string&) {
    LoadInterstitial();
}

void ApplovinAds::ShowInterstitial() {
    ++nAd;
    // Readiness is asked only once the count has come round.
    if (nAd < totAds) return;
    kb::AdSdk* sdk = Sdk();
    if (sdk && sdk->IsInterstitialReady(interstitialAdUnitId)) {
        // The count restarts only when an ad is shown. With totAds at 3, the third call after a
        // reset asks for one; if none is ready, nAd stays at 3 and the fourth call asks again.
        nAd = 0;
        sdk->ShowInterstitial(interstitialAdUnitId);
    }
}

// ---- rewarded videos ------------------------------------------------------------------------

void ApplovinAds::OnRewardedAdLoadedEvent(const std::string&) {
    RefreshButtons(false);
}

void ApplovinAds::OnRewardedAdFailedEvent(const std::string&, int) {
    CallLater("LoadRewardedAd", 3);
}

void ApplovinAds::OnRewardedAdFailedToDisplayEvent(const std::string&, int) {
    rewardedOut_ = false;
    LoadRewardedAd();
}

void ApplovinAds::OnRewardedAdDisplayedEvent(const std::string&) {}

void ApplovinAds::OnRewardedAdClickedEvent(const std::string&) {}

void ApplovinAds::OnRewardedAdDismissedEvent(const std::string&) {
    rewardedOut_ = false;
    LoadRewardedAd();
}

void ApplovinAds::ShowReward(RewardKind kind, int amount) {
    kb::AdSdk* sdk = Sdk();
    if (!sdk || !sdk->IsRewardedAdReady(rewardedAdUnitId)) return;
    // Stored before the ad is shown, because the reward event reads them to know what to pay. When
    // no ad is ready the early return leaves the earlier values untouched.
    premio = kind;
    cant = amount;
    rewardedOut_ = true;
    sdk->ShowRewardedAd(rewardedAdUnitId);
}

bool ApplovinAds::RewardAvailable() {
    kb::AdSdk* sdk = Sdk();
    if (sdk && sdk->IsRewardedAdReady(rewardedAdUnitId)) return true;
    // A "no" also requests a load, so a later call can answer yes.
    LoadRewardedAd();
    return false;
}

// Pays once per ShowReward: premio returns to None after a payment, so a repeated event matches
// neither branch.
void ApplovinAds::OnRewardedAdReceivedRewardEvent(const std::string&, const kb::AdReward&) {
    // The SDK's reward record is ignored: what was asked for decides what is paid.
    if (premio == RewardKind::Coins) {
        if (SaveLoad::instance) {
            GameData& d = SaveLoad::instance->gameData;
            d.SetCoins(AddCoins(d.Coins(), cant));
            SaveLoad::instance->SaveData();
        }
        RefreshButtons(true);
        RefreshUpgradeScreen(GetHost());
        premio = RewardKind::None;
        cant = 0;
    } else if (premio == RewardKind::Doble) {
        // Without a SaveLoad nothing is paid, but the request is still cleared and the scene still
        // changes.
        if (SaveLoad::instance) {
            GameData& d = SaveLoad::instance->gameData;
            // The video was watched to its reward: from here on, a stop before the payment is
            // on disk pays the double at the next start.
            const std::string owed = PendingPayoutPath();
            PendingPayoutFile pending;
            if (SaveLoad::instance->RecordIsReal()) pending = ReadPendingPayout(owed);
            // The record is marked only while the balance is the one it started from: with
            // coinsBefore 500 it is marked at 500 coins and left alone at 620.
            if (pending.status == PendingRead::Owed && pending.payout.coinsBefore == d.Coins()) {
                pending.payout.doubled = true;
                WritePendingPayout(owed, pending.payout);
            }
            d.SetCoins(AddCoins(d.Coins(), cant));
            // The record goes only once the new balance is saved; a failed save leaves it on disk.
            if (SaveLoad::instance->SaveData())
                RemovePendingPayout(owed, SaveLoad::instance->LastSave());
        }
        premio = RewardKind::None;
        cant = 0;
        RefreshButtons(true);
        MoveToScene(GetHost(), "Update");
    }
}

}  // namespace kickback
