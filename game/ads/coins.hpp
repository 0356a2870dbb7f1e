// Coin arithmetic shared by the results panel and the ad service.
#pragma once

#include <cstdint>
#include <limits>

namespace kickback {

// A balance plus a payment. A balance cannot wrap round to a debt: it stops at the largest
// amount the record holds.
inline int AddCoins(int balance, int amount) {
    int64_t sum = static_cast<int64_t>(balance) + amount;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int>(sum);
}

}  // namespace kickback
