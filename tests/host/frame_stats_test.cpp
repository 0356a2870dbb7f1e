// Frame-time statistics: percentiles, the split by phase, slow frames; and the host's measuring.
#include "platform/host/frame_stats.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/host/host.hpp"

namespace kb {
namespace {

TEST(FrameStats, PercentilesMaxAndSlowFramesFromTheFramesSeen) {
    FrameStats s;
    EXPECT_EQ(s.Percentile(0.5), 0);
    // 100 frames of 1..100 ms; phases: a quarter behaviours, three quarters physics.
    for (int ms = 1; ms <= 100; ++ms) {
        const double t = ms / 1000.0;
        s.Add(t, {t / 4, t * 3 / 4, 0, 0, 0});
    }
    struct Case {
        double p, ms;
    };
    // Counted to 1 µs up to 20 ms and to 0.1 ms beyond: each is within a bucket of the truth.
    for (Case c : {Case{0.5, 50}, Case{0.95, 95}, Case{0.99, 99}, Case{0.01, 1}, Case{1, 100}})
        EXPECT_NEAR(s.Percentile(c.p) * 1000, c.ms, 0.11) << c.p;
    EXPECT_DOUBLE_EQ(s.Max(), 0.1);
    EXPECT_EQ(s.Frames(), 100u);
    EXPECT_EQ(s.OverBudget(), 84u);  // 17 ms to 100 ms
    EXPECT_NEAR(s.PhaseTotal(FramePhase::Behaviours) / s.Total(), 0.25, 1e-9);
    const std::string report = s.Report();
    for (const char* part : {"frames: 100", "p50 ", "p95 ", "p99 ", "max 100.000 ms", "behaviours",
                             "physics", "drawing", "audio", "frames over 16.7 ms: 84"})
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
    const std::string json = s.Json();
    for (const char* part : {"\"frames\":100", "\"over16\":84", "\"max\":100.000",
                             "\"phasesMs\":{\"behaviours\":12.6250"})
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    // A frame of minutes stays counted, at its own length for the maximum.
    s.Add(300, {});
    EXPECT_EQ(s.Percentile(1), 300);
    EXPECT_EQ(s.Frames(), 101u);
}

// Spins for about the given time in a frame tick.
class Busy : public Behaviour {
public:
    double seconds = 0;
    void FrameTick() override {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
};

TEST(FrameStats, TheHostMeasuresOnlyWhenAskedAndCountsBehavioursToThem) {
    Host host;
    host.Create("busy").Add<Busy>().seconds = 0.002;
    host.RunFrame(1.0f / 60);
    host.RunFrame(1.0f / 60);
    EXPECT_EQ(host.FrameTimes().Frames(), 0u);
    host.MeasureFrames(true);
    for (int i = 0; i < 5; ++i)
        host.RunFrame(1.0f / 60);
    const FrameStats& s = host.FrameTimes();
    EXPECT_EQ(s.Frames(), 5u);
    EXPECT_GE(s.Percentile(0.5), 0.002);
    EXPECT_GE(s.PhaseTotal(FramePhase::Behaviours), 5 * 0.002);
    double phases = 0;
    for (int i = 0; i < kFramePhases; ++i)
        phases += s.PhaseTotal(static_cast<FramePhase>(i));
    EXPECT_NEAR(phases, s.Total(), 1e-9);  // the phases make up the whole frame
}

}  // namespace
}  // namespace kb
