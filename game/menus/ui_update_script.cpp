/*
 * Runs the screens that show the record's best, coins and upgrades, and sells those upgrades.
 * OnFirstFrame draws everything once from the record; after that, a purchase is what redraws it. A
 * buy button leads through Buy, which asks CheckButtonActive whether the slot can be sold, to
 * BuyItem, which changes the record with ApplyPurchase, refreshes the texts, saves and tests all
 * buttons again. The remaining buttons open a panel or a link, or ask Transition for another
 * scene.
 */
#include "game/menus/ui_update_script.hpp"

#include <algorithm>
#include <cstdint>

#include "game/art/art.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/board/board_client.hpp"
#include "game/data/daily_loadout.hpp"
#include "game/data/gun_count.hpp"
#include "game/data/save_load.hpp"
#include "game/menus/board_panel.hpp"
#include "game/menus/transition.hpp"
#include "game/replay/run_director.hpp"
#include "platform/host/numbers.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

#ifndef KB_MORE_GAMES_HOST
#define KB_MORE_GAMES_HOST ""
#endif

namespace kickback {

namespace {

// Null when the scene has no sound manager, so each caller tests it before playing.
SoundManager* Sound() {
    return SoundManager::instance.Get();
}

void SetText(const kb::Ref<kb::Text>& t, std::string s) {
    if (t) t->SetText(std::move(s));
}

// Bullet counts read "x3". Appended rather than added to a literal: g++ 12 warns falsely about
// `"x" + std::string` once inlined.
std::string BulletsText(int bullets) {
    std::string s = "x";
    s += std::to_string(bullets);
    return s;
}

// Without a Transition in the scene the request is simply dropped.
void MoveTo(const char* scene) {
    if (Transition::instance) Transition::instance->MoveToScene(scene);
}

}  // namespace

// An empty result means there is no link to offer, and MoreGames then opens nothing. The switch
// has no default, so a new platform needs its own case: path starts as null and is appended after
// the switch.
std::string MoreGamesLink(kb::RuntimePlatform platform, const std::string& host) {
    if (host.empty()) return {};
    const char* path = nullptr;
    switch (platform) {
        case kb::RuntimePlatform::Android:
            path = "/tovi-android";
            break;
        case kb::RuntimePlatform::IOS:
            path = "/tovi-ios";
            break;
        case kb::RuntimePlatform::Web:
            path = "/accion";
            break;
        case kb::RuntimePlatform::Other:
            return {};
    }
    return "https://" + host + path;
}

const std::string& MoreGamesHost() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::string host = KB_MORE_GAMES_HOST;
    return host;
}

void UiUpdateScript::OnCreate() {
    Operation("PlayGame", [this] { PlayGame(); });
    Operation("PlayDaily", [this] { PlayDaily(); });
    Operation("OpenDaily", [this] { OpenDaily(); });
    Operation("PlayUpdate", [this] { PlayUpdate(); });
    Operation("ShopButton", [this] { ShopButton(); });
    Operation("Settings", [this] { Settings(); });
    Operation("AddCoins", [this] { AddCoins(); });
    Operation("MoreGames", [this] { MoreGames(); });
    // Has no button method of its own: OnFirstFrame calls it by this name, through CallLater, to
    // take the payout notice away.
    Operation("HidePayout", [this] {
        if (payoutNotice) payoutNotice->SetActive(false);
    });
    // One operation per entry of kPurchases. The slot is copied into the callback, which needs
    // nothing else from the entry.
    for (const Purchase& p : kPurchases)
        Operation(p.operation, [this, slot = p.slot] { Buy(slot); });
}

void UiUpdateScript::OnFirstFrame() {
    // Without a save there is nothing to draw, and the texts stay as the scene set them.
    if (!SaveLoad::instance) return;
    const GameData& d = SaveLoad::instance->gameData;
    SetText(txtBest, kb::FormatWhole(d.Best()) + "m");
    SetText(txtCoins, std::to_string(d.Coins()));
    CheckUpdatesAvailable();
    // The daily button needs the director for the day's number; without one its text and gun
    // picture are left alone.
    if (RunDirector* director = RunDirector::Of(GetHost())) {
        float dayBest = ReadDailyBest(BesideSave(kDailyFile), director->DailyDay());
        SetText(txtDaily, dayBest > 0 ? "DAILY " + kb::FormatWhole(dayBest) + "m" : "DAILY");
        if (imgDailyGun) {
            const int n = DailyLoadoutOf(director->DailyDay()).gun;
            // A loadout gun that has no picture is shown as gun 1 rather than looked up past the
            // art's count.
            imgDailyGun->sprite = art::Gun(n <= art::GunCount() ? n : 1).sprite;
        }
    }

    // Guns won but not yet taken into a run; the first gun is everyone's from the start. Only
    // guns the game has count, whatever the record says was won.
    int newGuns = 0;
    // With 4 guns won and only guns 2 and 3 flown, the loop reads entries 1, 2 and 3 and counts
    // one new gun. Capping at kGunCount keeps the reads within the guns that exist.
    const int won = std::min(d.Mundo(), kGunCount);
    for (int n = 2; n <= won; ++n)
        if (d.GetGuns(n - 1) != 1) ++newGuns;
    if (newGuns == 0) {
        if (txtNewGuns) {
            // The number sits inside the badge, so it is the parent that is switched off; hiding
            // the text alone would leave an empty badge.
            if (kb::Node* badge = txtNewGuns->GetNode().Parent()) badge->Object().SetActive(false);
        }
    } else {
        SetText(txtNewGuns, std::to_string(newGuns));
        if (armoryAnimator) armoryAnimator->Play("BtnArmory");
    }

    SetText(txtBullets, BulletsText(d.GetUpdate(UpgradeSlot::Bullets)));
    ShowLevels();

    // The gun a run will fly, as the armory button's picture.
    if (imgArmoryGun && d.Arma() >= 1 && d.Arma() <= static_cast<int>(sprGuns.size()))
        imgArmoryGun->sprite = sprGuns[static_cast<size_t>(d.Arma() - 1)];

    // Coins that arrived with no run in sight: the start paid a run the last session had ended
    // and not paid. Said once, then gone.
    const int32_t settled = SaveLoad::instance->TakeSettledPayout();
    // Set both ways, so a notice left active in the scene is hidden when nothing was paid.
    if (payoutNotice) payoutNotice->SetActive(settled > 0);
    if (settled > 0) {
        SetText(txtPayout, PayoutText(settled));
        CallLater("HidePayout", kPayoutNoticeSeconds);
    }
    if (Sound()) Sound()->PlayMusic();
}

// The limit is raised to at least 0 first because std::clamp needs its lower bound not to exceed
// the upper. A record holding 7 purchases of 5 reads "LV 5/5", and a negative count reads as 0.
std::string UiUpdateScript::LevelText(int32_t bought, int32_t limit) {
    // Appended, as BulletsText is, to keep g++ 12's false warning away.
    limit = std::max(limit, 0);
    std::string s = "LV ";
    s += std::to_string(std::clamp(bought, 0, limit));
    s += '/';
    s += std::to_string(limit);
    return s;
}

// Bullets are shown as a plain count. For a power, a freshly made GameData supplies the starting
// value to compare with, so the percentage follows if that start is changed.
std::string UiUpdateScript::ValueText(UpgradeSlot slot, int32_t value) {
    if (slot == UpgradeSlot::Bullets) return BulletsText(value);
    // A power as a share of where every record starts: 1325 reads 100%, 1392 reads 105%.
    const int32_t first = GameData().GetUpdate(slot);
    // Keeps the division below from a zero or negative start; the raw value is shown instead.
    if (first <= 0) return std::to_string(value);
    // Multiplying by 100.0 makes the sum a double, so a large stored value cannot overflow an
    // int32.
    std::string s = kb::FormatWhole(100.0 * value / first);
    s += '%';
    return s;
}

std::string UiUpdateScript::PayoutText(int32_t coins) {
    std::string s = "+";
    s += std::to_string(coins);
    // One coin reads "+1 coin from your last run"; other amounts take the plural.
    s += coins == 1 ? " coin" : " coins";
    s += " from your last run";
    return s;
}

// With a scene limit of 4 and 2 purchases made, the slot reads "LV 2/5". A slot without a limit
// gets 0 and reads "LV 0/0", in step with CheckButtonActive, which treats it as sold out.
void UiUpdateScript::ShowLevels() {
    if (!SaveLoad::instance) return;
    const GameData& d = SaveLoad::instance->gameData;
    for (int pos = 0; pos < Slots(); ++pos) {
        const size_t i = static_cast<size_t>(pos);
        // A slot sells its limit + 1 purchases (see CheckButtonActive).
        const int32_t limit = i < maxUpdates.size() ? maxUpdates[i] + 1 : 0;
        if (i < txtLevel.size()) SetText(txtLevel[i], LevelText(d.GetCantUpdate(pos), limit));
        if (i < txtValue.size())
            SetText(txtValue[i], ValueText(static_cast<UpgradeSlot>(pos), d.GetUpdate(pos)));
    }
}

void UiUpdateScript::PlayGame() {
    MoveTo("Game");
    if (Sound()) Sound()->Touch();
}

void UiUpdateScript::PlayDaily() {
    // The daily run is planned before the scene change is requested, so the plan is in place by
    // the time the Game scene loads. PlayGame differs in making no such plan.
    if (RunDirector* director = RunDirector::Of(GetHost()))
        director->PlanDaily(GetHost(), director->DailyDay());
    MoveTo("Game");
    if (Sound()) Sound()->Touch();
}

// Opens the board panel only if the board exists, is on and has a panel in this scene; otherwise
// the button starts the daily run at once.
void UiUpdateScript::OpenDaily() {
    const BoardClient* board = BoardClient::Of(GetHost());
    if (board && board->On() && boardPanel) {
        boardPanel->Open();
        return;
    }
    PlayDaily();
}

void UiUpdateScript::PlayUpdate() {
    MoveTo("Update");
    if (Sound()) Sound()->Touch();
}

void UiUpdateScript::ShopButton() {
    if (Sound()) Sound()->Touch();
    MoveTo("Shop");
}

void UiUpdateScript::Settings() {
    if (Sound()) Sound()->Touch();
    if (menuSettings) menuSettings->SetActive(true);
}

void UiUpdateScript::AddCoins() {
    if (Sound()) Sound()->Touch();
    if (menuWatch) menuWatch->SetActive(true);
}

void UiUpdateScript::MoreGames() {
    if (Sound()) Sound()->Touch();
    auto* sys = GetHost().FindService<kb::SystemService>();
    // The link depends on the platform the service reports, so without the service the press ends
    // after its sound.
    if (!sys) return;
    std::string link = MoreGamesLink(sys->Platform(), MoreGamesHost());
    if (!link.empty()) sys->OpenLink(link);
}

void UiUpdateScript::Buy(UpgradeSlot slot) {
    // The slot's value is the index, so kPurchases must list its entries in the order of
    // UpgradeSlot.
    const Purchase& p = kPurchases[static_cast<size_t>(slot)];
    // Tested again at the press, whatever the button shows. A missing save also answers false
    // here, which is why BuyItem can use the save without a test.
    if (!CheckButtonActive(static_cast<int>(slot))) {
        if (Sound()) Sound()->TouchLocked();
        return;
    }
    BuyItem(p);
}

void UiUpdateScript::CheckUpdatesAvailable() {
    if (!SaveLoad::instance) return;
    const GameData& d = SaveLoad::instance->gameData;
    for (int pos = 0; pos < Slots(); ++pos) {
        // The price goes in first because CheckButtonActive may replace it with "MAX"; in the
        // other order a sold-out slot would show a price again.
        SetText(txtPrecio[static_cast<size_t>(pos)], std::to_string(d.GetPrecio(pos)));
        CheckButtonActive(pos);
    }
}

// Answers whether one more purchase can be made, and makes the button match that answer. Being
// sold out is tested before the coins, so a finished slot shows "MAX" even when the player is
// short of coins.
bool UiUpdateScript::CheckButtonActive(int pos) {
    if (!SaveLoad::instance || pos < 0) return false;
    const GameData& d = SaveLoad::instance->gameData;
    const size_t i = static_cast<size_t>(pos);
    kb::Button* button = i < btnUpdate.size() ? btnUpdate[i].Get() : nullptr;
    // A slot without a limit in the scene counts as sold out rather than endless.
    const int32_t limit = i < maxUpdates.size() ? maxUpdates[i] : -1;
    if (d.GetCantUpdate(pos) > limit) {
        if (button) {
            button->interactable = false;
            // Sold out is an end reached, not a lack of coins: gold, drawn as it is.
            button->disabledTint = kb::Color{};
            if (auto* plate = button->Object().Get<kb::Image>()) plate->color = kMaxPlate;
        }
        if (i < txtPrecio.size()) {
            SetText(txtPrecio[i], "MAX");
            if (kb::Text* t = txtPrecio[i].Get()) {
                t->color = kMaxText;
                // Alone on the plate now that the coin has gone.
                if (auto* rect = t->Object().Get<kb::UiRect>()) rect->anchoredPosition.x = 0;
            }
        }
        if (i < imgCoin.size() && imgCoin[i]) imgCoin[i]->SetActive(false);
        return false;
    }
    // Coins equal to the price are enough.
    if (d.Coins() < d.GetPrecio(pos)) {
        if (button) button->interactable = false;
        return false;
    }
    if (button) button->interactable = true;
    return true;
}

void UiUpdateScript::CheckAllButtons() {
    for (int pos = 0; pos < Slots(); ++pos)
        CheckButtonActive(pos);
}

// The rise in price after a purchase, 35% of the price as it stands: at 200 it comes to 70.
float UiUpdateScript::CalcularPrecio(const GameData& d, int pos) {
    return static_cast<float>(d.GetPrecio(pos)) * 0.35f;
}

// The order matters: the coins are taken at the old price, and the price rises last, from that
// same old price. With 500 coins and a price of 200, 300 coins remain and the price is raised by
// 70.
void UiUpdateScript::ApplyPurchase(GameData& d, const Purchase& p) {
    const UpgradeSlot slot = p.slot;
    // Saturating: a record may hold any int32 (edited, or from another writer).
    d.SetCoins(Saturated(int64_t{d.Coins()} - d.GetPrecio(slot)));
    // Added in 64 bits, so a count already at the int32 maximum does not wrap before Saturated
    // brings it back into range.
    d.SetCantUpdate(slot, Saturated(int64_t{d.GetCantUpdate(slot)} + 1));
    d.SetUpdate(slot, ValueAfter(p, d.GetUpdate(slot)));
    d.AddPrecio(slot, CalcularPrecio(d, static_cast<int>(slot)));
}

// Call only after CheckButtonActive has said yes, as Buy does: neither the coins nor the limit is
// checked again here.
void UiUpdateScript::BuyItem(const Purchase& p) {
    GameData& d = SaveLoad::instance->gameData;
    const UpgradeSlot slot = p.slot;
    if (Sound()) Sound()->Coins();
    ApplyPurchase(d, p);

    const size_t i = static_cast<size_t>(slot);
    if (i < txtPrecio.size()) SetText(txtPrecio[i], std::to_string(d.GetPrecio(slot)));
    SetText(txtCoins, std::to_string(d.Coins()));
    // Saved as soon as the record has changed, ahead of the remaining display work.
    SaveLoad::instance->SaveData();
    if (slot == UpgradeSlot::Bullets)
        SetText(txtBullets, BulletsText(d.GetUpdate(UpgradeSlot::Bullets)));
    ShowLevels();
    // The card swells and its level and value pop: what was bought, seen.
    if (i < cardAnimator.size() && cardAnimator[i]) cardAnimator[i]->Play("Bought");
    // Runs last and over all slots: the coins spent may put other upgrades out of reach, and a
    // slot that has just sold out has its new price replaced by "MAX".
    CheckAllButtons();
}

}  // namespace kickback
