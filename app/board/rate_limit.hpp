// Token buckets by key (an install, an address): `perMinute` requests a minute on average, in
// bursts of up to `burst`. Kept in memory by each process.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kickback::board {

class RateLimit {
public:
    // perMinute 0: no limit.
    RateLimit(double perMinute, double burst) : perSecond_(perMinute / 60), burst_(burst) {}
    // True when `key` may go on now; otherwise `retryAfter` is the wait, whole seconds (≥ 1).
    bool Take(const std::string& key, int& retryAfter);

private:
    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point at;
    };
    double perSecond_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace kickback::board
