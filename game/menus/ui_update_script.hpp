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
#include "platform/render/vector_sprite.hpp"
#include "platform/system/system.hpp"

namespace kb {
class Animator;
class Button;
class Image;
class Text;
}  // namespace kb

namespace kickback {

class BoardPanel;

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
    // The DAILY button's gun: the one every player flies today. The board's panel, or null.
    kb::Ref<kb::Image> imgDailyGun;
    kb::Ref<BoardPanel> boardPanel;
    // Per slot, beside txtPrecio: the card's level ("LV 3/20"), its value as the player reads it
    // ("x4" bullets, "105%" of a power's first value), the coin beside the price (gone once the
    // slot is sold out), and the card's animator, whose "Bought" pulses what a purchase raised.
    std::vector<kb::Ref<kb::Text>> txtLevel;
    std::vector<kb::Ref<kb::Text>> txtValue;
    std::vector<kb::Ref<kb::GameObject>> imgCoin;
    std::vector<kb::Ref<kb::Animator>> cardAnimator;
    // The selected gun's picture on the armory button; one sprite per gun, in gun-number order.
    kb::Ref<kb::Image> imgArmoryGun;
    std::vector<kb::Sprite> sprGuns;
    // Says "+24 coins from your last run" for a while when this start paid a run that the last
    // session left owed, and only then.
    kb::Ref<kb::GameObject> payoutNotice;
    kb::Ref<kb::Text> txtPayout;
    static constexpr float kPayoutNoticeSeconds = 5.0f;

    // A sold-out slot's buy button: a gold plate drawn as it is (not greyed as one the balance
    // does not cover), reading MAX with no coin.
    static constexpr kb::Color kMaxPlate = kb::Color::Rgb(0xffc233);
    static constexpr kb::Color kMaxText = kb::Color::Rgb(0x1d2b44);

    void OnCreate() override;
    void OnFirstFrame() override;

    // Bound to the screen's buttons.
    void PlayGame();
    // A run on the world of the day (UTC), the same for every player.
    void PlayDaily();
    // The DAILY button: the day's board when the game has one, else straight into the run.
    void OpenDaily();
    void PlayUpdate();
    void ShopButton();
    void Settings();
    void AddCoins();
    void MoreGames();

    // What a purchase does to the record: the price paid, one more bought, the value raised, the
    // next price. Nothing checks that it may be bought (Buy does).
    static void ApplyPurchase(GameData& d, const Purchase& p);
    // A buy button: the purchase when the slot is open and affordable, a locked sound otherwise.
    void Buy(UpgradeSlot slot);

    // Prices and buy buttons afresh from the record (also after a coins reward).
    void CheckUpdatesAvailable();

    // A card's level, purchases of the limit ("LV 3/20"), and its value in the player's terms.
    static std::string LevelText(int32_t bought, int32_t limit);
    static std::string ValueText(UpgradeSlot slot, int32_t value);
    static std::string PayoutText(int32_t coins);

private:
    void BuyItem(const Purchase& p);
    // 35 % of the slot's price now: what a purchase adds to it.
    static float CalcularPrecio(const GameData& d, int pos);
    bool CheckButtonActive(int pos);
    void CheckAllButtons();
    // The level and value of every card from the record.
    void ShowLevels();
    int Slots() const { return static_cast<int>(txtPrecio.size()); }
};

// The more-games link for a platform on a link host, or "" where nothing is to be opened (the
// desktop, or a build without a host).
std::string MoreGamesLink(kb::RuntimePlatform platform, const std::string& host);
// The link host this build was configured with ("" for none).
const std::string& MoreGamesHost();

}  // namespace kickback
