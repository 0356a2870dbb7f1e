// The desktop launcher: a window you can play in, or the whole game headless for tests and demos.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/launcher/autoplay.hpp"
#include "app/launcher/options.hpp"
#include "game/data/distances.hpp"
#include "game/data/save_file.hpp"
#include "game/data/save_load.hpp"
#include "game/replay/gun_marks.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/game_manager.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "platform/host/frame_pacer.hpp"
#include "platform/host/numbers.hpp"
#include "platform/render/renderer.hpp"

using kickback::LaunchOptions;

namespace {

uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// ---- bug reports --------------------------------------------------------------------------
// A run that dies (an assertion, a crash, an error nobody caught) leaves its replay beside the
// save, so that the player can attach it to a report and we can watch the very run. The
// handler only writes bytes the director keeps ready and renames them into place.
const kickback::RunDirector* g_director = nullptr;
char g_crashPath[4096];
char g_crashTemp[4096];
char g_crashNote[4300];
char g_crashLink[4300];

void WriteCrashReport() {
    static volatile sig_atomic_t written = 0;
    if (written || !g_director || g_crashPath[0] == 0) return;
    written = 1;
    // The saves the game made before it died reach the disk first (the writer thread still
    // runs), in their order: the report comes after them.
    kb::WaitForSavesAfterCrash();
    const std::vector<uint8_t>& bytes = g_director->Snapshot();
    if (bytes.empty()) return;
    // Nothing here may allocate or follow a link: a link planted at the report's name is left as
    // it is (the report then goes nowhere), and the temporary is a fresh file of our own, made
    // after whatever was at its name is gone, never one opened through a link.
    struct stat st {};
    if (lstat(g_crashPath, &st) == 0 && S_ISLNK(st.st_mode)) {
        ssize_t ignored = write(2, g_crashLink, std::strlen(g_crashLink));
        (void)ignored;
        return;
    }
    unlink(g_crashTemp);
    int fd = open(g_crashTemp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    fsync(fd);
    close(fd);
    if (done == bytes.size() && rename(g_crashTemp, g_crashPath) == 0) {
        ssize_t ignored = write(2, g_crashNote, std::strlen(g_crashNote));
        (void)ignored;
    } else {
        unlink(g_crashTemp);
    }
}

extern "C" void OnFatalSignal(int sig) {
    WriteCrashReport();
    signal(sig, SIG_DFL);
    raise(sig);
}

void InstallCrashReports(const kickback::RunDirector& director) {
    const std::string path = kickback::BesideSave("crash.kbrun");
    if (path.empty() || path.size() + 8 >= sizeof g_crashPath) return;
    g_director = &director;
    std::snprintf(g_crashPath, sizeof g_crashPath, "%s", path.c_str());
    std::snprintf(g_crashTemp, sizeof g_crashTemp, "%s.tmp", path.c_str());
    std::snprintf(g_crashNote, sizeof g_crashNote,
                  "kickback: the run's replay is in %s; attach it to your bug report\n",
                  path.c_str());
    std::snprintf(g_crashLink, sizeof g_crashLink,
                  "kickback: %s is a link, which is left as it is; the run's replay was not "
                  "written\n",
                  path.c_str());
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        signal(sig, OnFatalSignal);
    std::set_terminate([] {
        WriteCrashReport();
        std::abort();
    });
}

// Says where a report went, or that there was no run to keep.
void SayBugReport(const std::string& path, const char* what) {
    if (!path.empty())
        std::fprintf(stderr, "kickback: the replay of %s is in %s; attach it to your bug report\n",
                     what, path.c_str());
    else
        std::fprintf(stderr,
                     "kickback: no run was in progress; the last finished run is %s beside the "
                     "save\n",
                     kickback::kLastRunFile);
}

// A replay asked to stop (SIGTERM, SIGINT, SIGHUP) ends its loop, so that its scratch folder is
// removed on the way out; a second signal ends it at once.
volatile sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int sig) {
    g_stopSignal = sig;
    signal(sig, SIG_DFL);
}

int FlushSavesOnLeaving(void*, SDL_Event* e) {
    bool leaving = e->type == SDL_APP_WILLENTERBACKGROUND || e->type == SDL_APP_TERMINATING ||
                   e->type == SDL_QUIT;
    if (e->type == SDL_WINDOWEVENT) {
        const auto w = e->window.event;
        leaving = w == SDL_WINDOWEVENT_FOCUS_LOST || w == SDL_WINDOWEVENT_HIDDEN ||
                  w == SDL_WINDOWEVENT_MINIMIZED || w == SDL_WINDOWEVENT_CLOSE;
    }
    if (leaving) kb::FlushSaves();
    return 1;
}

std::unique_ptr<kb::Host> MakeHost(const LaunchOptions& o, bool headless, bool& windowOk,
                                   const kickback::RunRecord* replay) {
    uint64_t seed = o.seedGiven ? o.seed : ClockSeed();
    double startTime = 0;
    if (replay) {
        seed = replay->seed;
        startTime = replay->startTime;
    }
    auto host = std::make_unique<kb::Host>(kb::HostConfig{.seed = seed, .startTime = startTime});
    kickback::GameSetup setup;
    // The local ad network draws from its own generator, so ads never change a replayed run.
    setup.adSeed = kickback::AdSeedOf(seed);
    setup.headless = headless;
    setup.width = o.width;
    setup.height = o.height;
    setup.insets = o.insets;
    // A replay sends nothing anywhere.
    if (!replay) setup.boardUrl = o.board;
    windowOk = kickback::InstallGame(*host, setup);
    if (replay) kickback::RunDirector::Of(*host)->PlanReplay(*replay);
    if (!o.dailyDate.empty())
        kickback::RunDirector::Of(*host)->SetDailyDay(kickback::ParseDay(o.dailyDate));
    return host;
}

bool SaveShot(const LaunchOptions& o, kb::Host* host) {
    if (o.screenshot.empty()) return true;
    auto* renderer = host->FindService<kb::Renderer>();
    if (renderer && o.headless) renderer->Render();
    if (!renderer || !renderer->SaveScreenshot(o.screenshot)) {
        std::fprintf(stderr, "kickback: could not write the screenshot %s\n", o.screenshot.c_str());
        return false;
    }
    return true;
}

// Everything a session holds, in the order it must be let go: the bot, then the frame report,
// the game, the data folder's lock and last the replay's scratch folder.
struct Session {
    LaunchOptions o;
    std::optional<kickback::RunRecord> replay;
    kb::ScratchFolder scratch;  // a replay's data folder
    struct ScratchCleanup {
        std::string folder;
        ~ScratchCleanup() {
            std::error_code ec;
            if (!folder.empty()) std::filesystem::remove_all(folder, ec);
        }
    } cleanup;
    kb::LockAttempt lock;
    // Saves still queued reach the disk before the folder's lock is let go and a replay's
    // scratch folder removed: destroyed after the game, before those.
    struct SavesAtEnd {
        ~SavesAtEnd() { kb::StopSaveWriter(); }
    } savesAtEnd;
    std::unique_ptr<kb::Host> host;
    kickback::RunDirector* director = nullptr;
    // The frame-time report closes the output whichever way the session ends.
    struct StatsAtExit {
        const kb::Host* host = nullptr;
        ~StatsAtExit() {
            if (host) std::printf("%s", host->FrameTimes().Report().c_str());
        }
    } statsAtExit;
    std::unique_ptr<kickback::Autoplay> bot;
    int frames = 0;  // logic frames run
};

// Reads the options and sets the session up: the replay it plays, its data folder and lock, the
// game, the bot. Returns an exit code when the session ends here (help, a one-line answer, a
// refusal), or nothing when it is ready to run.
std::optional<int> Prepare(const std::vector<std::string>& args, Session& s) {
    kickback::ParseResult parsed = kickback::ParseLaunchOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "kickback: %s\nkickback --help lists every option\n",
                     parsed.error.c_str());
        return 2;
    }
    LaunchOptions& o = s.o;
    o = *parsed.options;
    if (o.help) {
        std::printf("%s", kickback::LaunchUsage().c_str());
        return 0;
    }
    if (o.printGoals) {
        // For scripts that report on the progression (scripts/balance): the game's own numbers.
        // The goals only: the table's last entry ends the ninth world and wins no gun.
        for (size_t i = 0; i < static_cast<size_t>(kickback::kGoalCount); ++i) {
            const float x = static_cast<float>(kickback::kStageEnds[i]);
            std::printf("gun=%zu goal_x=%d goal_metres=%d\n", i + 2, kickback::kStageEnds[i],
                        kickback::MetresToReach(x));
        }
        return 0;
    }
    if (o.printMedals) {
        for (int gun = 1; gun <= kickback::kGunCount; ++gun) {
            const auto& m = kickback::kMedalMetres[static_cast<size_t>(gun - 1)];
            std::printf("gun=%d bronze=%d silver=%d gold=%d\n", gun, m[0], m[1], m[2]);
        }
        return 0;
    }
    if (!o.shareReplay.empty()) {
        kickback::RunDecode d = kickback::ReadRunFile(o.shareReplay);
        if (!d.run) {
            std::fprintf(stderr, "kickback: cannot share %s: %s\n", o.shareReplay.c_str(),
                         d.error.c_str());
            return 2;
        }
        std::printf("%s\n", kickback::RunToCode(*d.run).c_str());
        return 0;
    }
    // A replay is read before anything else: a file we cannot trust is refused with one line.
    std::optional<kickback::RunRecord>& replay = s.replay;
    kb::ScratchFolder& scratch = s.scratch;
    if (!o.replay.empty() || !o.replayCode.empty()) {
        kickback::RunDecode d = o.replay.empty() ? kickback::RunFromCode(o.replayCode)
                                                 : kickback::ReadRunFile(o.replay);
        if (!d.run) {
            std::fprintf(stderr, "kickback: cannot replay %s: %s\n",
                         o.replay.empty() ? "that code" : o.replay.c_str(), d.error.c_str());
            return 2;
        }
        replay = std::move(d.run);
        if (!o.sizeGiven) {
            // The window opens in the recording's shape, at most 1280 wide.
            float k = std::min(1.0f, 1280.0f / static_cast<float>(replay->viewWidth));
            o.width = std::max(kickback::kMinSize, static_cast<int>(replay->viewWidth * k));
            o.height = std::max(kickback::kMinSize, static_cast<int>(replay->viewHeight * k));
        }
        // A scratch data folder: the player's own save is never loaded or written by a replay.
        // Those that killed replays left behind go first.
        scratch = kb::MakeScratchFolder("kickback-replay-");
        if (scratch.path.empty()) {
            std::fprintf(stderr, "kickback: cannot make a scratch folder for the replay: %s\n",
                         scratch.why.c_str());
            return 2;
        }
        o.dataDir = scratch.path;
        o.scene = "Game";
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            signal(sig, OnStopSignal);
    }
    s.cleanup.folder = scratch.path;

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
    // A replay's scratch folder is its own, and already held.
    if (scratch.lock.Held())
        s.lock.lock = std::move(scratch.lock);
    else
        s.lock = kb::TryLockFoldersOf(kickback::SaveFilePath());
    const kb::LockAttempt& lock = s.lock;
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

    // The saves go to a writer thread from here on, so that no frame waits on the disk.
    kb::StartSaveWriter();
    bool windowOk = true;
    const kickback::RunRecord* replayed = replay ? &*replay : nullptr;
    std::unique_ptr<kb::Host>& host = s.host;
    host = MakeHost(o, o.headless, windowOk, replayed);
    if (!o.headless && !windowOk) {
        if (replay) {
            std::printf("kickback: no display could be opened; replaying headless\n");
        } else {
            std::printf(
                "kickback: no display could be opened; running the headless autoplay demo\n");
            if (o.autoplay < 0 && o.taps.empty()) o.autoplay = 3;
        }
        o.headless = true;
        host = MakeHost(o, true, windowOk, replayed);
    }
    // Leaving (to the background, a call, the window closed): what is queued is written first,
    // as the system may end a backgrounded game without a word.
    SDL_AddEventWatch(FlushSavesOnLeaving, nullptr);
    s.director = kickback::RunDirector::Of(*host);
    kickback::RunDirector& director = *s.director;
    if (replay) {
        // Headless, the replay stops once its run is over (or its recording is).
        if (o.headless && o.seconds < 0 && o.frames < 0)
            o.frames = static_cast<int>(replay->frames) + 600;
    } else {
        InstallCrashReports(director);
    }
    // A headless run says what it did as it ends; its replay says the same line.
    if (o.headless && o.autoplay < 0) {
        director.onRunEnded = [](const kickback::RunRecord& run) {
            std::printf("%s\n", kickback::RunLine(run).c_str());
            std::fflush(stdout);
        };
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

    if (o.stats) {
        host->MeasureFrames(true);
        s.statsAtExit.host = host.get();
    }

    // Headless, only the frame that becomes the screenshot is drawn.
    auto* renderer = host->FindService<kb::Renderer>();
    if (renderer && o.headless) {
        renderer->SetDrawing(false);
        // With no screenshot asked for, no picture is ever made.
        renderer->SetNoPictures(o.screenshot.empty());
    }
    // Headless, every picture (a screenshot) is the newest logic frame as it stands.
    if (o.headless) host->SetPicturesBetweenFrames(false);

    if (o.autoplay >= 0) {
        const uint64_t botSeed = kickback::BotSeedOf(o.seedGiven ? o.seed : ClockSeed());
        s.bot = std::make_unique<kickback::Autoplay>(
            o.autoplay,
            [](const std::string& line) {
                // One line a run, out as it is made, so that a script can follow a long session.
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            },
            o.autoplayAsPerson ? kickback::BotMode::Person : kickback::BotMode::Exact, botSeed);
    }

    return std::nullopt;
}

// Runs the session's logic frames until it is over: headless as fast as they go, in a window one
// picture per displayed frame through the frame pacer. Returns an exit code when the session
// ends on a fault (a stuck bot, an error), or nothing.
std::optional<int> Loop(Session& s) {
    const LaunchOptions& o = s.o;
    kb::Host& host = *s.host;
    const std::optional<kickback::RunRecord>& replay = s.replay;
    size_t nextTap = 0;
    const double startedAt = host.Time();
    std::optional<int> fault;
    // Before each logic frame: whether the session goes on, and this frame's scripted taps and
    // the bot's press.
    auto beforeFrame = [&]() -> bool {
        if (host.QuitRequested() || g_stopSignal) return false;
        if (o.frames >= 0 && s.frames >= o.frames) return false;
        if (o.seconds >= 0 && host.Time() + kb::kLogicFrameSeconds * 0.5 > o.seconds + startedAt)
            return false;
        if (replay && o.headless) {
            if (s.director->Outcome()) return false;
            if (!replay->ended && s.frames >= static_cast<int>(replay->frames)) return false;
        }
        const double frameTime = host.Time() + kb::kLogicFrameSeconds;
        while (nextTap < o.taps.size() && o.taps[nextTap] <= frameTime + 1e-6) {
            // A tap with a place lands there; one without lands wherever the pointer is.
            // Either is a press and release in one frame, a whole click.
            // The place is the window's (a screenshot's) pixel: with bars (a window of
            // another shape than the view) it lies elsewhere in the view.
            if (nextTap < o.tapPlaces.size() && o.tapPlaces[nextTap]) {
                kb::Vec2 at{o.tapPlaces[nextTap]->x, o.tapPlaces[nextTap]->y};
                if (auto* r = host.FindService<kb::Renderer>()) at = r->WindowToView(at);
                host.Input().pointerPixels = at;
            }
            host.Input().pointerDown = true;
            ++nextTap;
        }
        if (s.bot) {
            s.bot->BeforeFrame(host);
            if (s.bot->Finished()) return false;
            if (s.bot->Stuck()) {
                std::fprintf(stderr, "kickback: autoplay stopped after %d runs: %s\n",
                             s.bot->RunsPlayed(), s.bot->StuckReason().c_str());
                SayBugReport(s.director->WriteBugReport("stuck.kbrun"), "the stuck run");
                fault = 1;
                return false;
            }
        }
        ++s.frames;
        return true;
    };

    try {
        if (o.headless) {
            while (beforeFrame())
                host.RunFrame(kb::kLogicFrameSeconds);
            return fault;
        }
        // A window: the logic frames real time owes, then one picture (presenting waits for the
        // display). A display that does not wait is held to 250 pictures a second.
        using Clock = std::chrono::steady_clock;
        constexpr auto kShortestPicture = std::chrono::microseconds(4000);
        kb::FramePacer pacer;
        auto last = Clock::now();
        for (;;) {
            const auto now = Clock::now();
            const double real = std::chrono::duration<double>(now - last).count();
            last = now;
            if (!pacer.DisplayFrame(host, real, beforeFrame)) break;
            std::this_thread::sleep_until(now + kShortestPicture);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kickback: the game stopped on an error: %s\n", e.what());
        if (!replay) SayBugReport(s.director->WriteBugReport("crash.kbrun"), "the run");
        return 1;
    }
    return fault;
}

// How the session ended: a replay says whether it ended as recorded, a headless session sums up
// its run; the screenshot, when one was asked for, is written last.
int Report(Session& s) {
    const LaunchOptions& o = s.o;
    kb::Host* host = s.host.get();
    const std::optional<kickback::RunRecord>& replay = s.replay;
    const int frames = s.frames;
    if (g_stopSignal) {
        // Asked to stop: the scratch folder goes, then the process ends by the same signal.
        const int sig = g_stopSignal;
        kb::StopSaveWriter();
        std::error_code ec;
        std::filesystem::remove_all(s.scratch.path, ec);
        raise(sig);
        return 128 + sig;
    }
    if (replay && o.headless) {
        // The replay's own line, then whether it ended where its recording did.
        if (const auto& out = s.director->Outcome()) {
            if (!out->matched) {
                std::printf("%s\n", kickback::RunLine(out->replayed).c_str());
                std::fprintf(stderr, "kickback: the replay did not end as recorded: %s\n",
                             kickback::RunLine(*replay).c_str());
                return 1;
            }
            return SaveShot(o, host) ? 0 : 1;
        }
        if (!replay->ended) {
            std::printf(
                "kickback: the recording stops after %u frames, before its run ended; "
                "replayed to there\n",
                replay->frames);
            return SaveShot(o, host) ? 0 : 1;
        }
        if (frames < static_cast<int>(replay->frames)) {
            // --frames or --seconds stopped it first: a look at a moment of the run.
            std::printf("kickback: replayed %d of the run's %u frames\n", frames, replay->frames);
            return SaveShot(o, host) ? 0 : 1;
        }
        std::fprintf(stderr, "kickback: the replay did not end as recorded: %s\n",
                     kickback::RunLine(*replay).c_str());
        return 1;
    }

    // The bot's summary closes its output; any other headless session ends with this line.
    if (o.headless && !s.bot && !replay) {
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
    return SaveShot(o, host) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Session session;
    if (auto code = Prepare(std::vector<std::string>(argv + 1, argv + argc), session)) return *code;
    if (auto code = Loop(session)) return *code;
    return Report(session);
}
