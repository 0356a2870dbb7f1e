// The launcher as a tester uses it: flags, a whole headless run, its save file and screenshot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/launcher/autoplay.hpp"
#include "app/launcher/options.hpp"
#include "game/data/distances.hpp"
#include "game/data/gun_count.hpp"
#include "game/data/save_file.hpp"
#include "game/replay/gun_marks.hpp"
#include "platform/audio/null_backend.hpp"
#include "platform/files/files.hpp"
#include "platform/host/host.hpp"
#include "platform/host/numbers.hpp"
#include "platform/ui/canvas.hpp"
#include "tests/support/command.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

namespace fs = std::filesystem;

// Runs the built game as a child process and checks what a tester would see: exit status, printed
// text, and the files left behind. The option parser, a menu scene and a long bot session run
// inside the test process instead. A launch test makes a temporary folder, hands it to the game
// with --data-dir, checks the exit code, then reads the save back with LoadGameData and removes
// the folder. Refusals are expected to exit with 2, normal runs with 0. The tests share only this
// path and the small helpers, so they can run in any order.
const std::string kGame = std::string(KB_BINARY_DIR) + "/kickback";

// The arguments are pasted into a shell command as they are, so they split at spaces. Tests that
// need something in front of the game, such as env, timeout or cd, call RunCommand themselves.
CommandOutcome Launch(const std::string& args) {
    return RunCommand(kGame + " " + args);
}

TEST(LauncherOptions, ParsesEveryFlagAndRefusesBadOnesWithOneLine) {
    ParseResult ok = ParseLaunchOptions(
        {"--headless", "--data-dir",   "d",         "--seed",   "7",       "--scene",
         "Game",       "--seconds",    "2.5",       "--frames", "9",       "--taps",
         "1,1.6,2.2",  "--screenshot", "s.png",     "--size",   "640x360", "--autoplay",
         "2",          "--insets",     "47,0,47,21"});
    // An assertion that stops the test, because the next line dereferences the optional.
    ASSERT_TRUE(ok.options);
    const LaunchOptions& o = *ok.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_FLOAT_EQ(o.seconds, 2.5f);
    EXPECT_EQ(o.frames, 9);
    // Vectors compare exactly, so the parser must turn "1.6" into the same float as the literal
    // 1.6f, with no tolerance as EXPECT_FLOAT_EQ gives.
    EXPECT_EQ(o.taps, (std::vector<float>{1, 1.6f, 2.2f}));
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.autoplay, 2);
    EXPECT_EQ(o.insets, (kb::Insets{47, 0, 47, 21}));

    // One case for each way to go wrong: an unknown flag, a missing value, a value that is no
    // number, a bad entry in a list, half a size and a negative time.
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
    CommandOutcome o = Launch("--no-such-flag");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.output.find("unknown option: --no-such-flag"), std::string::npos);
    // A scene that does not exist gives the same status as a bad flag. The frame limit keeps the
    // run short should the name ever be accepted.
    EXPECT_EQ(Launch("--headless --scene Nowhere --frames 1").exitCode, 2);
}

TEST(Launcher, HeadlessRunWithTapsEndsByItselfAndKeepsTheBest) {
    std::string dir = MakeTempDir("kickback-launch");
    std::string shot = dir + "/flight.png";
    CommandOutcome o =
        Launch("--headless --data-dir " + dir +
               " --seed 3 --scene Game --taps 1,1.6,2.2 --seconds 25 --screenshot " + shot);
    EXPECT_EQ(o.exitCode, 0) << o.output;
    // The folder and kSaveFileName are joined without a slash, so the constant has to bring its
    // own. Joins with literal names elsewhere write the slash out.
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

TEST(Launcher, HeadlessOpensNeitherTheMixerNorTheImageLibraryButAScreenshotOpensTheOne) {
    // The dynamic loader names every library it maps (glibc's LD_DEBUG).
    std::string dir = MakeTempDir("kickback-libraries");
    struct Case {
        std::string args;
        bool image;
    };
    const Case cases[] = {
        {"--headless --frames 3", false},
        {"--headless --frames 3 --screenshot " + dir + "/shot.png", true},
    };
    for (const Case& c : cases) {
        // LD_DEBUG has to stand before the program name to be set for that process, which is why
        // this goes through RunCommand and not Launch.
        CommandOutcome o =
            RunCommand("LD_DEBUG=files " + kGame + " --data-dir " + dir + " " + c.args);
        EXPECT_EQ(o.exitCode, 0) << c.args;
        // SDL itself must show up in the trace. Without this check, a loader that printed nothing
        // would make the missing mixer below look like a pass.
        EXPECT_NE(o.output.find("libSDL2-2.0.so"), std::string::npos) << "no loader output";
        EXPECT_EQ(o.output.find("libSDL2_mixer"), std::string::npos) << c.args;
        // Compares presence with the expected flag, so the plain run must not load the image
        // library and the screenshot run must.
        EXPECT_EQ(o.output.find("libSDL2_image") != std::string::npos, c.image) << c.args;
    }
    EXPECT_TRUE(fs::exists(dir + "/shot.png"));
    fs::remove_all(dir);
}

TEST(Launcher, StatsPrintTheFrameTimesAtExit) {
    std::string dir = MakeTempDir("kickback-stats");
    CommandOutcome with = Launch("--headless --frames 30 --stats --data-dir " + dir);
    EXPECT_EQ(with.exitCode, 0) << with.output;
    // The newlines anchor the text to a whole line: "\nframes: 30\n" does not match "frames: 300"
    // or a longer line that ends the same way.
    for (const char* line : {"\nframes: 30\n", "frame time: p50 ",
                             "mean per frame by phase: ", "\nframes over 16.7 ms: "})
        EXPECT_NE(with.output.find(line), std::string::npos) << line << "\n" << with.output;
    // The same run without the flag, to show that the times are printed on request only.
    CommandOutcome without = Launch("--headless --frames 30 --data-dir " + dir);
    EXPECT_EQ(without.output.find("frame time"), std::string::npos) << without.output;
    fs::remove_all(dir);
}

TEST(Launcher, TapsWithAPlaceReachTheMenusButtons) {
    // Where the upgrade screen draws its play button in the launcher's default window.
    std::optional<kb::Vec2> play;
    {
        TestGame menu({.scene = "Update", .draw = true});
        menu.RunFrames(2);
        ASSERT_NE(menu.Find("BtnPlay"), nullptr);
        // Keeps the position by value, so it outlives the menu, which is destroyed at the end of
        // this block before the game is launched.
        play = kb::Canvas::ScreenCentreOf(*menu.Find("BtnPlay"));
    }
    ASSERT_TRUE(play);
    // to_string writes plain decimals such as 640.000000, a form the T@X,Y syntax accepts.
    const std::string at = std::to_string(play->x) + "," + std::to_string(play->y);
    // A press on the button starts a run, which the later taps fly; taps without a place never
    // leave the menu.
    struct Case {
        std::string taps;
        bool flies;
    };
    for (const Case& c : {Case{"1@" + at + ",3,3.6,4.2", true}, Case{"1,3,3.6,4.2", false}}) {
        const std::string dir = MakeTempDir("kickback-placed");
        const CommandOutcome o =
            Launch("--headless --seed 3 --data-dir " + dir + " --taps " + c.taps + " --seconds 12");
        EXPECT_EQ(o.exitCode, 0) << o.output;
        // A session that never flies reports "this run 0m". Finding that text must therefore be
        // the opposite of c.flies, and the second case proves that the text really appears when
        // nothing flew.
        EXPECT_EQ(o.output.find("this run 0m") == std::string::npos, c.flies) << c.taps << "\n"
                                                                              << o.output;
        fs::remove_all(dir);
    }
}

TEST(Launcher, ADataDirThatIsNoFolderIsRefusedWithTheReason) {
    const std::string dir = MakeTempDir("kickback-datadir");
    // The target comes first and the link second. The target is never created, so the link
    // dangles.
    fs::create_symlink(dir + "/nowhere", dir + "/dangling");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // first launch.
    std::ofstream(dir + "/file") << "x";
    struct Case {
        std::string dataDir;
        std::string says;
    };
    const Case cases[] = {
        {dir + "/dangling", "cannot use data folder " + dir + "/dangling: it is a link to " + dir +
                                "/nowhere, which does not exist"},
        {dir + "/file", "cannot use data folder " + dir + "/file: it is not a folder"},
    };
    for (const Case& c : cases) {
        const CommandOutcome o = Launch("--headless --data-dir " + c.dataDir + " --frames 1");
        EXPECT_EQ(o.exitCode, 2) << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
        // This is the system's text for EEXIST, which making a folder over a file or a dangling
        // link would give. The player must get the real reason instead.
        EXPECT_EQ(o.output.find("File exists"), std::string::npos) << o.output;
    }
    // The refusal must not have created the folder the link points to.
    EXPECT_FALSE(fs::exists(dir + "/nowhere"));
    fs::remove_all(dir);
}

TEST(Launcher, WithoutADisplayFallsBackToTheHeadlessDemoAndSaysSo) {
    // The command below passes no --headless: the game has to find out for itself that it cannot
    // open a window.
    std::string dir = MakeTempDir("kickback-nodisplay");
    // No display at all: the test environment's dummy video driver is taken away too.
    CommandOutcome bare = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                     kGame + " --data-dir " + dir + " --seconds 25 --seed 2");
    EXPECT_EQ(bare.exitCode, 0) << bare.output;
    EXPECT_NE(bare.output.find("headless autoplay demo"), std::string::npos) << bare.output;
    auto record = LoadGameData(dir + std::string(kSaveFileName));
    ASSERT_TRUE(record);
    EXPECT_GT(record->Best(), 0);  // the demo played
    fs::remove_all(dir);
}

TEST(Launcher, OpensARealWindowUnderXvfb) {
    // The shell's "command -v" gives a non-zero status when the tool is missing, and the test is
    // then skipped, not failed.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    std::string dir = MakeTempDir("kickback-window");
    std::string shot = dir + "/window.png";
    // The X and GL driver libraries keep a few allocations until exit; they are not ours, so the
    // leak check is off for this one process.
    // No session bus: SDL's D-Bus library would launch one by forking the threaded game, and under
    // AddressSanitizer that child can deadlock before it runs anything.
    std::string cmd =
        "env -u SDL_VIDEODRIVER DBUS_SESSION_BUS_ADDRESS=disabled: ASAN_OPTIONS=detect_leaks=0 "
        "xvfb-run -a -s '-screen 0 "
        "1280x720x24' " +
        kGame + " --data-dir " + dir + " --seconds 2 --taps 1 --screenshot " + shot +
        " >/dev/null 2>&1";
    // Zero means that the shell ran and the game under xvfb-run exited with 0. The output is
    // thrown away, so the status and the screenshot are all there is to judge by.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GT(fs::file_size(shot), 20000u);
    fs::remove_all(dir);
}

TEST(LauncherOptions, NumbersMustBeFiniteInRangeAndTapsInOrder) {
    // The failure messages below print args[0] and args[1], so a case needs at least two
    // arguments.
    struct Case {
        std::vector<std::string> args;
        const char* says;  // part of the one-line reason
    };
    // The times cover different failures. 1e40 is a number but too large for a float, which ends
    // near 3.4e38; 4e7 fits a float but lies above 31536000, which is accepted further down. "2s"
    // starts like a number and must still be refused for what follows it. In "1,3,2.2" the 2.2 is
    // named because it is less than the 3 before it.
    const Case cases[] = {
        {{"--seconds", "nan"}, "nan is not a time"},
        {{"--seconds", "inf"}, "inf is not a time"},
        {{"--seconds", "-inf"}, "-inf"},
        {{"--seconds", "1e40"}, "1e40 is not a time"},
        {{"--seconds", "4e7"}, "4e7 is not a time"},
        {{"--seconds", "2s"}, "not a number: 2s"},
        {{"--taps", "1,nan,3"}, "--taps: nan is not a time"},
        {{"--taps", "1,inf"}, "--taps: inf is not a time"},
        {{"--taps", "1,3,2.2"}, "--taps: 2.2 comes after a later time"},
        {{"--taps", ","}, "--taps"},
        {{"--taps", "1,2,"}, "--taps: an empty entry in 1,2,"},
        {{"--taps", "1,,2"}, "--taps: an empty entry"},
        {{"--taps", ",1"}, "--taps: an empty entry"},
        {{"--taps", "1@640"}, "--taps: 1@640 needs a place as T@X,Y"},
        {{"--taps", "1@640,"}, "needs a place as T@X,Y"},
        {{"--taps", "1@-5,3"}, "--taps: 1@-5,3 needs a place of whole or decimal pixels"},
        {{"--taps", "1@x,3"}, "needs a place"},
        {{"--taps", "1@5,nan"}, "needs a place"},
        {{"--taps", "1@5,3@4"}, "needs a place"},
        {{"--taps", "@5,3"}, "--taps: not a number"},
        {{"--taps", "1@1280,3"}, "--taps: the place 1280,3 is outside the 1280x720 window"},
        {{"--taps", "1@5,100", "--size", "200x100"}, "outside the 200x100 window"},
        {{"--taps", "2@5,3,1"}, "--taps: 1 comes after a later time"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "1e3"}, "--frames"},
        {{"--autoplay", "nan"}, "--autoplay"},
        {{"--autoplay", "-2"}, "--autoplay"},
        {{"--seed", "-1"}, "--seed"},
        {{"--size", "nanxnan"}, "--size"},
        {{"--size", "63x100"}, "--size"},
        {{"--size", "100x9000"}, "--size"},
        {{"--insets", "47,0,47"}, "--insets needs L,T,R,B"},
        {{"--insets", "47,0,47,21,3"}, "--insets"},
        {{"--insets", "47,-1,47,21"}, "--insets"},
        {{"--insets", "47,,47,21"}, "--insets"},
        {{"--insets", "47,0,47,9000"}, "--insets"},
        {{"--scene", ""}, "--scene"},
        {{"--autoplay-as", "robot"}, "--autoplay-as"},
    };
    // A comma separates taps and also X from Y, so "2@5,3,1" is a tap at time 2 on place 5,3
    // followed by a tap at time 1, which is out of order. Places count from 0, so X 1280 is just
    // outside a window 1280 wide. In "1@5,100" with --size 200x100 the size comes after the taps,
    // so a place can be checked against the window only once all flags are read.
    for (const Case& c : cases) {
        const ParseResult r = ParseLaunchOptions(c.args);
        EXPECT_FALSE(r.options) << c.args[0] << " " << c.args[1];
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.args[1] << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
    // Equal times are in order; the edges of the ranges are allowed.
    const ParseResult ok = ParseLaunchOptions(
        {"--taps", "0,1,1,2.5", "--seconds", "31536000", "--frames", "0", "--autoplay", "0"});
    ASSERT_TRUE(ok.options) << ok.error;
    EXPECT_EQ(ok.options->taps, (std::vector<float>{0, 1, 1, 2.5f}));
    // A tap may name its place in window pixels; the others land where the pointer is.
    const ParseResult placed = ParseLaunchOptions({"--taps", "1,1.5@640,359.5,2,3@0,0"});
    ASSERT_TRUE(placed.options) << placed.error;
    // The text "1,1.5@640,359.5,2,3@0,0" splits into 1, 1.5 at 640,359.5, then 2, then 3 at 0,0.
    // The number after a place's X is its Y, never a new time.
    EXPECT_EQ(placed.options->taps, (std::vector<float>{1, 1.5f, 2, 3}));
    // tapPlaces runs parallel to taps: entry i belongs to tap i, and a tap without a place holds
    // nullopt so that the indexes stay in step. The corner 0,0 is a real place, distinct from
    // none.
    EXPECT_EQ(placed.options->tapPlaces,
              (std::vector<std::optional<TapPlace>>{std::nullopt, TapPlace{640, 359.5f},
                                                    std::nullopt, TapPlace{0, 0}}));
    // 31536000 is exactly representable as a float, so comparing without a tolerance is sound.
    EXPECT_EQ(ok.options->seconds, 31536000.0f);
    EXPECT_EQ(ParseLaunchOptions({"--seconds", "5", "--seconds", "7"}).options->seconds, 7.0f)
        << "the last one wins";
    EXPECT_TRUE(ParseLaunchOptions({"--help"}).options->help);
    EXPECT_TRUE(ParseLaunchOptions({"-h"}).options->help);
    EXPECT_EQ(ParseLaunchOptions({}).options->scene, "Update") << "the default start scene";
}

TEST(LauncherOptions, HelpListsEveryFlag) {
    const std::string help = LaunchUsage();
    // The list is written by hand, so a new flag is checked only once it is added here.
    for (const char* flag :
         {"--headless", "--data-dir", "--seed", "--scene", "--seconds", "--frames", "--taps",
          "--autoplay", "--autoplay-as", "--goals", "--medals", "--screenshot", "--size",
          "--insets", "--stats", "--help"}) {
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    }
}

TEST(Launcher, GoalsPrintsWhereEachGunIsWonAndStartsNoGame) {
    // For scripts that report on the progression: the game's own table and metres factor, one
    // line a gun, with no data folder needed.
    const CommandOutcome o = Launch("--goals");
    EXPECT_EQ(o.exitCode, 0);
    std::istringstream out(o.output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    // Eight goals for the eight guns after the first; the table's last end wins nothing.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kGunCount - 1)) << o.output;
    // A fixed line beside the computed ones. The loop below takes its numbers from the same table
    // as the game and would follow a change to it; this one fails if the first goal stops being
    // 115 units or 87 metres.
    EXPECT_EQ(lines.front(), "gun=2 goal_x=115 goal_metres=87");
    for (size_t i = 0; i < lines.size(); ++i) {
        const int x = kStageEnds[i];
        // Metres are rounded up, so the whole number printed is never short of the goal. Index 0
        // belongs to gun 2, because the first gun has no goal to reach.
        const std::string metres =
            std::to_string(static_cast<int>(std::ceil(static_cast<double>(x) * kMetresPerUnit)));
        EXPECT_EQ(lines[i], "gun=" + std::to_string(i + 2) + " goal_x=" + std::to_string(x) +
                                " goal_metres=" + metres);
    }
    const CommandOutcome medals = Launch("--medals");
    EXPECT_EQ(medals.exitCode, 0);
    std::istringstream mout(medals.output);
    std::vector<std::string> medalLines;
    for (std::string line; std::getline(mout, line);)
        medalLines.push_back(line);
    // Medals have one line for each gun, the first included, so there is one line more than for
    // the goals.
    ASSERT_EQ(medalLines.size(), static_cast<size_t>(kGunCount)) << medals.output;
    // Guns are numbered from 1 in the text and from 0 in the table, so the last gun is at
    // kGunCount - 1.
    const auto& ray = kMedalMetres[kGunCount - 1];
    EXPECT_EQ(medalLines.back(),
              "gun=" + std::to_string(kGunCount) + " bronze=" + std::to_string(ray[0]) +
                  " silver=" + std::to_string(ray[1]) + " gold=" + std::to_string(ray[2]));
    EXPECT_TRUE(ParseLaunchOptions({"--autoplay-as", "person"}).options->autoplayAsPerson);
    EXPECT_FALSE(ParseLaunchOptions({"--autoplay-as", "exact"}).options->autoplayAsPerson);
}

TEST(Launcher, NonFiniteNumbersAreRefusedAtOnce) {
    // NaN compares false with every time and infinity is never reached, so a run given either as
    // its limit would not end. The whole program has to refuse them before it plays.
    for (const char* args : {"--headless --seconds nan", "--headless --seconds inf",
                             "--headless --taps 1,nan --seconds 5", "--headless --taps 3,1"}) {
        // timeout turns a game that runs forever into exit status 124.
        const CommandOutcome o = RunCommand("timeout 20 " + kGame + " " + args);
        EXPECT_EQ(o.exitCode, 2) << args << "\n" << o.output;
        EXPECT_NE(o.output.find("kickback: --"), std::string::npos) << o.output;
    }
}

TEST(Launcher, ASecondGameOnTheSameFolderIsRefused) {
    const std::string dir = MakeTempDir("kickback-locked");
    {
        // This process plays the first game.
        kb::LockAttempt first = kb::TryLockFolder(dir);
        ASSERT_TRUE(first.lock.Held());
        const CommandOutcome o =
            Launch("--headless --data-dir " + dir + " --scene Game --seconds 2");
        EXPECT_EQ(o.exitCode, 2) << o.output;
        EXPECT_NE(o.output.find("another Kickback is running on the data folder " + dir),
                  std::string::npos)
            << o.output;
        EXPECT_FALSE(fs::exists(dir + std::string(kSaveFileName))) << "it wrote nothing";
    }
    // Once the first game is gone the folder is free again.
    EXPECT_EQ(Launch("--headless --data-dir " + dir + " --scene Game --seconds 2").exitCode, 0);
    fs::remove_all(dir);
}

TEST(Launcher, ASecondGameReachingTheSaveThroughALinkIsRefused) {
    // A/test3.dat -> B/test3.dat: a game on B and one on A would write the same save.
    const std::string dir = MakeTempDir("kickback-linked");
    fs::create_directory(dir + "/A");
    fs::create_directory(dir + "/B");
    // The save has to exist in B first, so that the link made next leads to a real file.
    ASSERT_TRUE(SaveGameData(dir + "/B/test3.dat", GameData{}));
    fs::create_symlink(dir + "/B/test3.dat", dir + "/A/test3.dat");
    for (const char* held : {"/B", "/A"}) {
        // Takes the path of the save, not of a folder. With A held, the lock must also cover B,
        // where the link leads, or the game launched on B would start.
        kb::LockAttempt first = kb::TryLockFoldersOf(dir + held + "/test3.dat");
        ASSERT_TRUE(first.lock.Held()) << first.reason;
        // Wrapped in a string because comparing two char pointers would compare addresses, not
        // text.
        const char* other = std::string(held) == "/B" ? "/A" : "/B";
        const CommandOutcome o =
            Launch("--headless --data-dir " + dir + other + " --scene Game --seconds 1");
        EXPECT_EQ(o.exitCode, 2) << held << ": " << o.output;
        // The message names B in both rounds, whichever folder the game was given, since that is
        // where the shared save really lies.
        EXPECT_NE(o.output.find("another Kickback is running on the data folder " + dir + "/B"),
                  std::string::npos)
            << o.output;
    }
    fs::remove_all(dir);
}

TEST(Launcher, AnEmptyOrRelativeXdgDataHomeIsIgnored) {
    for (const char* xdg : {"", "relative/data"}) {
        const std::string home = MakeTempDir("kickback-home");
        const CommandOutcome o =
            RunCommand("cd " + home + " && env XDG_DATA_HOME='" + xdg + "' HOME=" + home + " " +
                       kGame + " --headless --scene Game --taps 1 " + "--seconds 4");
        EXPECT_EQ(o.exitCode, 0) << o.output;
        // With the variable ignored, the path falls back to .local/share under HOME.
        EXPECT_TRUE(fs::exists(home + "/.local/share/Kickback/Kickback/test3.dat"))
            << "XDG_DATA_HOME='" << xdg << "'";
        EXPECT_FALSE(fs::exists(home + "/relative")) << "nothing relative to the current folder";
        fs::remove_all(home);
    }
}

TEST(Launcher, WithoutAnyDataFolderItRefusesToStart) {
    const std::string dir = MakeTempDir("kickback-nohome");
    // The game starts in an empty folder, so anything it saved to the current folder would show up
    // there.
    const CommandOutcome o = RunCommand("cd " + dir + " && env -u HOME -u XDG_DATA_HOME " + kGame +
                                        " --headless --scene Game --seconds 2");
    EXPECT_EQ(o.exitCode, 2) << o.output;
    // The message has to name the flag that gets the player out of this.
    EXPECT_NE(o.output.find("--data-dir"), std::string::npos) << o.output;
    EXPECT_TRUE(fs::is_empty(dir)) << "nothing saved into the current folder";
    fs::remove_all(dir);
}

std::string Slurp(const std::string& path) {
    auto b = kb::ReadWholeFile(path);
    return b ? std::string(b->begin(), b->end()) : "<none>";
}

TEST(Launcher, ASaveThatDoesNotLoadIsKeptAsideAndTheGameStartsFresh) {
    const std::string dir = MakeTempDir("kickback-broken");
    const std::string save = dir + std::string(kSaveFileName);
    GameData good;
    good.SetCoins(4321);
    const std::vector<uint8_t> whole = EncodeGameData(good);
    const std::string cut(whole.begin(), whole.end() - 1);  // the last byte missing
    for (int launch = 1; launch <= 4; ++launch) {
        // The digit takes the place of the missing byte, so the file has its full length again but
        // a wrong ending, and each launch's broken file can be told apart. Writing it replaces the
        // good record that the launch before had saved.
        std::ofstream(save, std::ios::binary) << cut << launch;
        const CommandOutcome o =
            Launch("--headless --data-dir " + dir + " --scene Game --seconds 2");
        EXPECT_EQ(o.exitCode, 0) << o.output;
        EXPECT_NE(o.output.find("kept it as " + save + ".bad"), std::string::npos) << o.output;
        EXPECT_EQ(Slurp(save + ".bad"), cut + std::to_string(launch));
        auto fresh = LoadGameData(save);
        ASSERT_TRUE(fresh) << "the game saved a whole new record";
        // Zero and not 4321: nothing is taken over from the broken record.
        EXPECT_EQ(fresh->Coins(), 0);
    }
    // The last three broken files are kept; the fourth launch says which one made room.
    EXPECT_EQ(Slurp(save + ".bad.1"), cut + "3");
    EXPECT_EQ(Slurp(save + ".bad.2"), cut + "2");
    EXPECT_FALSE(fs::exists(save + ".bad.3"));
    fs::remove_all(dir);
}

TEST(Launcher, ASaveItMayNotReadOrAFifoIsLeftAloneAndTheGamePlays) {
    // Root can read a file whatever its mode, so the game has to run as another user for the
    // refusal to happen, and only root can switch to one.
    if (geteuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs root to play as another user";
    }
    const std::string dir = MakeTempDir("kickback-unreadable");
    const std::string save = dir + std::string(kSaveFileName);
    GameData stored;
    stored.SetBest(119);
    ASSERT_TRUE(SaveGameData(save, stored));
    // The folder is open to everyone while the save is for its owner alone. The other user can
    // enter and write there, so only the save's own mode stands in the way, and the game could
    // even replace the file if it tried.
    fs::permissions(dir, fs::perms::all);
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);
    const std::string before = Slurp(save);
    const CommandOutcome o =
        RunCommand("timeout 60 setpriv --reuid=65534 --regid=65534 --clear-groups " + kGame +
                   " --headless --data-dir " + dir + " --scene Game --taps 1,1.6,2.2 --seconds 12");
    EXPECT_EQ(o.exitCode, 0) << o.output;
    EXPECT_NE(o.output.find("Permission denied"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("playing without saving"), std::string::npos) << o.output;
    EXPECT_EQ(Slurp(save), before);

    fs::remove(save);
    // The regular save is removed first because mkfifo fails on a name that exists. Opening a fifo
    // to read normally waits for a writer, so a game that tried would hang until timeout ends it
    // with a non-zero status.
    ASSERT_EQ(mkfifo(save.c_str(), 0600), 0);
    const CommandOutcome fifo = RunCommand("timeout 60 " + kGame + " --headless --data-dir " + dir +
                                           " --scene Game --seconds 2");
    EXPECT_EQ(fifo.exitCode, 0) << fifo.output;
    EXPECT_NE(fifo.output.find("not a regular file"), std::string::npos) << fifo.output;
    // Still a fifo, so the game did not put a save in its place either.
    EXPECT_TRUE(fs::is_fifo(save));
    fs::remove_all(dir);
}

TEST(Launcher, AStartRemovesTheTemporaryAKilledSaveLeft) {
    const std::string dir = MakeTempDir("kickback-leftover");
    const std::string save = dir + std::string(kSaveFileName);
    GameData stored;
    stored.SetCoins(55);
    ASSERT_TRUE(SaveGameData(save, stored));
    // TempPathFor gives the very name the game's own save writes to, so the leftover lies where a
    // killed save would have left it.
    std::ofstream(kb::TempPathFor(save), std::ios::binary) << "half a save";
    const CommandOutcome o = Launch("--headless --data-dir " + dir + " --scene Game --seconds 2");
    EXPECT_EQ(o.exitCode, 0) << o.output;
    EXPECT_FALSE(fs::exists(kb::TempPathFor(save)));
    // The finished save still counts: the half-written one was neither loaded nor moved over it.
    EXPECT_EQ(LoadGameData(save)->Coins(), 55);
    fs::remove_all(dir);
}

TEST(LongSession, WithoutASoundDeviceVoicesAndTheRecordStayFlat) {
    // The whole game headless, the bot playing run after run, as `--autoplay` does.
    TestGame game({.seed = 5});
    kb::NullAudioBackend& audio = game.Audio();
    ASSERT_EQ(game.Host().SceneName(), "Game");
    // The limit of runs is set far above what the loop is expected to reach, so the frame count
    // decides when the session ends.
    Autoplay bot(1000);
    int mostPlaying = 0;
    // 36000 frames, which is ten minutes at 60 frames a second.
    for (int frame = 0; frame < 60 * 600; ++frame) {
        // The bot acts before the frame is run, so that the frame already sees its input.
        bot.BeforeFrame(game.Host());
        game.RunFrames(1);
        // The peak is taken after each frame, because a count at the end would miss voices that
        // piled up and stopped earlier.
        mostPlaying = std::max(mostPlaying, audio.PlayingCount());
    }
    EXPECT_GE(bot.RunsPlayed(), 5);
    // With whichever gun: the bot takes each new one from the armory.
    int shots = 0;
    for (int gun = 1; gun <= kGunCount; ++gun)
        shots += audio.CountPlayed("shot" + std::to_string(gun));
    EXPECT_GE(shots, 20) << "the bot fired";
    EXPECT_LE(mostPlaying, 40) << "finished one-shots are over";
    // The list of played sounds must stay within its limit however long the session lasts.
    EXPECT_LE(audio.Played().size(), kb::NullAudioBackend::kRecordLimit);
}

}  // namespace
}  // namespace kickback
