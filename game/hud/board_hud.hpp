// What a run shows of the daily board: the results panel's line ("#12 of 340 today", "queued",
// or the board's reason for refusing the run), the name over the ghost of RACE #1, and, as a
// daily run starts, the loadout every player flies today.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.hpp"

namespace kb {
class Camera;
class Canvas;
class Image;
class Text;
class UiGraphic;
class UiRect;
}  // namespace kb

namespace kickback {

// On the results panel: shown for a daily run while the game has a board, in place of the
// arrow between the metres and the coins.
class BoardLine : public kb::Behaviour {
public:
    kb::Ref<kb::Text> line;         // set in the scene
    kb::Ref<kb::GameObject> arrow;  // hidden while the line shows

    void OnFirstFrame() override;
    void FrameTick() override;

private:
    bool show_ = false;
};

// Over the ghost, when it flies someone's run from the board: "#1 Swift Otter 417".
class GhostTag : public kb::Behaviour {
public:
    kb::Ref<kb::UiRect> tag;  // set in the scene: a label anchored at the canvas's bottom-left
    float rise = 95;          // canvas units above the ghost's centre

    void OnFirstFrame() override;
    void FrameTick() override;

private:
    kb::Ref<kb::GameObject> ghost_;
    kb::Ref<kb::Camera> camera_;
    kb::Ref<kb::Canvas> canvas_;
};

// A daily run's first seconds: the gun and the upgrades lent for it.
class LoadoutBanner : public kb::Behaviour {
public:
    kb::Ref<kb::GameObject> banner;  // set in the scene
    kb::Ref<kb::Text> text;
    kb::Ref<kb::Image> gun;
    float shown = 3.0f;  // seconds on screen
    float fade = 0.5f;   // of which the last fade out

    void OnFirstFrame() override;
    void FrameTick() override;

private:
    float age_ = 0;
    bool on_ = false;
    std::vector<std::pair<kb::Ref<kb::UiGraphic>, float>> faded_;  // with their own alpha
};

}  // namespace kickback
