// F11 in a real window under a bare X server (no window manager): the view fills the screen, and
// a second F11 brings the window back as it was. Once, the view stayed drawn for the old size in
// one corner of the screen, and the second press did not mend it.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

namespace fs = std::filesystem;

const std::string kGame = std::string(KB_BINARY_DIR) + "/kickback";

struct Shot {
    int width = 0, height = 0;
    double blackShare = 1;  // of the pixels, those (nearly) black
};

Shot Load(const std::string& path) {
    Shot s;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return s;
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!img) return s;
    s.width = img->w;
    s.height = img->h;
    long black = 0;
    for (int y = 0; y < img->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(img->pixels) + y * img->pitch;
        for (int x = 0; x < img->w; ++x)
            if (row[x * 4] < 8 && row[x * 4 + 1] < 8 && row[x * 4 + 2] < 8) ++black;
    }
    s.blackShare = static_cast<double>(black) / (static_cast<double>(img->w) * img->h);
    SDL_FreeSurface(img);
    return s;
}

// Runs the game in an 800x450 window on a 1280x720 screen, pressing F11 `presses` times, each
// once the window stands at the size the press before gave it; then a few frames at the last
// size, and the game is asked to quit (SDL turns SIGTERM into a quit), which writes the
// screenshot. The run's own limit only stops a game that was never asked.
Shot RunWithF11(int presses, const std::string& dir) {
    std::string shot = dir + "/shot-" + std::to_string(presses) + ".png";
    std::string script =
        "w=$(xdotool search --sync --onlyvisible --name Kickback | head -1); "
        "at() { xdotool getwindowgeometry \"$w\" | grep -q \"Geometry: $1\"; }; "
        "await() { i=0; while ! at $1; do i=$((i+1)); [ $i -gt 600 ] && return; sleep 0.05; "
        "done; }; ";
    for (int i = 0; i < presses; ++i)
        script += std::string("xdotool key --window \"$w\" F11; await ") +
                  (i % 2 == 0 ? "1280x720" : "800x450") + "; ";
    script += "sleep 0.5; ";
    // The X and GL driver libraries keep a few allocations until exit; not ours.
    // No session bus: SDL's D-Bus library would launch one by forking the threaded game, and under
    // AddressSanitizer that child can deadlock before it runs anything.
    std::string cmd =
        "env -u SDL_VIDEODRIVER DBUS_SESSION_BUS_ADDRESS=disabled: ASAN_OPTIONS=detect_leaks=0 "
        "xvfb-run -a -s '-screen 0 1280x720x24' sh -c '" +
        kGame + " --size 800x450 --data-dir " + dir + " --seconds 120 --screenshot " + shot +
        " & g=$!; " + script + "kill -TERM $g; wait $g' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return Load(shot);
}

bool HaveTools() {
    return std::system(
               "command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") == 0;
}

TEST(FullScreen, F11FillsTheScreenAndASecondBringsTheWindowBack) {
    if (!HaveTools()) GTEST_SKIP() << "needs xvfb-run and xdotool";
    std::string dir = MakeTempDir("kickback-f11");
    Shot full = RunWithF11(1, dir);
    EXPECT_EQ(full.width, 1280);
    EXPECT_EQ(full.height, 720);
    EXPECT_LT(full.blackShare, 0.01);
    Shot back = RunWithF11(2, dir);
    EXPECT_EQ(back.width, 800);
    EXPECT_EQ(back.height, 450);
    EXPECT_LT(back.blackShare, 0.01);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kickback
