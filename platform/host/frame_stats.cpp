/*
 * Collects frame times into two fixed histograms, one fine and one coarse, and derives
 * percentiles, means and phase shares from them and a few running totals. Add is the only writer.
 * Percentile walks the buckets from shortest to longest until enough frames are covered, and
 * Report and Json format the same figures as text.
 */
#include "platform/host/frame_stats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kb {

// The names serve as report labels and unescaped JSON keys, so a new one must need no escaping.
const char* FramePhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::Behaviours:
            return "behaviours";
        case FramePhase::Physics:
            return "physics";
        case FramePhase::Drawing:
            return "drawing";
        case FramePhase::Audio:
            return "audio";
        // Leaves the switch so that a value outside the enum also gets a name.
        case FramePhase::Other:
            break;
    }
    return "other";
}

void FrameStats::Add(double frameSeconds, const std::array<double, kFramePhases>& phaseSeconds) {
    // The negated test also rejects NaN, for which every comparison is false. One such value would
    // spoil the totals for good and has no valid bucket index.
    if (!(frameSeconds >= 0) || !std::isfinite(frameSeconds)) return;
    ++frames_;
    total_ += frameSeconds;
    max_ = std::max(max_, frameSeconds);
    if (frameSeconds > kBudgetSeconds) ++overBudget_;
    // The cast rounds down: 12.3456 ms gives 12345.6, so bucket 12345.
    const auto fine = static_cast<size_t>(frameSeconds / kFine);
    if (fine < kFineBuckets) {
        ++fine_[fine];
    } else {
        // Coarse buckets count from the end of the fine range: 25.15 ms is 5.15 ms past it, 51.5
        // steps, so bucket 51. Times beyond the range share the last bucket.
        const auto coarse = static_cast<size_t>((frameSeconds - kFineBuckets * kFine) / kCoarse);
        ++coarse_[std::min(coarse, kCoarseBuckets - 1)];
    }
    // A bad phase time is skipped by itself; the frame still counts.
    for (int i = 0; i < kFramePhases; ++i)
        if (phaseSeconds[i] >= 0 && std::isfinite(phaseSeconds[i])) phases_[i] += phaseSeconds[i];
}

double FrameStats::Percentile(double p) const {
    if (frames_ == 0) return 0;
    // With p in range, the count wanted stays between 1 and the number of frames: for 10 frames,
    // 0.95 asks for 10 and 0 asks for 1.
    p = std::clamp(p, 0.0, 1.0);
    // The smallest time that at least a fraction p of the frames do not exceed.
    const auto wanted = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(p * frames_)));
    // A bucket's frames are reported at its upper edge (never above the longest frame).
    uint64_t seen = 0;
    for (size_t i = 0; i < kFineBuckets; ++i) {
        seen += fine_[i];
        // A lone frame of 12.3456 ms has the upper edge 12.346 ms, which the maximum brings back
        // to 12.3456.
        if (seen >= wanted) return std::min((i + 1) * kFine, max_);
    }
    for (size_t i = 0; i < kCoarseBuckets; ++i) {
        seen += coarse_[i];
        // The last bucket holds everything longer: its frames go up to the longest.
        if (seen >= wanted)
            return i + 1 == kCoarseBuckets
                       ? max_
                       : std::min(kFineBuckets * kFine + (i + 1) * kCoarse, max_);
    }
    return max_;
}

std::string FrameStats::Report() const {
    const double ms = 1000;
    // Dividing by 1 when nothing was recorded makes the means 0 instead of NaN.
    const double frames = frames_ > 0 ? static_cast<double>(frames_) : 1;
    char buf[256];
    std::string out;
    std::snprintf(buf, sizeof buf, "frames: %llu\n", static_cast<unsigned long long>(frames_));
    out += buf;
    std::snprintf(buf, sizeof buf,
                  "frame time: p50 %.3f ms, p95 %.3f ms, p99 %.3f ms, max %.3f ms, mean %.3f ms\n",
                  Percentile(0.5) * ms, Percentile(0.95) * ms, Percentile(0.99) * ms, max_ * ms,
                  total_ / frames * ms);
    out += buf;
    out += "mean per frame by phase:";
    for (int i = 0; i < kFramePhases; ++i) {
        // The share is of the summed frame time, so long frames weigh more than short ones.
        const double share = total_ > 0 ? phases_[i] / total_ * 100 : 0;
        std::snprintf(buf, sizeof buf, "%s %s %.3f ms (%.0f %%)", i == 0 ? "" : ",",
                      FramePhaseName(static_cast<FramePhase>(i)), phases_[i] / frames * ms, share);
        out += buf;
    }
    out += "\n";
    std::snprintf(buf, sizeof buf, "frames over 16.7 ms: %llu\n",
                  static_cast<unsigned long long>(overBudget_));
    out += buf;
    return out;
}

std::string FrameStats::Json() const {
    const double ms = 1000;
    const double frames = frames_ > 0 ? static_cast<double>(frames_) : 1;
    // Holds the fixed figures first, then is reused for one phase at a time, so its size need not
    // grow with the number of phases.
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"frames\":%llu,\"p50\":%.3f,\"p95\":%.3f,\"p99\":%.3f,\"max\":%.3f,"
                  "\"over16\":%llu,\"meanMs\":%.3f,\"phasesMs\":{",
                  static_cast<unsigned long long>(frames_), Percentile(0.5) * ms,
                  Percentile(0.95) * ms, Percentile(0.99) * ms, max_ * ms,
                  static_cast<unsigned long long>(overBudget_), total_ / frames * ms);
    std::string out = buf;
    for (int i = 0; i < kFramePhases; ++i) {
        std::snprintf(buf, sizeof buf, "%s\"%s\":%.4f", i == 0 ? "" : ",",
                      FramePhaseName(static_cast<FramePhase>(i)), phases_[i] / frames * ms);
        out += buf;
    }
    out += "}}";
    return out;
}

}  // namespace kb
