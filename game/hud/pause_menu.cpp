#include "game/hud/pause_menu.hpp"

#include "game/audio/sound_manager.hpp"
#include "game/menus/transition.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "platform/files/files.hpp"
#include "platform/ui/press_dispatcher.hpp"

namespace kickback {

void PauseMenu::OnCreate() {
    Operation("Pause", [this] { PauseNow(); });
    Operation("Resume", [this] { Resume(); });
    Operation("EndRun", [this] { EndRun(); });
    if (panel) panel->SetActive(false);
}

bool PauseMenu::InRun() const {
    const GameManager* gm = GameManager::instance.Get();
    if (!gm || gm->IsGameOver()) return false;
    const kb::GameObject* gun = gm->Gun().Get();
    if (!gun || !gun->ActiveSelf()) return false;
    return !Transition::instance || !Transition::instance->InTransition();
}

void PauseMenu::PauseNow() {
    if (!Open() && InRun()) Pause();
}

void PauseMenu::FrameTick() {
    kb::PressDispatcher& presses = kb::PressDispatcher::Of(GetHost());
    // The pause button stands while there is a run to pause; under the panel it is covered.
    if (button) {
        const bool shown = Open() || InRun();
        if (button->ActiveSelf() != shown) button->SetActive(shown);
    }
    if (Open()) {
        // The back key again is RESUME, as on every other panel it closes.
        if (presses.BackPressed(panel.Get())) Resume();
        return;
    }
    if (presses.FocusLost()) pending_ = true;
    // Esc only when nothing lies over the run (an overlay takes the key itself).
    const bool back = presses.BackPressed();
    if (!InRun()) {
        // Under a cover the pause waits; once the run is over there is nothing to pause.
        const GameManager* gm = GameManager::instance.Get();
        if (!gm || gm->IsGameOver()) pending_ = false;
        return;
    }
    if (back || pending_) Pause();
}

void PauseMenu::Pause() {
    pending_ = false;
    if (!panel) return;
    panel->SetActive(true);
    GetHost().SetPaused(true);
    if (SoundManager::instance) SoundManager::instance->SetPaused(true);
    // A paused game may be left for good: what is queued for the disk goes there now.
    kb::FlushSaves();
}

void PauseMenu::Resume() {
    if (!Open()) return;
    if (SoundManager::instance) {
        SoundManager::instance->SetPaused(false);  // before the touch, which must be heard
        SoundManager::instance->Touch();
    }
    panel->SetActive(false);
    GetHost().SetPaused(false);
}

void PauseMenu::EndRun() {
    if (!Open()) return;
    Resume();
    GameManager* gm = GameManager::instance.Get();
    if (!gm) return;
    // As the stop detection ends a run: the run manager takes it from here, and the gun fires
    // no more.
    if (kb::GameObject* gun = gm->Gun().Get()) {
        if (auto* player = gun->Get<PlayerScript>()) player->SetEnabled(false);
    }
    // The run's recording ends as the player asked: its replay ends it the same way.
    if (RunDirector* director = RunDirector::Of(GetHost())) director->NoteEndedFromPause();
    gm->GameOver();
}

}  // namespace kickback
