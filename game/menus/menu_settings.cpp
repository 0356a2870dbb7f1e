#include "game/menus/menu_settings.hpp"

#include "game/audio/sound_manager.hpp"
#include "game/data/save_load.hpp"
#include "game/replay/run_director.hpp"
#include "platform/ui/image.hpp"

namespace kickback {

void MenuSettings::OnCreate() {
    Operation("SoundOn", [this] { SoundOn(); });
    Operation("SoundOff", [this] { SoundOff(); });
    Operation("MusicOn", [this] { MusicOn(); });
    Operation("MusicOff", [this] { MusicOff(); });
    Operation("VibrationOn", [this] { VibrationOn(); });
    Operation("VibrationOff", [this] { VibrationOff(); });
    Operation("GhostOn", [this] { GhostOn(); });
    Operation("GhostOff", [this] { GhostOff(); });
    Operation("Close", [this] { Close(); });
}

void MenuSettings::OnFirstFrame() {
    if (!SaveLoad::instance) return;
    const GameData& d = SaveLoad::instance->gameData;
    Show(imgSoundOn, imgSoundOff, d.SoundOn());
    Show(imgMusicOn, imgMusicOff, d.MusicOn());
    Show(imgVibrationOn, imgVibrationOff, d.Vibrate());
    if (RunDirector* director = RunDirector::Of(GetHost()))
        Show(imgGhostOn, imgGhostOff, director->GhostOn());
}

void MenuSettings::Show(const kb::Ref<kb::Image>& on, const kb::Ref<kb::Image>& off, bool value) {
    if (on) on->overrideSprite = sprTilde[value ? 0 : 1];
    if (off) off->overrideSprite = sprCruz[value ? 1 : 0];
}

void MenuSettings::SoundOn() {
    if (!SaveLoad::instance || SaveLoad::instance->gameData.SoundOn()) return;
    if (SoundManager::instance) SoundManager::instance->UnMute("fx");
    SaveLoad::instance->gameData.SetSoundOn(true);
    SaveLoad::instance->SaveData();
    Show(imgSoundOn, imgSoundOff, true);
}

void MenuSettings::SoundOff() {
    if (!SaveLoad::instance || !SaveLoad::instance->gameData.SoundOn()) return;
    if (SoundManager::instance) SoundManager::instance->Mute("fx");
    SaveLoad::instance->gameData.SetSoundOn(false);
    SaveLoad::instance->SaveData();
    Show(imgSoundOn, imgSoundOff, false);
}

void MenuSettings::MusicOn() {
    if (!SaveLoad::instance || SaveLoad::instance->gameData.MusicOn()) return;
    if (SoundManager::instance) SoundManager::instance->UnMute("music");
    SaveLoad::instance->gameData.SetMusicOn(true);
    SaveLoad::instance->SaveData();
    Show(imgMusicOn, imgMusicOff, true);
}

void MenuSettings::MusicOff() {
    if (!SaveLoad::instance || !SaveLoad::instance->gameData.MusicOn()) return;
    if (SoundManager::instance) SoundManager::instance->Mute("music");
    SaveLoad::instance->gameData.SetMusicOn(false);
    SaveLoad::instance->SaveData();
    Show(imgMusicOn, imgMusicOff, false);
}

void MenuSettings::VibrationOn() {
    if (!SaveLoad::instance || SaveLoad::instance->gameData.Vibrate()) return;
    SaveLoad::instance->gameData.SetVibrate(true);
    SaveLoad::instance->SaveData();
    Show(imgVibrationOn, imgVibrationOff, true);
}

void MenuSettings::VibrationOff() {
    if (!SaveLoad::instance || !SaveLoad::instance->gameData.Vibrate()) return;
    SaveLoad::instance->gameData.SetVibrate(false);
    SaveLoad::instance->SaveData();
    Show(imgVibrationOn, imgVibrationOff, false);
}

void MenuSettings::GhostOn() {
    RunDirector* director = RunDirector::Of(GetHost());
    if (!director || director->GhostOn()) return;
    director->SetGhostOn(true);
    Show(imgGhostOn, imgGhostOff, true);
}

void MenuSettings::GhostOff() {
    RunDirector* director = RunDirector::Of(GetHost());
    if (!director || !director->GhostOn()) return;
    director->SetGhostOn(false);
    Show(imgGhostOn, imgGhostOff, false);
}

void MenuSettings::Close() {
    if (SoundManager::instance) SoundManager::instance->Touch();
    Object().SetActive(false);
}

}  // namespace kickback
