// Drawing only: the prompt's pulse; it reaches no body, timer or draw. The C library's maths may be
// used (scripts/check-maths).
#include "game/hud/tap_to_fire.hpp"

#include <cmath>

#include "game/data/save_load.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/player_script.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

bool TapToFire::FirstRun() {
    if (!SaveLoad::instance) return false;
    const GameData& d = SaveLoad::instance->gameData;
    if (d.Best() != 0) return false;
    for (int g : d.Guns())
        if (g != 0) return false;
    return true;
}

void TapToFire::OnCreate() {
    // Decided as the scene is built, before the run marks its gun as played. A replay is watched,
    // not played (its presses are the recording's), and plays over a scratch record that looks
    // new: it never asks for a tap.
    const RunDirector* director = RunDirector::Of(GetHost());
    show_ = FirstRun() && !(director && director->ReplayPlanned());
    if (prompt) prompt->Object().SetActive(false);
}

void TapToFire::FrameTick() {
    if (!prompt) return;
    if (!show_) {
        prompt->Object().SetActive(false);
        return;
    }
    if (!gun_) {
        if (kb::GameObject* g = FindWithTag("Player")) gun_ = g;
    }
    if (!camera_) camera_ = kb::Camera::Main(GetHost());
    if (!canvas_) {
        for (kb::Node* n = prompt->GetNode().Parent(); n && !canvas_; n = n->Parent())
            canvas_ = n->Object().Get<kb::Canvas>();
    }
    auto* player = gun_ ? gun_->Get<PlayerScript>() : nullptr;
    if (player && !player->primerTiro) show_ = false;  // the first shot: done for good
    bool visible = show_ && player && camera_ && canvas_;
    prompt->Object().SetActive(visible);
    if (!visible) return;
    kb::Vec2 at = canvas_->ScreenToCanvas(camera_->WorldToScreen(gun_->GetNode().Position()));
    prompt->anchorMin = prompt->anchorMax = {0, 0};
    prompt->pivot = {0, 0.5f};
    // From the corner of the box it is laid out in (the safe area's, not the window's).
    const kb::Node* parent = prompt->GetNode().Parent();
    const kb::Vec2 corner = parent ? kb::CanvasBoxOf(*parent).min : kb::Vec2{};
    prompt->anchoredPosition = {at.x - corner.x + gap, at.y - corner.y - drop};
    // A gentle pulse, so the eye finds it without it shouting.
    float s = 1.0f + 0.07f * std::sin(static_cast<float>(Time()) * 6.0f);
    prompt->GetNode().SetLocalScale({s, s, 1});
}

}  // namespace kickback
