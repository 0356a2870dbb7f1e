// A run's coins survive the game being killed at any step after the run ends: on the results
// panel, while its count runs, during the double-coins video, after its reward, and on the way
// back to the menu. Each round plays in a child process that the test kills with SIGKILL at one
// step; the next start in the same data folder must hold the run's coins exactly once (twice
// only when the video was watched to its reward), and a start after that must not pay again.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/ads/applovin_ads.hpp"
#include "game/data/pending_payout.hpp"
#include "game/data/save_file.hpp"
#include "game/data/save_load.hpp"
#include "game/hud/game_over_script.hpp"
#include "game/run/game_manager.hpp"
#include "game/sounds/game_clips.hpp"
#include "platform/files/files.hpp"
#include "tests/hud/hud_fixture.hpp"

namespace kickback::hudtest {
namespace {

constexpr int kCoinsBefore = 1000;
constexpr float kScore = 700;
constexpr int kAmount = 700;

// A child made by fork() has only the thread that forked: a clip the background synthesis was
// building at that moment would stay "being built" in the child for ever, and the child would
// hang at its first use. Every clip is built before each fork.
void WaitForSoundThread() {
    sounds::Clips();
}

struct Step {
    const char* name;
    std::function<void(TestGame&)> act;
    bool rewarded = false;  // from this step on, the video has been watched to its reward
};

std::vector<Step> CommonSteps() {
    return {
        {"run ended", [](TestGame&) { GameManager::instance->GameOver(); }},
        {"panel opened", [](TestGame& g) { g.RunSeconds(0.3f); }},
        {"count running", [](TestGame& g) { g.RunSeconds(1.0f); }},
        {"count done", [](TestGame& g) { g.RunSeconds(1.0f); }},
    };
}

std::vector<Step> CollectSteps() {
    std::vector<Step> s = CommonSteps();
    s.push_back(
        {"collected", [](TestGame& g) { g.Find("GameOver")->Get<GameOverScript>()->Collect(); }});
    s.push_back({"back on the menu", [](TestGame& g) { g.RunSeconds(1.0f); }});
    return s;
}

std::vector<Step> WatchedSteps() {
    std::vector<Step> s = CommonSteps();
    s.push_back({"video asked for",
                 [](TestGame& g) { g.Find("GameOver")->Get<GameOverScript>()->CollectX2(); }});
    s.push_back({"video showing", [](TestGame& g) {
                     g.Ads()->FireRewardedDisplayed();
                     g.RunSeconds(1.0f);
                 }});
    s.push_back({"reward granted",
                 [](TestGame& g) {
                     g.Ads()->FireRewardReceived();
                     g.RunFrames(1);
                 },
                 true});
    s.push_back({"video closed",
                 [](TestGame& g) {
                     g.Ads()->FireRewardedHidden();
                     g.RunFrames(1);
                 },
                 true});
    s.push_back({"back on the menu", [](TestGame& g) { g.RunSeconds(1.0f); }, true});
    return s;
}

std::vector<Step> ClosedEarlySteps() {
    std::vector<Step> s = CommonSteps();
    s.push_back({"video asked for",
                 [](TestGame& g) { g.Find("GameOver")->Get<GameOverScript>()->CollectX2(); }});
    s.push_back({"video showing", [](TestGame& g) {
                     g.Ads()->FireRewardedDisplayed();
                     g.RunSeconds(1.0f);
                 }});
    s.push_back({"video closed early", [](TestGame& g) {
                     g.Ads()->FireRewardedHidden();
                     g.RunSeconds(0.5f);
                 }});
    s.push_back(
        {"collected", [](TestGame& g) { g.Find("GameOver")->Get<GameOverScript>()->Collect(); }});
    s.push_back({"back on the menu", [](TestGame& g) { g.RunSeconds(1.0f); }});
    return s;
}

// Plays a run to its end and through `steps` in a child process, and kills the child with
// SIGKILL once step `killAfter` is done (never, past the last). False when the child did not
// get there. `queued`: the child's saves go to the save writer, as the game's do, and a step is
// done once what it saved is on the disk.
bool PlayAndKill(const std::string& dir, const std::vector<Step>& steps, size_t killAfter,
                 bool queued) {
    WaitForSoundThread();
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(pipeFds[0]);
        if (queued) kb::StartSaveWriter();
        {
            TestGame g(TestGameOptions{.scriptedAds = true, .dataDir = dir});
            g.RunSeconds(1.0f);  // the scene's cover lifts
            g.Ads()->FireInitialized();
            g.Ads()->SetRewardedReady(true);
            g.RunFrames(1);
            GameManager::instance->SetMetrosText(WorldXFor(kScore));
            for (size_t i = 0; i < steps.size(); ++i) {
                steps[i].act(g);
                kb::FlushSaves();
                if (i == killAfter) {
                    char c = 1;
                    if (write(pipeFds[1], &c, 1) != 1) _exit(3);
                    for (;;)
                        pause();  // waits here for the kill
                }
            }
            char c = 2;
            if (write(pipeFds[1], &c, 1) != 1) _exit(3);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    pollfd p{pipeFds[0], POLLIN, 0};
    char got = 0;
    const bool reached = poll(&p, 1, 30000) == 1 && read(pipeFds[0], &got, 1) == 1;
    close(pipeFds[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return reached;
}

int CoinsAtStart(const std::string& dir) {
    TestGame g(TestGameOptions{.scene = "Update", .dataDir = dir});
    g.RunFrames(2);
    return g.Data().Coins();
}

struct Scenario {
    const char* name;
    std::vector<Step> (*steps)();
};

class PayoutUnderKill : public ::testing::TestWithParam<Scenario> {};

TEST_P(PayoutUnderKill, NextStartPaysTheRunExactlyOnce) {
    const std::vector<Step> steps = GetParam().steps();
    for (size_t i = 0; i <= 2 * steps.size() + 1; ++i) {
        const size_t killAfter = i / 2;
        const bool queued = i % 2 == 1;
        const bool killed = killAfter < steps.size();
        SCOPED_TRACE((killed ? std::string("killed after: ") + steps[killAfter].name
                             : std::string("not killed")) +
                     (queued ? ", saves queued" : ", saves at once"));
        const std::string dir = MakeTempDir("kickback-payout");
        GameData start;
        start.SetCoins(kCoinsBefore);
        ASSERT_TRUE(SaveGameData(dir + std::string(kSaveFileName), start));

        ASSERT_TRUE(PlayAndKill(dir, steps, killAfter, queued));
        const bool rewarded = killed ? steps[killAfter].rewarded : steps.back().rewarded;
        const int want = kCoinsBefore + (rewarded ? 2 : 1) * kAmount;
        EXPECT_EQ(CoinsAtStart(dir), want);
        EXPECT_FALSE(std::filesystem::exists(dir + std::string(kPendingPayoutFileName)));
        EXPECT_EQ(CoinsAtStart(dir), want) << "a second start pays nothing more";
        std::filesystem::remove_all(dir);
    }
}

// The same scenarios played straight through, killed at a random moment: inside a frame, a
// save or a rename as often as between them, with the saves made at once or queued (then a
// step is reported done once its saves are on the disk, and a kill inside it may find any
// prefix of them there). The child reports each step as it starts and ends;
// the next start must then hold the one amount that moment allows (either, only for a kill
// inside the step that could go either way).
TEST(PayoutUnderRandomKill, PaysOnceWhateverTheMoment) {
    std::mt19937 rng(20261224);
    const std::vector<Step> scenarios[] = {CollectSteps(), WatchedSteps()};
    for (int round = 0; round < 40; ++round) {
        const std::vector<Step>& steps = scenarios[round % 2];
        const bool queued = round % 4 >= 2;
        const std::string dir = MakeTempDir("kickback-payout");
        GameData start;
        start.SetCoins(kCoinsBefore);
        ASSERT_TRUE(SaveGameData(dir + std::string(kSaveFileName), start));

        WaitForSoundThread();
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            if (queued) kb::StartSaveWriter();
            TestGame g(TestGameOptions{.scriptedAds = true, .dataDir = dir});
            g.RunSeconds(1.0f);
            g.Ads()->FireInitialized();
            g.Ads()->SetRewardedReady(true);
            g.RunFrames(1);
            GameManager::instance->SetMetrosText(WorldXFor(kScore));
            for (size_t i = 0; i < steps.size(); ++i) {
                char c = static_cast<char>(2 * i);
                if (write(pipeFds[1], &c, 1) != 1) _exit(3);
                steps[i].act(g);
                kb::FlushSaves();
                c = static_cast<char>(2 * i + 1);
                if (write(pipeFds[1], &c, 1) != 1) _exit(3);
            }
            for (;;)
                pause();
        }
        close(pipeFds[1]);
        // From the moment the run ends, a random while (most rounds land before the end).
        pollfd p{pipeFds[0], POLLIN, 0};
        char got = -1;
        ASSERT_TRUE(poll(&p, 1, 30000) == 1 && read(pipeFds[0], &got, 1) == 1);
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 4000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        char c;
        while (read(pipeFds[0], &c, 1) == 1)
            got = c;
        close(pipeFds[0]);

        const int last = got;  // even: step last / 2 had begun; odd: step last / 2 was done
        const size_t step = static_cast<size_t>(last / 2);
        const bool inside = last % 2 == 0;
        const bool rewardedBefore = step > 0 && steps[step - 1].rewarded;
        const bool rewardedAfter = steps[step].rewarded;
        const int single = kCoinsBefore + kAmount, twice = kCoinsBefore + 2 * kAmount;
        const int coins = CoinsAtStart(dir);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed " +
                     (inside ? "inside " : "after ") + steps[step].name +
                     (queued ? ", saves queued" : ""));
        if (!inside) {
            EXPECT_EQ(coins, rewardedAfter ? twice : single);
        } else if (step == 0) {
            EXPECT_TRUE(coins == kCoinsBefore || coins == single) << coins;  // the run's end
        } else if (rewardedAfter && !rewardedBefore) {
            EXPECT_TRUE(coins == single || coins == twice) << coins;  // the reward itself
        } else {
            EXPECT_EQ(coins, rewardedBefore ? twice : single);
        }
        EXPECT_EQ(CoinsAtStart(dir), coins) << "a second start pays nothing more";
        std::filesystem::remove_all(dir);
    }
}

INSTANTIATE_TEST_SUITE_P(Results, PayoutUnderKill,
                         ::testing::Values(Scenario{"Collect", CollectSteps},
                                           Scenario{"VideoWatched", WatchedSteps},
                                           Scenario{"VideoClosedEarly", ClosedEarlySteps}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kickback::hudtest
