#include "game/menus/ui_update_script.hpp"

#include <algorithm>
#include <cstdint>

#include "game/audio/sound_manager.hpp"
#include "game/data/gun_count.hpp"
#include "game/data/save_load.hpp"
#include "game/menus/transition.hpp"
#include "game/replay/run_director.hpp"
#include "platform/host/numbers.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"

#ifndef KB_MORE_GAMES_HOST
#define KB_MORE_GAMES_HOST ""
#endif

namespace kickback {

namespace {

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

void MoveTo(const char* scene) {
    if (Transition::instance) Transition::instance->MoveToScene(scene);
}

}  // namespace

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
    static const std::string host = KB_MORE_GAMES_HOST;
    return host;
}

void UiUpdateScript::OnCreate() {
    Operation("PlayGame", [this] { PlayGame(); });
    Operation("PlayDaily", [this] { PlayDaily(); });
    Operation("PlayUpdate", [this] { PlayUpdate(); });
    Operation("ShopButton", [this] { ShopButton(); });
    Operation("Settings", [this] { Settings(); });
    Operation("AddCoins", [this] { AddCoins(); });
    Operation("MoreGames", [this] { MoreGames(); });
    for (const Purchase& p : kPurchases)
        Operation(p.operation, [this, slot = p.slot] { Buy(slot); });
}

void UiUpdateScript::OnFirstFrame() {
    if (!SaveLoad::instance) return;
    const GameData& d = SaveLoad::instance->gameData;
    SetText(txtBest, kb::FormatWhole(d.Best()) + "m");
    SetText(txtCoins, std::to_string(d.Coins()));
    CheckUpdatesAvailable();
    if (RunDirector* director = RunDirector::Of(GetHost())) {
        float dayBest = ReadDailyBest(BesideSave(kDailyFile), director->DailyDay());
        SetText(txtDaily, dayBest > 0 ? "DAILY " + kb::FormatWhole(dayBest) + "m" : "DAILY");
    }

    // Guns won but not yet taken into a run; the first gun is everyone's from the start. Only
    // guns the game has count, whatever the record says was won.
    int newGuns = 0;
    const int won = std::min(d.Mundo(), kGunCount);
    for (int n = 2; n <= won; ++n)
        if (d.GetGuns(n - 1) != 1) ++newGuns;
    if (newGuns == 0) {
        if (txtNewGuns) {
            if (kb::Node* badge = txtNewGuns->GetNode().Parent()) badge->Object().SetActive(false);
        }
    } else {
        SetText(txtNewGuns, std::to_string(newGuns));
        if (armoryAnimator) armoryAnimator->Play("BtnArmory");
    }

    SetText(txtBullets, BulletsText(d.GetUpdate(UpgradeSlot::Bullets)));
    if (Sound()) Sound()->PlayMusic();
}

void UiUpdateScript::PlayGame() {
    MoveTo("Game");
    if (Sound()) Sound()->Touch();
}

void UiUpdateScript::PlayDaily() {
    if (RunDirector* director = RunDirector::Of(GetHost()))
        director->PlanDaily(GetHost(), director->DailyDay());
    MoveTo("Game");
    if (Sound()) Sound()->Touch();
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
    if (!sys) return;
    std::string link = MoreGamesLink(sys->Platform(), MoreGamesHost());
    if (!link.empty()) sys->OpenLink(link);
}

void UiUpdateScript::Buy(UpgradeSlot slot) {
    const Purchase& p = kPurchases[static_cast<size_t>(slot)];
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
        SetText(txtPrecio[static_cast<size_t>(pos)], std::to_string(d.GetPrecio(pos)));
        CheckButtonActive(pos);
    }
}

bool UiUpdateScript::CheckButtonActive(int pos) {
    if (!SaveLoad::instance || pos < 0) return false;
    const GameData& d = SaveLoad::instance->gameData;
    const size_t i = static_cast<size_t>(pos);
    kb::Button* button = i < btnUpdate.size() ? btnUpdate[i].Get() : nullptr;
    // A slot without a limit in the scene counts as sold out rather than endless.
    const int32_t limit = i < maxUpdates.size() ? maxUpdates[i] : -1;
    if (d.GetCantUpdate(pos) > limit) {
        if (button) button->interactable = false;
        if (i < txtPrecio.size()) SetText(txtPrecio[i], "MAX");
        return false;
    }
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

float UiUpdateScript::CalcularPrecio(int pos) const {
    return static_cast<float>(SaveLoad::instance->gameData.GetPrecio(pos)) * 0.35f;
}

void UiUpdateScript::BuyItem(const Purchase& p) {
    GameData& d = SaveLoad::instance->gameData;
    const UpgradeSlot slot = p.slot;
    if (Sound()) Sound()->Coins();
    // Saturating: a record may hold any int32 (edited, or from another writer).
    d.SetCoins(Saturated(int64_t{d.Coins()} - d.GetPrecio(slot)));
    d.SetCantUpdate(slot, Saturated(int64_t{d.GetCantUpdate(slot)} + 1));
    d.SetUpdate(slot, ValueAfter(p, d.GetUpdate(slot)));
    d.AddPrecio(slot, CalcularPrecio(static_cast<int>(slot)));

    const size_t i = static_cast<size_t>(slot);
    if (i < txtPrecio.size()) SetText(txtPrecio[i], std::to_string(d.GetPrecio(slot)));
    SetText(txtCoins, std::to_string(d.Coins()));
    SaveLoad::instance->SaveData();
    if (slot == UpgradeSlot::Bullets)
        SetText(txtBullets, BulletsText(d.GetUpdate(UpgradeSlot::Bullets)));
    CheckAllButtons();
}

}  // namespace kickback
