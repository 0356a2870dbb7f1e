// The desktop launcher: a window you can play in, or the whole game headless for tests and demos.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/launcher/autoplay.hpp"
#include "app/launcher/options.hpp"
#include "game/data/distances.hpp"
#include "game/data/save_file.hpp"
#include "game/data/save_load.hpp"
#include "game/run/game_manager.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "platform/host/numbers.hpp"
#include "platform/render/renderer.hpp"

using kickback::LaunchOptions;

namespace {

uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::unique_ptr<kb::Host> MakeHost(const LaunchOptions& o, bool headless, bool& windowOk) {
    uint64_t seed = o.seedGiven ? o.seed : ClockSeed();
    auto host = std::make_unique<kb::Host>(kb::HostConfig{.seed = seed});
    kickback::GameSetup setup;
    // The local ad network draws from its own generator, so ads never change a replayed run.
    setup.adSeed = seed ^ 0x9e3779b97f4a7c15ull;
    setup.headless = headless;
    setup.width = o.width;
    setup.height = o.height;
    windowOk = kickback::InstallGame(*host, setup);
    return host;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    kickback::ParseResult parsed = kickback::ParseLaunchOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "kickback: %s\nkickback --help lists every option\n",
                     parsed.error.c_str());
        return 2;
    }
    LaunchOptions o = *parsed.options;
    if (o.help) {
        std::printf("%s", kickback::LaunchUsage().c_str());
        return 0;
    }
    if (o.printGoals) {
        // For scripts that report on the progression (scripts/balance): the game's own numbers.
        for (size_t i = 0; i < kickback::kStageEnds.size(); ++i) {
            const float x = static_cast<float>(kickback::kStageEnds[i]);
            std::printf("gun=%zu goal_x=%d goal_metres=%s\n", i + 2, kickback::kStageEnds[i],
                        kb::FormatWhole(x * kickback::kMetresPerUnit).c_str());
        }
        return 0;
    }
    if (!o.dataDir.empty()) {
        if (std::string why = kb::EnsureFolder(o.dataDir); !why.empty()) {
            std::fprintf(stderr, "kickback: cannot use data folder %s: %s\n", o.dataDir.c_str(),
                         why.c_str());
            return 2;
        }
        std::error_code ec;
        kb::SetPersistentDataPath(std::filesystem::absolute(o.dataDir, ec).string());
    }
    const std::string dataFolder = kb::PersistentDataPath();
    if (dataFolder.empty()) {
        // Saving into whatever folder the game was started from would scatter the progress.
        std::fprintf(stderr,
                     "kickback: neither HOME nor XDG_DATA_HOME names a folder, so there is no "
                     "data folder; give one with --data-dir DIR\n");
        return 2;
    }
    // One game per data folder: each writes its whole record, so a second one would overwrite
    // the first one's progress. The folder a save link leads into is held too, so that two games
    // cannot reach one save by two ways. Held until the process ends.
    kb::LockAttempt lock = kb::TryLockFoldersOf(kickback::SaveFilePath());
    if (!lock.lock.Held()) {
        if (lock.busy) {
            std::fprintf(stderr, "kickback: another Kickback is running on the data folder %s\n",
                         lock.busyFolder.c_str());
        } else {
            std::fprintf(stderr, "kickback: cannot use data folder %s: %s\n", dataFolder.c_str(),
                         lock.reason.c_str());
        }
        return 2;
    }

    bool windowOk = true;
    std::unique_ptr<kb::Host> host = MakeHost(o, o.headless, windowOk);
    if (!o.headless && !windowOk) {
        std::printf("kickback: no display could be opened; running the headless autoplay demo\n");
        o.headless = true;
        if (o.autoplay < 0 && o.taps.empty()) o.autoplay = 3;
        host = MakeHost(o, true, windowOk);
    }
    // The bot stops by itself when its runs are done; anything else headless needs an end.
    if (o.headless && o.seconds < 0 && o.frames < 0 && o.autoplay < 0) {
        o.seconds = 60;
        std::printf("kickback: headless with no --seconds or --frames; stopping after 60 s\n");
    }

    const std::string& scene = o.scene;
    if (!host->LoadSceneNow(scene)) {
        std::fprintf(stderr, "kickback: unknown scene: %s\n", scene.c_str());
        return 2;
    }

    // The frame-time report closes the output whichever way the session ends.
    struct StatsAtExit {
        const kb::Host* host = nullptr;
        ~StatsAtExit() {
            if (host) std::printf("%s", host->FrameTimes().Report().c_str());
        }
    } statsAtExit;
    if (o.stats) {
        host->MeasureFrames(true);
        statsAtExit.host = host.get();
    }

    // Headless, only the frame that becomes the screenshot is drawn.
    auto* renderer = host->FindService<kb::Renderer>();
    if (renderer && o.headless) renderer->SetDrawing(false);

    std::unique_ptr<kickback::Autoplay> bot;
    if (o.autoplay >= 0) {
        const uint64_t botSeed = (o.seedGiven ? o.seed : ClockSeed()) ^ 0x5851f42d4c957f2dull;
        bot = std::make_unique<kickback::Autoplay>(
            o.autoplay,
            [](const std::string& line) {
                // One line a run, out as it is made, so that a script can follow a long session.
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            },
            o.autoplayAsPerson ? kickback::BotMode::Person : kickback::BotMode::Exact, botSeed);
    }

    const float fixedFrame = 1.0f / 60.0f;
    size_t nextTap = 0;
    int frames = 0;
    auto last = std::chrono::steady_clock::now();
    while (!host->QuitRequested()) {
        if (o.frames >= 0 && frames >= o.frames) break;
        if (o.seconds >= 0 && host->Time() + fixedFrame * 0.5 > o.seconds) break;
        float dt = fixedFrame;
        if (!o.headless) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (dt <= 0) dt = 0.001f;
        }
        double frameTime = host->Time() + dt;
        while (nextTap < o.taps.size() && o.taps[nextTap] <= frameTime + 1e-6) {
            // A tap with a place lands there; one without lands wherever the pointer is. Either
            // is a press and release in one frame, a whole click.
            if (nextTap < o.tapPlaces.size() && o.tapPlaces[nextTap]) {
                host->Input().pointerPixels = {o.tapPlaces[nextTap]->x, o.tapPlaces[nextTap]->y};
            }
            host->Input().pointerDown = true;
            ++nextTap;
        }
        if (bot) {
            bot->BeforeFrame(*host);
            if (bot->Finished()) break;
            if (bot->Stuck()) {
                std::fprintf(stderr, "kickback: autoplay stopped after %d runs: %s\n",
                             bot->RunsPlayed(), bot->StuckReason().c_str());
                return 1;
            }
        }
        host->RunFrame(dt);
        ++frames;
        if (!o.headless && dt < 0.004f) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // The bot's summary closes its output; any other headless session ends with this line.
    if (o.headless && !bot) {
        float score =
            kickback::GameManager::instance ? kickback::GameManager::instance->GetScore() : 0;
        float best =
            kickback::SaveLoad::instance ? kickback::SaveLoad::instance->gameData.Best() : 0;
        int coins =
            kickback::SaveLoad::instance ? kickback::SaveLoad::instance->gameData.Coins() : 0;
        // The record's coins and best, as key=value for scripts that check a run.
        std::printf("kickback: %d frames, %.1f s; this run %sm, best %sm; coins=%d best=%s\n",
                    frames, host->Time(), kb::FormatWhole(score).c_str(),
                    kb::FormatWhole(best).c_str(), coins, kb::FormatWhole(best).c_str());
    }
    if (!o.screenshot.empty()) {
        if (renderer && o.headless) renderer->Render();
        if (!renderer || !renderer->SaveScreenshot(o.screenshot)) {
            std::fprintf(stderr, "kickback: could not write the screenshot %s\n",
                         o.screenshot.c_str());
            return 1;
        }
    }
    return 0;
}
