// The frame pacer: fixed logic frames under any display, one picture a displayed frame, the
// picture where real time stands.
#include "platform/host/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kb {
namespace {

constexpr double kStep = kLogicFrameSeconds;

struct Display {
    const char* name;
    double hz;
    double jitterMs;  // the clock's noise around each displayed frame
};

// Where each picture stands in game time: logic frames run before it, less the part of the newest
// one it has not reached.
struct Shown {
    std::vector<double> at;
    std::vector<int> owed;
    std::vector<float> fraction;
    int logic = 0;
};

Shown Watch(const Display& d, int pictures) {
    FramePacer pacer;
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> jitter(-d.jitterMs / 1000, d.jitterMs / 1000);
    Shown s;
    double previous = 0;
    for (int i = 0; i < pictures; ++i) {
        // The display shows a picture every period; the clock reads each one a little off.
        const double now = i / d.hz + (i ? jitter(noise) : 0);
        const int owed = pacer.Owe(i ? now - previous : 0);
        previous = now;
        s.logic += owed;
        s.owed.push_back(owed);
        s.fraction.push_back(pacer.Fraction());
        s.at.push_back((s.logic - 1 + pacer.Fraction()) * kStep);
    }
    return s;
}

class PacerAtDisplayRate : public ::testing::TestWithParam<Display> {};

TEST_P(PacerAtDisplayRate, KeepsGameTimeWithRealTimeAndShowsANewMomentEveryRefresh) {
    const Display d = GetParam();
    const int pictures = static_cast<int>(d.hz * 5);  // five seconds
    Shown s = Watch(d, pictures);
    const double period = 1 / d.hz;
    // Game time keeps with real time (a panel a hair off a multiple of 60 Hz runs as if on it).
    EXPECT_NEAR(s.logic * kStep, pictures * period, 0.005 * pictures * period + 2 * kStep);
    for (size_t i = 1; i < s.at.size(); ++i) {
        const double advance = s.at[i] - s.at[i - 1];
        // Every picture shows a later moment than the one before, by one refresh's worth.
        EXPECT_NEAR(advance, period, 0.05 * period) << "picture " << i;
        EXPECT_LE(s.owed[i], static_cast<int>(std::ceil(period / kStep)) + 1) << "picture " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, PacerAtDisplayRate,
                         ::testing::Values(Display{"Hz60", 60, 0}, Display{"Hz59_94", 59.94, 0},
                                           Display{"Hz60Noisy", 60, 0.8}, Display{"Hz75", 75, 0},
                                           Display{"Hz90", 90, 0}, Display{"Hz120", 120, 0},
                                           Display{"Hz120Noisy", 120, 0.5},
                                           Display{"Hz144", 144, 0}, Display{"Hz30", 30, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pacer, AtSixtyHertzEveryPictureIsTheNewestLogicFrame) {
    for (double jitterMs : {0.0, 0.8}) {
        Shown s = Watch({"Hz60", 60, jitterMs}, 600);
        for (size_t i = 0; i < s.owed.size(); ++i) {
            ASSERT_EQ(s.owed[i], 1) << "picture " << i << ", noise " << jitterMs << " ms";
            ASSERT_EQ(s.fraction[i], 1.0f) << "picture " << i << ", noise " << jitterMs << " ms";
        }
    }
}

TEST(Pacer, ALateFrameRunsWhatItOwesAndAStallIsDroppedNotRacedThrough) {
    struct Case {
        const char* what;
        double gap;  // seconds since the previous picture
        int atLeast, atMost;
    };
    const Case cases[] = {
        {"two refreshes late", 2 * kStep, 2, 2}, {"three refreshes late", 3 * kStep, 3, 3},
        {"a dragged window", 4.0, 14, 16},       {"a clock that stepped back", -1.0, 1, 1},
        {"a broken clock", std::nan(""), 1, 1},
    };
    for (const Case& c : cases) {
        FramePacer pacer;
        for (int i = 0; i < 10; ++i)
            pacer.Owe(i ? kStep : 0);
        const int owed = pacer.Owe(c.gap);
        EXPECT_GE(owed, c.atLeast) << c.what;
        EXPECT_LE(owed, c.atMost) << c.what;
        // And the display at its rate again: one logic frame a picture, the newest shown.
        for (int i = 0; i < 3; ++i)
            pacer.Owe(kStep);
        EXPECT_EQ(pacer.Owe(kStep), 1) << c.what;
        EXPECT_EQ(pacer.Fraction(), 1.0f) << c.what;
    }
}

// Counts the logic frames and the pictures of a host.
class Counter : public HostService {
public:
    int logic = 0, pictures = 0;
    void BeginFrame(Host&) override { ++logic; }
    void Draw(Host&) override { ++pictures; }
};

TEST(Pacer, ADisplayFrameDrawsOnceAfterTheLogicItOwesAndCanBeStoppedBeforeAny) {
    Host host;
    auto& count = host.AddService<Counter>();
    FramePacer pacer;
    ASSERT_TRUE(pacer.DisplayFrame(host, 0));
    EXPECT_EQ(count.logic, 1);
    EXPECT_EQ(count.pictures, 1);
    ASSERT_TRUE(pacer.DisplayFrame(host, 3 * kStep));
    EXPECT_EQ(count.logic, 4);
    EXPECT_EQ(count.pictures, 2);
    EXPECT_FLOAT_EQ(host.GetClock().deltaTime, kLogicFrameSeconds);

    // Told to stop before the second owed frame: nothing more runs, and nothing is drawn.
    int asked = 0;
    EXPECT_FALSE(pacer.DisplayFrame(host, 3 * kStep, [&] { return ++asked < 2; }));
    EXPECT_EQ(count.logic, 5);
    EXPECT_EQ(count.pictures, 2);
}

}  // namespace
}  // namespace kb
