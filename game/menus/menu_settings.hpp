// The settings panel: sound effects, music and vibration, each a tick and a cross button, of
// which the one matching the record is shown highlighted; and the ghost of the best flight,
// which lives in the game's own options beside the save, not in the record.
#pragma once

#include <array>

#include "platform/host/host.hpp"
#include "platform/render/vector_sprite.hpp"

namespace kb {
class Image;
}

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

    void OnCreate() override;
    void OnFirstFrame() override;

    // Bound to the panel's buttons.
    void SoundOn();
    void SoundOff();
    void MusicOn();
    void MusicOff();
    void VibrationOn();
    void VibrationOff();
    void GhostOn();
    void GhostOff();
    void Close();

private:
    void Show(const kb::Ref<kb::Image>& on, const kb::Ref<kb::Image>& off, bool value);
};

}  // namespace kickback
