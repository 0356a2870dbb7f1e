#include "game/data/save_load.hpp"

#include "game/audio/sound_manager.hpp"
#include "game/data/save_file.hpp"
#include "platform/files/files.hpp"

namespace kickback {

kb::Ref<SaveLoad> SaveLoad::instance;

void SaveLoad::OnCreate() {
    if (!kb::RegisterKeptSingleton(*this)) return;
    gameData = GameData();
    LoadData();
}

void SaveLoad::OnFirstFrame() {
    if (!instance || !SoundManager::instance) return;
    const GameData& d = instance->gameData;
    if (!d.SoundOn()) SoundManager::instance->Mute("fx");
    if (!d.MusicOn()) SoundManager::instance->Mute("music");
}

std::string SaveLoad::Path() const {
    return kb::PersistentDataPath() + DATA_PATH;
}

void SaveLoad::LoadData() {
    if (auto loaded = LoadGameData(Path())) gameData = std::move(*loaded);
}

void SaveLoad::SaveData() {
    ++saves_;
    SaveGameData(Path(), gameData);
}

}  // namespace kickback
