#include "game/data/save_load.hpp"

#include <cstdio>

#include "game/data/pending_payout.hpp"
#include "game/data/save_file.hpp"
#include "platform/files/files.hpp"

namespace kickback {

kb::Ref<SaveLoad> SaveLoad::instance;

void SaveLoad::OnCreate() {
    if (!kb::RegisterKeptSingleton(*this)) return;
    gameData = GameData();
    LoadData();
    SettlePendingPayout();
}

std::string SaveLoad::Path() const {
    return kb::PersistentDataPath() + DATA_PATH;
}

void SaveLoad::LoadData() {
    const std::string folder = kb::PersistentDataPath();
    keeper_ = SaveFileKeeper(folder.empty() ? std::string() : Path());
    if (auto loaded = keeper_.Load()) gameData = std::move(*loaded);
}

bool SaveLoad::SaveData() {
    ++saves_;
    const std::string path = Path();
    if (path != keeper_.Path()) {
        // The data folder was changed after loading (only tests do that): nothing was read from
        // the new place, so there is nothing there to keep aside.
        std::string why;
        other_ = kb::SaveOutcome();
        return !kb::PersistentDataPath().empty() && SaveGameData(path, gameData, why, other_);
    }
    return keeper_.Save(gameData);
}

const kb::SaveOutcome& SaveLoad::LastSave() const {
    return Path() != keeper_.Path() ? other_ : keeper_.LastWrite();
}

bool SaveLoad::RecordIsReal() const {
    // A data folder changed after loading (tests) has nothing read from it to keep.
    return Path() != keeper_.Path() || keeper_.SavingAllowed();
}

void SaveLoad::SettlePendingPayout() {
    const std::string path = PendingPayoutPath();
    if (!RecordIsReal()) {
        // Judged against the stand-in record, the payout would look unrelated and be dropped.
        if (kb::Exists(path))
            std::fprintf(stderr,
                         "kickback: the coins of the last run stay owed in %s until the save "
                         "can be read\n",
                         path.c_str());
        return;
    }
    PendingPayoutFile owed = ReadPendingPayout(path);
    if (owed.status != PendingRead::Owed) return;
    switch (Judge(gameData.Coins(), owed.payout)) {
        case Settlement::Pay: {
            const int32_t before = gameData.Coins();
            gameData.SetCoins(owed.payout.PaidBalance());
            settledPayout_ = gameData.Coins() - before;
            // Kept until the payment is on disk: a failed save pays again at the next start,
            // where the balance still shows the run unpaid.
            if (SaveData()) RemovePendingPayout(path, LastSave());
            break;
        }
        case Settlement::AlreadyPaid:
        case Settlement::Unrelated:
            RemovePendingPayout(path);
            break;
    }
}

}  // namespace kickback
