// The in-game progress display and the results panel of the "Game" scene: their layout, art and
// animations. The scene builder calls these; test fixtures build the same panels.
#pragma once

#include "game/scenes/ui_build.hpp"
#include "platform/host/host.hpp"

namespace kb {
class Image;
class Text;
}  // namespace kb

namespace kickback {

struct ProgressHud {
    kb::GameObject* root = nullptr;  // UIGame: inactive until the run manager shows it
    kb::Image* barBack = nullptr;
    kb::Image* barFill = nullptr;
    kb::Text* percent = nullptr;
};

// The progress display under `canvas`, with its UiGameScript wired. Built inactive.
ProgressHud BuildProgressHud(ui::Builder& b, kb::GameObject& canvas);

// The results panel under `canvas`, with its GameOverScript and its video button set wired.
// Built inactive.
kb::GameObject& BuildResultsPanel(ui::Builder& b, kb::GameObject& canvas);

class PauseMenu;

// The pause panel under `canvas`, wired to `menu` (its RESUME and END RUN). Built hidden; build it
// after the other panels, so that it is drawn over them.
kb::GameObject& BuildPausePanel(ui::Builder& b, kb::GameObject& canvas, PauseMenu& menu);

// The "BestPulse" state on the run's metres counter.
void AddBestPulse(kb::GameObject& metres);

// The panel that ends a replay (REPLAY AGAIN, LEAVE) on a canvas of its own over the run's,
// hidden until the replay is over; `results` is the run's results panel, which it keeps hidden.
void BuildReplayEnd(ui::Builder& b, kb::GameObject& results);

// The first-run prompt beside the hanging gun.
void BuildTapToFire(ui::Builder& b, kb::GameObject& canvas);
// A daily run's loadout, shown for its first seconds.
void BuildLoadoutBanner(ui::Builder& b, kb::GameObject& canvas);

// A button: a rounded plate of `color` with a label, calling `operation` on `target`.
kb::GameObject& BuildButton(ui::Builder& b, kb::GameObject& parent, const std::string& name,
                            const std::string& label, kb::Vec2 anchor, kb::Vec2 pos, kb::Vec2 size,
                            kb::Color color, kb::Behaviour& target, const std::string& operation);

}  // namespace kickback
