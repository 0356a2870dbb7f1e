// The settings panel: sound effects, music and vibration, each a tick and a cross button, of
// which the one matching the record is shown highlighted; and the ghost of the best flight,
// which lives in the game's own options beside the save, not in the record.
#pragma once

#include <array>

#include "game/data/game_data.hpp"
#include "platform/host/host.hpp"
#include "platform/render/vector_sprite.hpp"

namespace kb {
class Image;
class Text;
}  // namespace kb

namespace kickback {

class MenuSettings : public kb::Behaviour {
public:
    // Set in the scene: entry 0 highlighted, entry 1 plain.
    std::array<kb::Sprite, 2> sprTilde;
    std::array<kb::Sprite, 2> sprCruz;
    kb::Ref<kb::Image> imgSoundOn;
    kb::Ref<kb::Image> imgSoundOff;
    kb::Ref<kb::Image> imgMusicOn;
    kb::Ref<kb::Image> imgMusicOff;
    kb::Ref<kb::Image> imgVibrationOn;
    kb::Ref<kb::Image> imgVibrationOff;
    kb::Ref<kb::Image> imgGhostOn;
    kb::Ref<kb::Image> imgGhostOff;
    // The daily board's name, on a strip under the box; shown only when the game has a board.
    kb::Ref<kb::GameObject> boardStrip;
    kb::Ref<kb::Text> txtBoardName;

    // One switch of the panel: the record's flag it shows and sets, and its two buttons, bound
    // as "<name>On" and "<name>Off".
    struct Switch {
        const char* name;
        bool (GameData::*read)() const;
        void (GameData::*write)(bool);
        kb::Ref<kb::Image> MenuSettings::*on;
        kb::Ref<kb::Image> MenuSettings::*off;
    };
    static const std::array<Switch, 3> kSwitches;

    void OnCreate() override;
    void OnFirstFrame() override;

    // A switch's button: sets the flag, saves, shows it and lets the sound manager follow. A
    // press on the button already in force does nothing.
    void Set(const Switch& s, bool value);
    // The fourth switch, the ghost of the best flight: it lives in the game's options beside
    // the save, not in the record, so it is not one of kSwitches.
    void GhostOn();
    void GhostOff();
    // Draws another board name and keeps it.
    void NewName();
    void Close();

private:
    void HideVibrationRow();
    void Show(const Switch& s, bool value);
    void ShowGhost(bool value);
    void ShowBoardName();
};

}  // namespace kickback
