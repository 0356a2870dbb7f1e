// What a purchase of each upgrade slot does to the record's value: bullets go up by one, the
// powers by a percentage. The upgrade screen sells them (each slot's buy button is bound to its
// `operation`), and the daily world's loadout works out its values with them.
#pragma once

#include <array>
#include <cstdint>

#include "game/data/game_data.hpp"

namespace kickback {

struct Purchase {
    const char* operation;
    UpgradeSlot slot;
    int unidad;     // added to the value
    float percent;  // then the value grows by this much, rounded half to even
};

inline constexpr std::array<Purchase, kUpgradeSlotsSold> kPurchases{{
    {"BuyBullets", UpgradeSlot::Bullets, 1, 0},
    {"BuyPower", UpgradeSlot::ShotPower, 0, 2.5f},
    {"BuyFirstPower", UpgradeSlot::FirstShotPower, 0, 2.5f},
    {"BuyBoxPower", UpgradeSlot::BoxPower, 0, 2.5f},
}};
static_assert([] {
    for (size_t i = 0; i < kPurchases.size(); ++i)
        if (static_cast<size_t>(kPurchases[i].slot) != i) return false;
    return true;
}());  // a slot's row is found by its number

// The slot's value after one more purchase of `p`.
int32_t ValueAfter(const Purchase& p, int32_t value);

}  // namespace kickback
