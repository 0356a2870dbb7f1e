// The daily world's loadout: one gun and its four upgrade levels for the whole day, drawn from
// the UTC day alone, so that every player flies the same gun with the same upgrades that day and
// the day's board ranks flying rather than hours played. It is lent for the run: what the
// player owns is neither used nor changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/data/game_data.hpp"

namespace kickback {

struct DailyLoadout {
    int32_t gun = 1;                                   // 1 to kGunCount
    std::array<int32_t, kUpgradeSlotsSold> levels{};   // purchases of each slot, in slot order
    std::array<int32_t, kUpgradeSlotsSold> updates{};  // the record's values those purchases give
    bool operator==(const DailyLoadout&) const = default;
};

// Purchases of one slot a daily loadout can hold: well inside what the upgrade screen sells.
inline constexpr int32_t kDailyMostLevels = 18;

// The loadout of `day` (whole UTC days since 1970-01-01). A later gun comes with more upgrades,
// as a player who has won it would have bought.
DailyLoadout DailyLoadoutOf(int32_t day);

// The value of `slot` after `purchases` purchases from a new record's value, as the upgrade
// screen's purchases grow it.
int32_t UpgradeValueAfter(UpgradeSlot slot, int32_t purchases);

// "x13   POWER 8  LAUNCH 12  BOXES 10": the loadout's bullets and the purchases of each power;
// and its two halves.
std::string LoadoutText(int32_t day);
std::string LoadoutBullets(int32_t day);
std::string LoadoutPowers(int32_t day);

}  // namespace kickback
