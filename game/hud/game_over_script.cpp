#include "game/hud/game_over_script.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "game/ads/applovin_ads.hpp"
#include "game/ads/applovin_button.hpp"
#include "game/ads/menu_links.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/data/coins.hpp"
#include "game/data/pending_payout.hpp"
#include "game/data/save_load.hpp"
#include "game/menus/transition.hpp"
#include "game/run/game_manager.hpp"
#include "platform/host/numbers.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/press_dispatcher.hpp"
#include "platform/ui/text.hpp"

namespace kickback {

int GameOverScript::CoinAmount(float score) {
    return CoinsForScore(score);
}

float GameOverScript::Score() const {
    return GameManager::instance ? GameManager::instance->GetScore() : 0.0f;
}

void GameOverScript::OnCreate() {
    Operation("Collect", [this] { Collect(); });
    Operation("CollectX2", [this] { CollectX2(); });
    if (txtMetros) txtMetros->SetText(kb::FormatWhole(Score()) + "m");
    if (txtMonedas) txtMonedas->SetText("0");
    if (flecha) flecha->SetActive(false);
    const bool beaten = GameManager::instance && GameManager::instance->IsNewBest();
    if (newBest) newBest->SetActive(beaten);
    if (beaten && txtOldBest)
        txtOldBest->SetText("was " + kb::FormatWhole(GameManager::instance->BestBefore()) + "m");
    // A run that pays nothing has nothing to double: no video for 0 coins.
    if (CoinAmount(Score()) <= 0) WithdrawDouble();
}

void GameOverScript::OnFirstFrame() {
    ShowPressable();
    if (txtMonedas) txtMonedas->SetText("0");
    StartRoutine("StartAnimation", StartAnimation());
    if (ApplovinAds::instance) ApplovinAds::instance->ShowInterstitial();
}

kb::Routine GameOverScript::StartAnimation() {
    if (txtMonedas) txtMonedas->SetText("0");
    co_await kb::Seconds{0.85f};
    if (flecha) flecha->SetActive(true);
    float score = Score();
    float step = score / 35.0f;
    if (SoundManager::instance) SoundManager::instance->CountScore();
    while (currentStep < totStep) {
        ++currentStep;
        suma += step;
        if (txtMetros) txtMetros->SetText(kb::FormatWhole(score - suma) + "m");
        if (txtMonedas) txtMonedas->SetText(kb::FormatWhole(suma));
        co_await kb::Seconds{static_cast<float>(sounds::kCountStepSeconds)};
    }
    if (flecha) flecha->SetActive(false);
    // The metres have gone over into the coins, and the run's distance comes back to stand
    // beside what it paid: a panel that ended on "0m" no longer said how far the run went.
    if (txtMetros) txtMetros->SetText(kb::FormatWhole(score) + "m");
    if (txtMonedas) txtMonedas->SetText(kb::FormatWhole(score));
    counted_ = true;
    ShowPressable();
}

void GameOverScript::ShowPressable() {
    const bool live = TakesPresses();
    if (btnCollect) btnCollect->interactable = live;
    if (btnCollectX2)
        if (auto* x2 = btnCollectX2->Get<kb::Button>()) x2->interactable = live;
}

void GameOverScript::FrameTick() {
    shownFor_ += GetHost().DeltaTime();
    ShowPressable();
    if (!TakesPresses()) return;
    // Not while something lies over the panel (an ad, the cover of the scene change after a
    // collect): the key is theirs.
    if (!kb::PressDispatcher::Of(GetHost()).BackPressed()) return;
    if (Transition::instance && Transition::instance->InTransition()) return;
    Collect();
}

void GameOverScript::Collect() {
    // A double asked for and not settled: while its video is out the reward may still come, and
    // paying now as well would pay three times the amount in all. Once the video has closed
    // without its reward, collect pays the single amount and the double is void.
    if (ApplovinAds* ads = ApplovinAds::instance.Get();
        ads && ads->PendingRewardKind() == RewardKind::Doble) {
        if (ads->RewardedVideoOut()) {
            if (SoundManager::instance) SoundManager::instance->TouchLocked();
            return;
        }
        ads->DropPendingReward();
    }
    int amount = CoinAmount(Score());
    if (SaveLoad::instance) {
        GameData& d = SaveLoad::instance->gameData;
        d.SetCoins(AddCoins(d.Coins(), amount));
        // The run's payout is settled once the record that holds it is on disk; until then a
        // stop pays it at the next start.
        if (SaveLoad::instance->SaveData())
            RemovePendingPayout(PendingPayoutPath(), SaveLoad::instance->LastSave());
    }
    if (SoundManager::instance) SoundManager::instance->Touch();
    MoveToScene(GetHost(), "Update");
}

void GameOverScript::WithdrawDouble() {
    if (!btnCollectX2) return;
    btnCollectX2->SetActive(false);
    if (auto* videos = Object().Get<ApplovinButton>()) videos->Withdraw(*btnCollectX2);
    if (ApplovinButton::instance) ApplovinButton::instance->Withdraw(*btnCollectX2);
}

void GameOverScript::CollectX2() {
    if (SoundManager::instance) SoundManager::instance->Touch();
    int amount = CoinAmount(Score());
    // Offered once: a video closed before its reward leaves only Collect, so the next video to
    // load must not bring the button back.
    WithdrawDouble();
    if (amount <= 0) return;
    if (ApplovinAds::instance)
        ApplovinAds::instance->ShowReward(RewardKind::Doble, AddCoins(amount, amount));
}

}  // namespace kickback
