// Command-line options of the desktop launcher.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kickback {

struct LaunchOptions {
    bool headless = false;
    std::string dataDir;
    uint64_t seed = 0;  // 0: from the clock
    bool seedGiven = false;
    std::string scene;
    float seconds = -1;  // run for this much game time, then quit
    int frames = -1;     // run this many frames, then quit
    std::vector<float> taps;
    int autoplay = -1;  // fire by itself for this many runs
    std::string screenshot;
    int width = 1280, height = 720;
    bool help = false;
};

struct ParseResult {
    std::optional<LaunchOptions> options;
    std::string error;  // one clear line when options is empty
};

ParseResult ParseLaunchOptions(const std::vector<std::string>& args);
std::string LaunchUsage();

}  // namespace kickback
