#include "game/menus/update_note.hpp"

#include "platform/system/system.hpp"

namespace kickback {

void UpdateNote::OnCreate() {
    Operation("RestartForUpdate", [this] { Restart(); });
    if (note) note->SetActive(false);
}

void UpdateNote::FrameTick() {
    // Asked every frame: the new version may come in at any moment of a visit.
    const auto* system = GetHost().FindService<kb::SystemService>();
    const bool show =
        system && system->UpdateReady() && !(sharesPlaceWith && sharesPlaceWith->ActiveSelf());
    if (note && note->ActiveSelf() != show) note->SetActive(show);
}

void UpdateNote::Restart() {
    if (auto* system = GetHost().FindService<kb::SystemService>()) system->RestartIntoUpdate();
}

}  // namespace kickback
