#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "platform/web/backend_web_clock.hpp"

namespace {

using kb::web::FrameClock;

constexpr float kNominal = 1.0f / 60.0f;

struct Case {
    const char* what;
    std::vector<double> stampsMs;  // the browser's animation-frame timestamps
    std::vector<float> expected;   // frame times handed to the host, seconds
};

class FrameClockCases : public testing::TestWithParam<Case> {};

TEST_P(FrameClockCases, TurnsTimestampsIntoFrameTimes) {
    const Case& c = GetParam();
    FrameClock clock;
    ASSERT_EQ(c.stampsMs.size(), c.expected.size());
    for (size_t i = 0; i < c.stampsMs.size(); ++i)
        EXPECT_NEAR(clock.Tick(c.stampsMs[i]), c.expected[i], 1e-6) << c.what << ", frame " << i;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Browser, FrameClockCases,
    testing::Values(
        // The page has been open for a while before the game's first frame: that wait is not
        // play.
        Case{"first frame", {5000.0}, {kNominal}},
        Case{"steady 60 Hz", {1000.0, 1016.0, 1033.0, 1050.0}, {kNominal, 0.016f, 0.017f, 0.017f}},
        Case{"120 Hz display", {0.0, 8.25, 16.5}, {kNominal, 0.00825f, 0.00825f}},
        // A slow frame is still play, up to the longest frame the host takes whole.
        Case{"slow frame at the limit", {0.0, 100.0}, {kNominal, 0.1f}},
        // A hidden tab gets no frames; coming back must not replay the time it was away.
        Case{"tab hidden for a minute",
             {0.0, 16.0, 60016.0, 60032.0},
             {kNominal, 0.016f, kNominal, 0.016f}},
        Case{"clock steps back", {1000.0, 900.0, 916.0}, {kNominal, kNominal, 0.016f}},
        Case{"same timestamp twice", {1000.0, 1000.0, 1016.0}, {kNominal, kNominal, 0.016f}},
        // A broken timestamp is skipped without losing the last good one.
        Case{"not a number", {1000.0, kNaN, 1016.0}, {kNominal, kNominal, 0.016f}},
        Case{"infinite", {1000.0, kInf, 1016.0}, {kNominal, kNominal, 0.016f}}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Hidden for less than the longest frame, the page was still away: not play either.
TEST(FrameClock, AfterARestartTheNextFrameIsAFirstOne) {
    FrameClock clock;
    clock.Tick(1000.0);
    EXPECT_NEAR(clock.Tick(1016.0), 0.016f, 1e-6);
    clock.Restart();
    EXPECT_NEAR(clock.Tick(1096.0), kNominal, 1e-6);
    EXPECT_NEAR(clock.Tick(1112.0), 0.016f, 1e-6);
}

}  // namespace
