#include "game/menus/menu_settings.hpp"

#include <string>

#include "game/audio/sound_manager.hpp"
#include "game/data/save_load.hpp"
#include "game/replay/run_director.hpp"
#include "platform/system/system.hpp"
#include "platform/ui/image.hpp"

namespace kickback {

const std::array<MenuSettings::Switch, 3> MenuSettings::kSwitches{{
    {"Sound", &GameData::SoundOn, &GameData::SetSoundOn, &MenuSettings::imgSoundOn,
     &MenuSettings::imgSoundOff},
    {"Music", &GameData::MusicOn, &GameData::SetMusicOn, &MenuSettings::imgMusicOn,
     &MenuSettings::imgMusicOff},
    {"Vibration", &GameData::Vibrate, &GameData::SetVibrate, &MenuSettings::imgVibrationOn,
     &MenuSettings::imgVibrationOff},
}};

void MenuSettings::OnCreate() {
    for (const Switch& s : kSwitches) {
        Operation(std::string(s.name) + "On", [this, &s] { Set(s, true); });
        Operation(std::string(s.name) + "Off", [this, &s] { Set(s, false); });
    }
    Operation("GhostOn", [this] { GhostOn(); });
    Operation("GhostOff", [this] { GhostOff(); });
    Operation("Close", [this] { Close(); });
    // A device that cannot vibrate shows no switch for it: the row's pieces share its name.
    // Here, when the panel first opens, so that not even its first frame shows the row.
    auto* system = GetHost().FindService<kb::SystemService>();
    if (system && !system->CanVibrate() && imgVibrationOn) {
        if (kb::Node* row = imgVibrationOn->Object().GetNode().Parent())
            for (const char* part :
                 {"VIBRATIONIcon", "VIBRATIONLabel", "VIBRATIONOn", "VIBRATIONOff"})
                if (kb::Node* n = row->FindChild(part)) n->Object().SetActive(false);
    }
}

void MenuSettings::OnFirstFrame() {
    if (!SaveLoad::instance) return;
    const GameData& d = SaveLoad::instance->gameData;
    for (const Switch& s : kSwitches)
        Show(s, (d.*s.read)());
    if (RunDirector* director = RunDirector::Of(GetHost())) ShowGhost(director->GhostOn());
}

void MenuSettings::ShowGhost(bool value) {
    if (imgGhostOn) imgGhostOn->overrideSprite = sprTilde[value ? 0 : 1];
    if (imgGhostOff) imgGhostOff->overrideSprite = sprCruz[value ? 1 : 0];
}

void MenuSettings::Show(const Switch& s, bool value) {
    if (const kb::Ref<kb::Image>& on = this->*s.on) on->overrideSprite = sprTilde[value ? 0 : 1];
    if (const kb::Ref<kb::Image>& off = this->*s.off) off->overrideSprite = sprCruz[value ? 1 : 0];
}

void MenuSettings::Set(const Switch& s, bool value) {
    if (!SaveLoad::instance) return;
    GameData& d = SaveLoad::instance->gameData;
    if ((d.*s.read)() == value) return;
    (d.*s.write)(value);
    if (SoundManager::instance) SoundManager::instance->ReadMutes();
    SaveLoad::instance->SaveData();
    Show(s, value);
}

void MenuSettings::GhostOn() {
    RunDirector* director = RunDirector::Of(GetHost());
    if (!director || director->GhostOn()) return;
    director->SetGhostOn(true);
    ShowGhost(true);
}

void MenuSettings::GhostOff() {
    RunDirector* director = RunDirector::Of(GetHost());
    if (!director || !director->GhostOn()) return;
    director->SetGhostOn(false);
    ShowGhost(false);
}

void MenuSettings::Close() {
    if (SoundManager::instance) SoundManager::instance->Touch();
    Object().SetActive(false);
}

}  // namespace kickback
