#include "game/hud/replay_end.hpp"

#include "game/replay/run_director.hpp"
#include "platform/host/numbers.hpp"
#include "platform/ui/text.hpp"

namespace kickback {

void ReplayEnd::OnCreate() {
    Operation("ReplayAgain", [this] { ReplayAgain(); });
    Operation("Leave", [this] { Leave(); });
}

void ReplayEnd::FrameTick() {
    RunDirector* director = RunDirector::Of(GetHost());
    if (!director || !director->ReplayPlanned()) return;
    // The results panel pays and leaves for the menu: nothing a watcher of a recording may do.
    if (results && results->ActiveSelf()) results->SetActive(false);
    if (!panel || panel->ActiveSelf()) return;
    if (director->RecordingOver()) {
        if (txtResult) txtResult->SetText(kCutShort);
        panel->SetActive(true);
        return;
    }
    if (!director->Outcome()) return;
    sinceEnd_ += GetHost().DeltaTime();
    if (sinceEnd_ < kAfterEnd) return;
    if (txtResult) txtResult->SetText(kb::FormatWhole(director->Outcome()->replayed.score) + "m");
    panel->SetActive(true);
}

void ReplayEnd::ReplayAgain() {
    // Every run plays the recording while one is planned: the scene again is the replay again.
    // Loaded at once rather than under the scene change's cover, whose animation stands still
    // while a cut recording holds the game paused.
    GetHost().LoadScene("Game");
}

void ReplayEnd::Leave() {
    GetHost().RequestQuit();
}

}  // namespace kickback
