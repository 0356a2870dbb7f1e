#include "app/launcher/playback.hpp"

#include <filesystem>

#include "game/run/game_manager.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "platform/render/renderer.hpp"

namespace kickback {

namespace {

// A replay that has not ended this long after its recording did never will.
constexpr uint32_t kOverrunFrames = 600;

}  // namespace

PlayBackResult PlayBack(const RunRecord& run) {
    PlayBackResult result;
    const std::string before = kb::PersistentDataPath();
    // Locked while it plays, so that a replay elsewhere sweeping up after killed ones leaves it.
    const kb::ScratchFolder scratch = kb::MakeScratchFolder("kickback-replay-");
    if (scratch.path.empty()) return result;
    kb::SetPersistentDataPath(scratch.path);
    {
        kb::Host host(kb::HostConfig{.seed = run.seed, .startTime = run.startTime});
        GameSetup setup;
        setup.headless = true;
        // A software renderer of the recording's size that draws nothing: everything a run
        // asks of the view is there as it was, at no cost.
        setup.width = run.viewWidth;
        setup.height = run.viewHeight;
        // Heard by nobody (the game makes its own null backend), and never drawn: no clip is
        // built, no particle made.
        InstallGame(host, setup);
        if (auto* renderer = host.FindService<kb::Renderer>()) {
            renderer->SetDrawing(false);
            renderer->SetNoPictures(true);
        }
        host.SetPicturesBetweenFrames(false);
        RunDirector* director = RunDirector::Of(host);
        director->PlanReplay(run);
        host.LoadSceneNow("Game");
        const uint32_t limit = run.frames + kOverrunFrames;
        while (!director->Outcome() && result.framesRun < limit) {
            if (!run.ended && result.framesRun >= run.frames) break;
            host.RunFrame(kb::kLogicFrameSeconds);
            ++result.framesRun;
        }
        result.outcome = director->Outcome();
        if (GameManager::instance) {
            if (kb::GameObject* gun = GameManager::instance->Gun().Get()) {
                kb::Vec3 p = gun->GetNode().Position();
                result.lastPose = {p.x, p.y, gun->GetNode().Rotation()};
            }
        }
    }
    kb::SetPersistentDataPath(before);
    kb::FlushSaves();  // nothing queued for the scratch folder may land after it is gone
    std::error_code ec;
    std::filesystem::remove_all(scratch.path, ec);
    return result;
}

}  // namespace kickback
