/*
 * Refills a key's bucket from the time since its last visit, so no timer is needed, then takes one
 * token if a whole one is there. One mutex covers the map and its buckets.
 */
#include "app/board/rate_limit.hpp"

#include <algorithm>
#include <cmath>

namespace kickback::board {

bool RateLimit::Take(const std::string& key, int& retryAfter) {
    if (perSecond_ <= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // Full buckets say nothing a new one would not: forget them once there are many.
    if (buckets_.size() > 100000) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            const double idle = std::chrono::duration<double>(now - it->second.at).count();
            it = it->second.tokens + idle * perSecond_ >= burst_ ? buckets_.erase(it) : ++it;
        }
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double idle = std::chrono::duration<double>(now - b.at).count();
        b.tokens = std::min(burst_, b.tokens + idle * perSecond_);
        b.at = now;
    }
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return true;
    }
    // Time until one whole token, rounded up: at 12 a minute (0.2 a second) an empty bucket gives
    // 1 / 0.2 = 5 seconds.
    retryAfter = std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond_)));
    return false;
}

}  // namespace kickback::board
