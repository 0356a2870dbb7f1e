/*
 * Shows or hides the scene's video buttons as one group and writes the coin balance into its
 * labels. The ad service calls CheckButtons and UpdateTextCoins through the static instance as
 * videos load and rewards are paid.
 */
#include "game/ads/applovin_button.hpp"

#include "game/ads/applovin_ads.hpp"
#include "game/data/save_load.hpp"
#include "platform/ads/ad_sdk.hpp"
#include "platform/ui/text.hpp"

namespace kickback {

kb::Ref<ApplovinButton> ApplovinButton::instance;

void ApplovinButton::OnCreate() {
    kb::RegisterSceneSingleton(*this);
}

void ApplovinButton::OnFirstFrame() {
    ShowAll(false);
    CheckButtons();
}

void ApplovinButton::ShowAll(bool show) {
    for (const auto& b : VideoButtons)
        if (b) b->SetActive(show);
}

void ApplovinButton::CheckButtons() {
    // The readiness question comes first, so that a check that finds no video also asks for one.
    bool available = ApplovinAds::instance && ApplovinAds::instance->RewardAvailable();
    kb::AdSdk* sdk = kb::FindAdSdk(GetHost());
    ShowAll(available && sdk && sdk->IsInitialized());
}

void ApplovinButton::Withdraw(const kb::GameObject& button) {
    // Matches by address and only drops the handle: the button keeps its current visibility, and
    // later ShowAll calls no longer reach it.
    std::erase_if(VideoButtons,
                  [&](const kb::Ref<kb::GameObject>& b) { return b.Get() == &button; });
}

void ApplovinButton::UpdateTextCoins() {
    if (!SaveLoad::instance) return;
    std::string coins = std::to_string(SaveLoad::instance->gameData.Coins());
    for (const auto& t : TextButtons)
        if (t) t->SetText(coins);
}

}  // namespace kickback
