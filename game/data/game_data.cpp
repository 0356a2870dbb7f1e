/*
 * Builds a new player record from four default arrays and raises its prices. The constructor takes
 * the arrays from the static default functions, which the save file's decoder also calls to fit
 * stored arrays to length, so their sizes govern loaded records too. Price growth is rounded and
 * clamped as a double before it is added to the stored int32.
 */
#include "game/data/game_data.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kickback {

GameData::GameData()
    : _cantupdateguns(DefaultCantUpdateGuns()),
      _updateguns(DefaultUpdateGuns()),
      _precios(DefaultPrecios()),
      _guns(DefaultGuns()) {}

std::vector<int32_t> GameData::DefaultCantUpdateGuns() {
    return std::vector<int32_t>(kUpgradeSlots, 0);
}
std::vector<int32_t> GameData::DefaultUpdateGuns() {
    std::vector<int32_t> values(kUpgradeSlots, 0);
    // Only the four slots sold get a starting value; the other six stay 0.
    std::copy(kDefaultUpgrades.begin(), kDefaultUpgrades.end(), values.begin());
    return values;
}
std::vector<int32_t> GameData::DefaultPrecios() {
    return {100, 100, 80, 100, 0, 0, 0, 0, 0, 0};
}
std::vector<int32_t> GameData::DefaultGuns() {
    return std::vector<int32_t>(kGunSlots, 0);
}

void GameData::AddPrecio(int pos, float value) {
    if (pos < 0 || static_cast<size_t>(pos) >= _precios.size()) return;
    // nearbyint in the default rounding mode sends halves to the even neighbour. NaN adds
    // nothing and values beyond int32 saturate, so the conversion below is always defined.
    const double r = std::nearbyint(static_cast<double>(value));
    int32_t amount = 0;
    if (std::isnan(r)) {
        amount = 0;
    } else if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        amount = std::numeric_limits<int32_t>::max();
    } else if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        amount = std::numeric_limits<int32_t>::min();
    } else {
        amount = static_cast<int32_t>(r);
    }
    // Summed in 64 bits: 2147483600 plus 100 stops at 2147483647.
    int32_t& price = _precios[static_cast<size_t>(pos)];
    price = Saturated(static_cast<int64_t>(price) + amount);
}

}  // namespace kickback
