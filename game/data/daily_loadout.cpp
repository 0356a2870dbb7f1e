#include "game/data/daily_loadout.hpp"

#include <algorithm>
#include <string>

#include "game/data/calendar.hpp"
#include "game/data/gun_count.hpp"
#include "game/data/purchases.hpp"

namespace kickback {

namespace {

// The day's streams for the loadout, apart from the world's (1 to 4).
constexpr uint32_t kGunStream = 0x4C300000u;
constexpr uint32_t kLevelStream = 0x4C300001u;

// A whole number in [0, n) from one stream of the day. Plain arithmetic on the day's seed, so
// that every build (desktop, browser, the board) draws the same.
int32_t Draw(int32_t day, uint32_t stream, int32_t n) {
    return static_cast<int32_t>(DaySeed(day, stream) % static_cast<uint64_t>(n));
}

}  // namespace

int32_t UpgradeValueAfter(UpgradeSlot slot, int32_t purchases) {
    const auto& p = kPurchases[static_cast<size_t>(slot)];
    int32_t value = GameData::DefaultUpdateGuns()[static_cast<size_t>(slot)];
    for (int32_t i = 0; i < purchases; ++i)
        value = ValueAfter(p, value);
    return value;
}

DailyLoadout DailyLoadoutOf(int32_t day) {
    DailyLoadout l;
    l.gun = 1 + Draw(day, kGunStream, kGunCount);
    // The first gun comes with 0 to 4 purchases a slot, the last with 14 to 18: about what the
    // players who reach each gun have bought by then (docs/balance.md).
    const int32_t base = (l.gun - 1) * (kDailyMostLevels - 4) / std::max(kGunCount - 1, 1);
    for (int s = 0; s < kUpgradeSlotsSold; ++s) {
        const int32_t level = std::min(base + Draw(day, kLevelStream + static_cast<uint32_t>(s), 5),
                                       kDailyMostLevels);
        l.levels[static_cast<size_t>(s)] = level;
        l.updates[static_cast<size_t>(s)] = UpgradeValueAfter(static_cast<UpgradeSlot>(s), level);
    }
    return l;
}

std::string LoadoutBullets(int32_t day) {
    std::string s = "x";  // appended: g++ 12 warns falsely on "x" + ...
    s += std::to_string(DailyLoadoutOf(day).updates[static_cast<size_t>(UpgradeSlot::Bullets)]);
    return s;
}

std::string LoadoutPowers(int32_t day) {
    const DailyLoadout l = DailyLoadoutOf(day);
    auto level = [&l](UpgradeSlot s) { return std::to_string(l.levels[static_cast<size_t>(s)]); };
    return "POWER " + level(UpgradeSlot::ShotPower) + "  LAUNCH " +
           level(UpgradeSlot::FirstShotPower) + "  BOXES " + level(UpgradeSlot::BoxPower);
}

std::string LoadoutText(int32_t day) {
    return LoadoutBullets(day) + "   " + LoadoutPowers(day);
}

}  // namespace kickback
