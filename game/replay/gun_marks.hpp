// What each gun has done: its own best distance and the medals it has earned, kept beside the
// save in a small file of the game's own (the save's format stays as it is). Once every gun is
// won they are what is left to fly for: bronze, silver and gold at set distances for each gun,
// the gold of the last gun a long goal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/data/gun_count.hpp"

namespace kickback {

inline constexpr const char* kGunMarksFile = "guns.kbgun";

enum class Medal : uint8_t { None = 0, Bronze = 1, Silver = 2, Gold = 3 };

// The metres of each medal of gun n at entry n - 1: bronze, silver, gold. Set with the person
// mode of scripts/balance (docs/balance.md): bronze comes to a gun flown a while with the
// upgrades of its time, gold only to long flights, and the last gun's gold to a rare one (about a
// third, a tenth and one in two hundred and fifty of the last gun's runs, with the throw's arrow
// drawn a reaction time ahead).
inline constexpr std::array<std::array<int, 3>, kGunCount> kMedalMetres = {{
    {150, 400, 800},
    {250, 600, 1200},
    {400, 900, 1600},
    {600, 1200, 2000},
    {800, 1500, 2400},
    {1000, 1800, 2800},
    {1200, 2100, 3200},
    {1400, 2400, 3600},
    {5600, 6200, 6800},
}};

struct GunMarks {
    float best = 0;  // metres
    Medal medal = Medal::None;
    bool operator==(const GunMarks&) const = default;
};
// Entry n - 1 for gun n.
using GunMarkTable = std::array<GunMarks, kGunCount>;

// The medal a run of `metres` earns with gun `gun` (1..kGunCount; None for any other gun).
Medal MedalFor(int gun, float metres);
// The metres of the medal after `earned` for gun `gun`; nothing after gold or for another gun.
std::optional<int> NextMedalMetres(int gun, Medal earned);
const char* MedalName(Medal m);  // "BRONZE", "SILVER", "GOLD", "" for none

std::vector<uint8_t> EncodeGunMarks(const GunMarkTable& table);
std::optional<GunMarkTable> DecodeGunMarks(std::span<const uint8_t> bytes);
// Missing or refused: every gun with nothing yet.
GunMarkTable ReadGunMarks(const std::string& path);

// What one run changed for its gun.
struct GunRunResult {
    bool newBest = false;
    Medal medal = Medal::None;  // a medal newly earned, else None
};
// Keeps a run of gun `gun`: its best raised, a medal earned. Writes only when something changed;
// a file that cannot be read is moved aside first.
GunRunResult RecordGunRun(const std::string& path, int gun, float metres);

}  // namespace kickback
