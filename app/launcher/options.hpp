// Command-line options of the desktop launcher.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/scenes/setup.hpp"

namespace kickback {

// A place in the window, in pixels.
struct TapPlace {
    float x = 0, y = 0;
    bool operator==(const TapPlace&) const = default;
};

// Every default of the launcher is here, and only here.
struct LaunchOptions {
    bool headless = false;
    std::string dataDir;  // empty: the platform's data folder
    uint64_t seed = 0;    // 0: from the clock
    bool seedGiven = false;
    std::string scene = kFirstScene;  // the scene the game opens with
    float seconds = -1;               // run for this much game time, then quit; -1: no limit
    int frames = -1;                  // run this many frames, then quit; -1: no limit
    std::vector<float> taps;          // game times of scripted taps, in order
    // Where each tap lands, one per entry of taps: window pixels (x right, y down from the
    // top-left corner), or nothing for wherever the pointer is.
    std::vector<std::optional<TapPlace>> tapPlaces;
    int autoplay = -1;              // the bot plays this many runs, then stops; -1: no bot
    bool autoplayAsPerson = false;  // the bot plays with a person's limits
    bool printGoals = false;        // print where each gun is won, then stop
    bool printMedals = false;       // print each gun's medal distances, then stop
    std::string screenshot;
    int width = 1280, height = 720;
    bool sizeGiven = false;
    // Lay out clear of these bands at the window's edges, window pixels, as on a phone with a
    // notch (a desktop window reports none).
    std::optional<kb::Insets> insets;
    std::string replay;       // a .kbrun file to play back
    std::string replayCode;   // a shared replay code to play back
    std::string shareReplay;  // a .kbrun file whose replay code is printed
    std::string dailyDate;    // YYYY-MM-DD: the day the DAILY button plays instead of today
    std::string board;        // the daily board's address (the build's unless given); "": none
    bool stats = false;       // print the frame-time report at exit
    bool help = false;
};

// Bounds of the numbers the launcher takes. A session longer than a year of game time is a
// typing mistake, and float game times stop telling frames apart well before that.
inline constexpr double kMaxSeconds = 365.0 * 24 * 3600;
inline constexpr int kMinSize = 64, kMaxSize = 8192;

struct ParseResult {
    std::optional<LaunchOptions> options;
    std::string error;  // one clear line when options is empty
};

ParseResult ParseLaunchOptions(const std::vector<std::string>& args);
std::string LaunchUsage();

}  // namespace kickback
