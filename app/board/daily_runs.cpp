/*
 * Plays a bot through a private, headless game host and collects the finished runs it records. The
 * process-wide data path points at a scratch folder while the host lives and is put back
 * afterwards, so the order of setup and teardown matters. If no scratch folder can be made, the
 * result is empty.
 */
#include "app/board/daily_runs.hpp"

#include <filesystem>
#include <random>

#include "app/launcher/autoplay.hpp"
#include "game/data/daily_loadout.hpp"
#include "game/data/save_load.hpp"
#include "game/replay/run_director.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "platform/render/renderer.hpp"

namespace kickback::board {

std::vector<RunRecord> BotRuns(int32_t day, int runs, uint64_t seed, bool daily) {
    namespace fs = std::filesystem;
    std::vector<RunRecord> out;
    const std::string before = kb::PersistentDataPath();
    std::error_code ec;
    fs::path scratch;
    for (std::random_device rd;;) {
        scratch = fs::temp_directory_path(ec) / ("kickback-board-runs-" + std::to_string(rd()));
        if (ec) return out;
        // create_directories returns false without an error when the folder already exists, so the
        // loop draws another number instead of sharing it.
        if (fs::create_directories(scratch, ec)) break;
        if (ec) return out;
    }
    kb::SetPersistentDataPath(scratch.string());
    {
        // The inner scope ends the host before the data path is restored and the scratch folder
        // deleted.
        kb::Host host(kb::HostConfig{.seed = seed});
        GameSetup setup;
        setup.headless = true;
        setup.adSeed = seed ^ 0x9e3779b97f4a7c15ull;
        // Heard by nobody (the game makes its own null backend), and never drawn.
        InstallGame(host, setup);
        if (auto* renderer = host.FindService<kb::Renderer>()) {
            renderer->SetDrawing(false);
            renderer->SetNoPictures(true);
        }
        host.SetPicturesBetweenFrames(false);
        RunDirector& director = *RunDirector::Of(host);
        director.onRunEnded = [&](const RunRecord& r) {
            if (r.ended) out.push_back(r);
        };
        host.LoadSceneNow(kFirstScene);
        Autoplay bot(runs, {}, BotMode::Person, seed);
        const DailyLoadout loadout = DailyLoadoutOf(day);
        // Also bounded by game time, 3600 per run (10800 for three), so fewer records than `runs`
        // may come back.
        while (!bot.Finished() && !bot.Stuck() && host.Time() < 3600.0 * runs) {
            if (daily && host.SceneName() != "Game" && SaveLoad::instance) {
                // Every run from the menu is the day's, flown with the day's gun and upgrades.
                director.PlanDaily(host, day);
                GameData& d = SaveLoad::instance->gameData;
                d.SetArma(loadout.gun);
                for (size_t s = 0; s < loadout.updates.size(); ++s)
                    d.SetUpdate(static_cast<int>(s), loadout.updates[s]);
            }
            bot.BeforeFrame(host);
            host.RunFrame(kb::kLogicFrameSeconds);
        }
    }
    kb::SetPersistentDataPath(before);
    fs::remove_all(scratch, ec);
    return out;
}

}  // namespace kickback::board
