// Frame times: how long each frame's work took, and where the time went. The launcher's --stats
// report, the browser page's state and the benchmarks read the same figures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kb {

// The parts of a frame's work. Behaviours: every behaviour call (first frames, physics and frame
// ticks, routines, delayed calls); physics: the physics world's steps (with the contact calls
// they deliver); drawing: the renderer; audio: the sound device's frame; other: input, scene
// loads, the remaining services.
enum class FramePhase { Behaviours, Physics, Drawing, Audio, Other };
inline constexpr int kFramePhases = 5;
const char* FramePhaseName(FramePhase phase);

class FrameStats {
public:
    // A frame over this took longer than a 60 Hz display gives it.
    static constexpr double kBudgetSeconds = 1.0 / 60.0;

    // One frame: its whole work and the part of it each phase took, in seconds.
    void Add(double frameSeconds, const std::array<double, kFramePhases>& phaseSeconds);

    uint64_t Frames() const { return frames_; }
    // The frame time at or under which a fraction p (0..1) of the frames took; 0 without frames.
    // Frames are counted in steps of 1 µs up to 20 ms and of 100 µs beyond (up to 2 s; the
    // longest frame is kept exactly): memory stays fixed however long the session.
    double Percentile(double p) const;
    double Max() const { return max_; }
    double Total() const { return total_; }
    double PhaseTotal(FramePhase phase) const { return phases_[static_cast<int>(phase)]; }
    uint64_t OverBudget() const { return overBudget_; }

    // The report a person reads, one figure a line.
    std::string Report() const;
    // The same figures as one JSON object, times in milliseconds:
    // {"frames":…, "p50":…, "p95":…, "p99":…, "max":…, "over16":…, "meanMs":…,
    //  "phasesMs":{"behaviours":…, "physics":…, "drawing":…, "audio":…, "other":…}}
    // (phasesMs: the mean per frame).
    std::string Json() const;

private:
    static constexpr double kFine = 1e-6, kCoarse = 100e-6;
    static constexpr size_t kFineBuckets = 20000;    // up to 20 ms
    static constexpr size_t kCoarseBuckets = 20000;  // then up to 2 s
    std::vector<uint32_t> fine_ = std::vector<uint32_t>(kFineBuckets, 0);
    std::vector<uint32_t> coarse_ = std::vector<uint32_t>(kCoarseBuckets, 0);
    uint64_t frames_ = 0;
    uint64_t overBudget_ = 0;
    double total_ = 0, max_ = 0;
    std::array<double, kFramePhases> phases_{};
};

}  // namespace kb
