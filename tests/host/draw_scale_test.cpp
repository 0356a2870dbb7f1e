// The drawing scale: the device's own ratio while the game's work fits the frame, a step down
// after a second over budget, a step up once the work has room for it, and no flipping between.
#include "platform/host/draw_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace kb {
namespace {

constexpr double kPeriod = 1.0 / 60;
constexpr double kBudget = DrawScale::kBudgetShare * kPeriod;

struct Change {
    double at;  // real seconds since the feed began
    double scale;
};

// Feeds `seconds` of 60 Hz frames whose work is `work(scale)`, from `start` on.
std::vector<Change> Feed(DrawScale& d, double seconds, const std::function<double(double)>& work,
                         double start = 0) {
    std::vector<Change> changes;
    const int frames = static_cast<int>(std::lround(seconds / kPeriod));
    for (int i = 1; i <= frames; ++i)
        if (d.Frame(work(d.Scale()), kPeriod, kPeriod))
            changes.push_back({start + i * kPeriod, d.Scale()});
    return changes;
}

// A change `wait` seconds after its cause, or up to `slack` more.
void ExpectWithin(double at, double wait, double slack = 2 * kPeriod) {
    EXPECT_GE(at, wait - 1e-6);
    EXPECT_LE(at, wait + slack);
}

std::function<double(double)> Steady(double share) {
    return [share](double) { return share * kBudget; };
}

TEST(DrawScale, StepsBelowTheDevicesOwnRatio) {
    struct Case {
        double device;
        std::vector<double> steps;
    };
    const Case cases[] = {
        {3, {3, 2, 1.5}},
        {2.75, {2.75, 2, 1.5}},
        {2, {2, 1.5}},
        {2.02, {2.02, 1.5}},
        {1.75, {1.75, 1.5}},
        {1.5, {1.5}},
        {1, {1}},
        {0.9, {0.9}},
        {NAN, {1}},
        {-2, {1}},
        {INFINITY, {1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawScale::StepsOf(c.device), c.steps) << c.device;
        EXPECT_EQ(DrawScale(c.device).Scale(), c.steps.front()) << c.device;
    }
}

TEST(DrawScale, AForcedSlowPhaseStepsDownOnceASecondAndRecoveryStepsBackUp) {
    DrawScale d(3);
    EXPECT_TRUE(Feed(d, 30, Steady(0.5)).empty())
        << "work inside the budget keeps the device's ratio";
    // Over budget: one step after a second, the next a second (and the settling) later, then no
    // further than the lowest step.
    std::vector<Change> down = Feed(d, 10, Steady(1.4));
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].scale, 2);
    EXPECT_EQ(down[1].scale, 1.5);
    ExpectWithin(down[0].at, DrawScale::kOverSeconds);
    ExpectWithin(down[1].at - down[0].at, DrawScale::kSettleSeconds + DrawScale::kOverSeconds);
    // Recovered: one step up after the wait, then the next.
    std::vector<Change> up = Feed(d, 20, Steady(0.2));
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0].scale, 2);
    EXPECT_EQ(up[1].scale, 3);
    // (The slow phase's last frames may still make the second under way over budget.)
    ExpectWithin(up[0].at, DrawScale::kRecoverSeconds, DrawScale::kOverSeconds);
    ExpectWithin(up[1].at - up[0].at, DrawScale::kSettleSeconds + DrawScale::kRecoverSeconds);
}

TEST(DrawScale, ASecondIsSlowByItsAverageNotByItsLongestFrame) {
    DrawScale d(3);
    // A long frame now and then (a scene loading: 0.4 s of work) among ordinary ones.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(d.Frame(0.4, kPeriod, kPeriod));
        EXPECT_TRUE(Feed(d, 2, Steady(0.3)).empty());
    }
    for (double bad : {std::nan(""), -1.0, HUGE_VAL})
        for (int i = 0; i < 200; ++i) {
            EXPECT_FALSE(d.Frame(bad, kPeriod, kPeriod));
            EXPECT_FALSE(d.Frame(kBudget * 2, bad, kPeriod));
            EXPECT_FALSE(d.Frame(kBudget * 2, kPeriod, bad));
        }
    EXPECT_EQ(d.Scale(), 3);
    // Frames fast and slow by turns (a slowed CPU) that average over budget are a slow second.
    DrawScale slowed(3);
    int frame = 0;
    std::vector<Change> down =
        Feed(slowed, 2.5, [&frame](double) { return (++frame % 2 ? 0.1 : 2.5) * kBudget; });
    ASSERT_EQ(down.size(), 1u);
    ExpectWithin(down[0].at, DrawScale::kStartSeconds + DrawScale::kOverSeconds);
}

TEST(DrawScale, NeverFlipsBackAndForth) {
    // All of the work grows with the pixels and 3x does not fit: it steps down to 2x and stays,
    // as going back up would not fit either.
    {
        DrawScale d(3);
        auto byPixels = [](double scale) { return 1.2 * kBudget * (scale * scale) / 9; };
        std::vector<Change> changes = Feed(d, 300, byPixels);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].scale, 2);
    }
    // A device whose work at 3x is far worse than its pixels tell (each step up looks affordable
    // and is not): each try waits twice as long as the one before, up to the longest wait.
    {
        DrawScale d(3);
        auto worse = [](double scale) { return (scale > 2.5 ? 1.3 : 0.25) * kBudget; };
        std::vector<Change> changes = Feed(d, 600, worse);
        // The time at 2x before each try at 3x.
        std::vector<double> waits;
        for (size_t i = 1; i < changes.size(); ++i)
            if (changes[i].scale == 3) waits.push_back(changes[i].at - changes[i - 1].at);
        ASSERT_GE(waits.size(), 4u);
        for (size_t i = 1; i < waits.size(); ++i)
            EXPECT_GE(waits[i], std::min(waits[i - 1] * 1.8, DrawScale::kMostRecoverSeconds)) << i;
        EXPECT_LE(changes.size(), 30u) << "ten minutes";
        for (const Change& c : changes)
            EXPECT_GE(c.scale, 2) << "it never goes below the step that fits";
    }
}

TEST(DrawScale, APinnedScaleNeverMovesAndTheStepsFollowTheDevice) {
    DrawScale pinned = DrawScale::Pinned(2);
    EXPECT_TRUE(Feed(pinned, 10, Steady(3)).empty());
    EXPECT_FALSE(pinned.SetDeviceRatio(3));
    EXPECT_EQ(pinned.Scale(), 2);

    // At the top, the scale is the device's new ratio; a step down keeps its step.
    DrawScale d(2);
    EXPECT_TRUE(d.SetDeviceRatio(3));
    EXPECT_EQ(d.Scale(), 3);
    ASSERT_EQ(Feed(d, 1.5, Steady(2)).size(), 1u);
    EXPECT_EQ(d.Scale(), 2);
    EXPECT_FALSE(d.SetDeviceRatio(2.5));
    EXPECT_EQ(d.Scale(), 2);
    EXPECT_TRUE(d.SetDeviceRatio(1));
    EXPECT_EQ(d.Scale(), 1);
}

}  // namespace
}  // namespace kb
