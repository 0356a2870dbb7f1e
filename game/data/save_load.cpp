#include "game/data/save_load.hpp"

#include "game/data/save_file.hpp"
#include "platform/files/files.hpp"

namespace kickback {

kb::Ref<SaveLoad> SaveLoad::instance;

void SaveLoad::OnCreate() {
    if (!kb::RegisterKeptSingleton(*this)) return;
    gameData = GameData();
    LoadData();
}

std::string SaveLoad::Path() const {
    return kb::PersistentDataPath() + DATA_PATH;
}

void SaveLoad::LoadData() {
    const std::string folder = kb::PersistentDataPath();
    keeper_ = SaveFileKeeper(folder.empty() ? std::string() : Path());
    if (auto loaded = keeper_.Load()) gameData = std::move(*loaded);
}

void SaveLoad::SaveData() {
    ++saves_;
    const std::string path = Path();
    if (path != keeper_.Path()) {
        // The data folder was changed after loading (only tests do that): nothing was read from
        // the new place, so there is nothing there to keep aside.
        if (!kb::PersistentDataPath().empty()) SaveGameData(path, gameData);
        return;
    }
    keeper_.Save(gameData);
}

}  // namespace kickback
