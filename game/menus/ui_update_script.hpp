// The upgrade screen, the game's main menu: best, coins and bullets, the four upgrades with their
// prices, the armory button with its new-gun badge, and the way into a run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/game_data.hpp"
#include "game/data/purchases.hpp"
#include "platform/host/host.hpp"
#include "platform/system/system.hpp"

namespace kb {
class Animator;
class Button;
class Text;
}  // namespace kb

namespace kickback {

class UiUpdateScript : public kb::Behaviour {
public:
    // Set in the scene. The three per-slot arrays run in UpgradeSlot order; txtPrecio's length is
    // how many slots it shows.
    kb::Ref<kb::Text> txtBest;
    kb::Ref<kb::Text> txtCoins;
    kb::Ref<kb::Text> txtBullets;
    std::vector<kb::Ref<kb::Button>> btnUpdate;
    std::vector<kb::Ref<kb::Text>> txtPrecio;
    std::vector<int32_t> maxUpdates;
    kb::Ref<kb::Text> txtNewGuns;
    kb::Ref<kb::Animator> armoryAnimator;
    kb::Ref<kb::GameObject> menuSettings;
    kb::Ref<kb::GameObject> menuWatch;
    // The daily world's button label: "DAILY", or "DAILY 312m" once the day has a best.
    kb::Ref<kb::Text> txtDaily;

    void OnCreate() override;
    void OnFirstFrame() override;

    // Bound to the screen's buttons.
    void PlayGame();
    // A run on the world of the day (UTC), the same for every player.
    void PlayDaily();
    void PlayUpdate();
    void ShopButton();
    void Settings();
    void AddCoins();
    void MoreGames();

    // A buy button: the purchase when the slot is open and affordable, a locked sound otherwise.
    void Buy(UpgradeSlot slot);

    // Prices and buy buttons afresh from the record (also after a coins reward).
    void CheckUpdatesAvailable();

private:
    void BuyItem(const Purchase& p);
    float CalcularPrecio(int pos) const;
    bool CheckButtonActive(int pos);
    void CheckAllButtons();
    int Slots() const { return static_cast<int>(txtPrecio.size()); }
};

// The more-games link for a platform on a link host, or "" where nothing is to be opened (the
// desktop, or a build without a host).
std::string MoreGamesLink(kb::RuntimePlatform platform, const std::string& host);
// The link host this build was configured with ("" for none).
const std::string& MoreGamesHost();

}  // namespace kickback
