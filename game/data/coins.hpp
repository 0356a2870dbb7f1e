// Coin arithmetic shared by the run, the results panel and the ad service.
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "game/data/game_data.hpp"
#include "platform/host/numbers.hpp"

namespace kickback {

// A balance plus a payment. A balance cannot wrap round to a debt: it stops at the largest
// amount the record holds.
inline int AddCoins(int balance, int amount) {
    return Saturated(int64_t{balance} + amount);
}

// The coins a run's score pays: one a metre, as the score is shown (rounded to whole metres). A
// score too large for a whole number of coins pays the most a balance can hold, rather than
// failing to pay at all; a run cannot score below 0.
inline int CoinsForScore(float score) {
    std::string text = kb::FormatWhole(score);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range || v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return 0;
    return static_cast<int>(v);
}

}  // namespace kickback
