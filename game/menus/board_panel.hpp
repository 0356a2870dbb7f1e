// The DAILY button's panel when the game has a board: the day's loadout, the top ten of the
// day's board and the player's own place, each with its name and metres; PLAY starts the daily
// run and RACE #1 starts it against the day's best run as the ghost.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host.hpp"

namespace kb {
class Image;
class Text;
}  // namespace kb

namespace kickback {

class BoardPanel : public kb::Behaviour {
public:
    // Set in the scene.
    struct Row {
        kb::Ref<kb::GameObject> row;  // shown when it has an entry
        kb::Ref<kb::Text> rank, name, metres;
        kb::Ref<kb::Image> back;  // highlighted on the player's own entry
    };
    std::vector<Row> rows;  // the top ten, then the player's own place when outside them
    kb::Ref<kb::Text> title;
    kb::Ref<kb::Text> status;  // "loading", "no runs yet today", why the board cannot be read
    kb::Ref<kb::Text> bullets, powers;  // the day's loadout
    kb::Ref<kb::Image> gun;
    kb::Ref<kb::GameObject> race;  // RACE #1, usable once the best run is here
    kb::Ref<kb::Text> raceLabel;
    kb::Ref<kb::GameObject> panel;  // this panel's own object, shown and hidden
    // Starts the day's run: the upgrade screen's PlayDaily.
    std::function<void()> playDaily;

    void OnCreate() override;
    void FrameTick() override;

    // The DAILY button: asks the board for the day and shows the panel.
    void Open();
    // Bound to the panel's buttons.
    void Race();
    void Close();

private:
    void Show();
    int32_t day_ = 0;
    uint64_t shown_ = 0;  // a digest of what is on screen, so texts change only when it does
};

}  // namespace kickback
