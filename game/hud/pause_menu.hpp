// Pause during a run: Esc on the desktop, the back key on a phone, or the window losing the focus
// or going out of sight (a phone's home key, a call) stop the run's time and open the pause
// panel, RESUME and END RUN. Ending the run there ends it as coming to rest would: the best is
// kept, the results panel follows and pays the run's coins.
#pragma once

#include "platform/host/host.hpp"

namespace kickback {

class PauseMenu : public kb::Behaviour {
public:
    // Set in the scene: the panel, an overlay that takes every press while it is up. This
    // behaviour sits outside it, so that it keeps listening while the panel is hidden.
    kb::Ref<kb::GameObject> panel;
    // Set in the scene: the HUD's pause button, shown while there is a run to pause.
    kb::Ref<kb::GameObject> button;

    void OnCreate() override;
    void FrameTick() override;

    // Bound to the HUD's pause button: pauses while a run is on.
    void PauseNow();
    // Bound to the panel's buttons.
    void Resume();
    void EndRun();

    bool Open() const { return panel && panel->ActiveSelf(); }

private:
    void Pause();
    // A run is on: the gun is out, the run has not ended, and no scene change covers it.
    bool InRun() const;

    // The focus went while a cover was up: the pause waits for the cover to lift.
    bool pending_ = false;
};

}  // namespace kickback
