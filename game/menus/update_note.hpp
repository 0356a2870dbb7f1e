// The main menu's note that a newer version of the game is installed: in the browser, the
// offline copy takes a new version in while the game plays, and the version on screen goes on
// until the next start. The note says so, "New version — tap to restart", and a tap restarts
// into it; left alone, the new version runs from the next start. Only the main menu builds it,
// so a run is never interrupted or covered by it.
#pragma once

#include "platform/host/host.hpp"

namespace kickback {

class UpdateNote : public kb::Behaviour {
public:
    static constexpr const char* kText = "New version — tap to restart";

    // Set in the scene: the note (the button shown and hidden), and the notice that holds the
    // same place while it shows (the note waits for it to go).
    kb::Ref<kb::GameObject> note;
    kb::Ref<kb::GameObject> sharesPlaceWith;

    void OnCreate() override;
    void FrameTick() override;

    // Bound to the note.
    void Restart();
};

}  // namespace kickback
