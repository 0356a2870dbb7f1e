// The launcher as a tester uses it: flags, a whole headless run, its save file and screenshot.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/launcher/options.hpp"
#include "game/data/save_file.hpp"
#include "platform/host/numbers.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode;
    std::string output;
};

const std::string kGame = std::string(KB_BINARY_DIR) + "/kickback";

Outcome RunCommand(const std::string& command) {
    std::string cmd = command + " 2>&1";
    Outcome o{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return o;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        o.output += buf;
    int status = pclose(p);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

Outcome Launch(const std::string& args) {
    return RunCommand(kGame + " " + args);
}

TEST(LauncherOptions, ParsesEveryFlagAndRefusesBadOnesWithOneLine) {
    ParseResult ok =
        ParseLaunchOptions({"--headless", "--data-dir", "d", "--seed", "7", "--scene", "Game",
                            "--seconds", "2.5", "--frames", "9", "--taps", "1,1.6,2.2",
                            "--screenshot", "s.png", "--size", "640x360", "--autoplay", "2"});
    ASSERT_TRUE(ok.options);
    const LaunchOptions& o = *ok.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_FLOAT_EQ(o.seconds, 2.5f);
    EXPECT_EQ(o.frames, 9);
    EXPECT_EQ(o.taps, (std::vector<float>{1, 1.6f, 2.2f}));
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.autoplay, 2);

    for (auto bad : std::vector<std::vector<std::string>>{{"--bogus"},
                                                          {"--seed"},
                                                          {"--seed", "x"},
                                                          {"--taps", "1,a"},
                                                          {"--size", "12x"},
                                                          {"--seconds", "-1"}}) {
        ParseResult r = ParseLaunchOptions(bad);
        EXPECT_FALSE(r.options) << bad[0];
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(Launcher, UnknownFlagExitsWithTwo) {
    Outcome o = Launch("--no-such-flag");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.output.find("unknown option: --no-such-flag"), std::string::npos);
    EXPECT_EQ(Launch("--headless --scene Nowhere --frames 1").exitCode, 2);
}

TEST(Launcher, HeadlessRunWithTapsEndsByItselfAndKeepsTheBest) {
    std::string dir = MakeTempDir("kickback-launch");
    std::string shot = dir + "/flight.png";
    Outcome o = Launch("--headless --data-dir " + dir +
                       " --seed 3 --scene Game --taps 1,1.6,2.2 --seconds 25 --screenshot " + shot);
    EXPECT_EQ(o.exitCode, 0) << o.output;
    auto record = LoadGameData(dir + std::string(kSaveFileName));
    ASSERT_TRUE(record) << "no save file after the run";
    EXPECT_GT(record->Best(), 0);
    EXPECT_EQ(record->GetGuns(0), 1);
    // The closing line gives the record's coins and best for scripts.
    EXPECT_NE(o.output.find("coins=" + std::to_string(record->Coins()) +
                            " best=" + kb::FormatWhole(record->Best()) + "\n"),
              std::string::npos)
        << o.output;
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GT(fs::file_size(shot), 20000u);  // a drawn frame, not an empty one
    fs::remove_all(dir);
}

TEST(Launcher, WithoutADisplayFallsBackToTheHeadlessDemoAndSaysSo) {
    std::string dir = MakeTempDir("kickback-nodisplay");
    // No display at all: the test environment's dummy video driver is taken away too.
    Outcome bare = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + kGame +
                              " --data-dir " + dir + " --seconds 25 --seed 2");
    EXPECT_EQ(bare.exitCode, 0) << bare.output;
    EXPECT_NE(bare.output.find("headless autoplay demo"), std::string::npos) << bare.output;
    auto record = LoadGameData(dir + std::string(kSaveFileName));
    ASSERT_TRUE(record);
    EXPECT_GT(record->Best(), 0);  // the demo played
    fs::remove_all(dir);
}

TEST(Launcher, OpensARealWindowUnderXvfb) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    std::string dir = MakeTempDir("kickback-window");
    std::string shot = dir + "/window.png";
    // The X and GL driver libraries keep a few allocations until exit; they are not ours, so the
    // leak check is off for this one process.
    std::string cmd =
        "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 "
        "1280x720x24' " +
        kGame + " --data-dir " + dir + " --seconds 2 --taps 1 --screenshot " + shot +
        " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GT(fs::file_size(shot), 20000u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kickback
